// Thread-local storage slots, the per-thread last-error value and critical sections,
// as the Windows thread calls have them.
#pragma once

#include "platform/win32/Types.h"

#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu

#define ERROR_SUCCESS 0u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_ALREADY_EXISTS 183u

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// A slot holds one pointer per thread, null until the thread sets it. Values are not
// cleaned up when a thread ends: their owner frees them.
DWORD TlsAlloc();
LPVOID TlsGetValue(DWORD dwTlsIndex);
BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);
BOOL TlsFree(DWORD dwTlsIndex);

// A recursive lock: the owning thread may enter again and leaves as often as it entered.
struct CRITICAL_SECTION {
  void* m_pImpl = nullptr;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
