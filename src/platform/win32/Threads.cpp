/*
 * Maps the Windows thread calls onto POSIX threads and the C++ library. The last-error value is a
 * thread_local, so a failure on one thread leaves the others' value alone; a failing TLS call
 * turns its errno code into a Windows one and stores it there. A slot index is the pthread key
 * itself. A critical section owns a heap mutex, which InitializeCriticalSection must make before
 * the first enter and DeleteCriticalSection frees.
 */
#include "platform/win32/Threads.h"

#include <pthread.h>

#include <cerrno>
#include <mutex>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

DWORD fromErrno(int e) {
  if (e == ENOMEM || e == EAGAIN) return ERROR_NOT_ENOUGH_MEMORY;
  return ERROR_INVALID_PARAMETER;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

DWORD TlsAlloc() {
  pthread_key_t key;
  const int e = pthread_key_create(&key, nullptr);
  if (e != 0) {
    SetLastError(fromErrno(e));
    return TLS_OUT_OF_INDEXES;
  }
  static_assert(sizeof(pthread_key_t) <= sizeof(DWORD));
  // This key would read as the failure value to the caller, so it is given back and the call fails
  // as if no slots were left.
  if (static_cast<DWORD>(key) == TLS_OUT_OF_INDEXES) {
    pthread_key_delete(key);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
  }
  return static_cast<DWORD>(key);
}

LPVOID TlsGetValue(DWORD dwTlsIndex) {
  // Null is also a legal stored value, so the last error is cleared to mark a null result as no
  // failure.
  SetLastError(ERROR_SUCCESS);
  return pthread_getspecific(static_cast<pthread_key_t>(dwTlsIndex));
}

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  const int e = pthread_setspecific(static_cast<pthread_key_t>(dwTlsIndex), lpTlsValue);
  if (e != 0) {
    SetLastError(fromErrno(e));
    return FALSE;
  }
  return TRUE;
}

BOOL TlsFree(DWORD dwTlsIndex) {
  const int e = pthread_key_delete(static_cast<pthread_key_t>(dwTlsIndex));
  if (e != 0) {
    SetLastError(fromErrno(e));
    return FALSE;
  }
  return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION cs) { cs->m_pImpl = new std::recursive_mutex; }

void EnterCriticalSection(LPCRITICAL_SECTION cs) { static_cast<std::recursive_mutex*>(cs->m_pImpl)->lock(); }

void LeaveCriticalSection(LPCRITICAL_SECTION cs) { static_cast<std::recursive_mutex*>(cs->m_pImpl)->unlock(); }

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete static_cast<std::recursive_mutex*>(cs->m_pImpl);
  cs->m_pImpl = nullptr;
}
