/*
 * Gives each calling thread its own record through one TLS slot and links the records into a list
 * for the destructor to free. GetState reads the slot without locking; a thread's first call
 * allocates the record, fills the slot and pushes a node under m_lock. A record is not freed when
 * its thread ends but stays on the list until the holder is destroyed.
 */
#include "imaging/ImageThreadStateHolder.h"

#include "imaging/TlsException.h"

namespace {
// Built by a static initialiser, so the slot exists before any thread calls the library.
[[maybe_unused]] ImageThreadStateHolder& g_holder = ImageThreadStateHolder::Instance();
}  // namespace

ImageThreadStateHolder& ImageThreadStateHolder::Instance() {
  static ImageThreadStateHolder holder;
  return holder;
}

ImageThreadStateHolder::ImageThreadStateHolder() : m_nSlot(TlsAlloc()), m_pHead(nullptr) {
  if (m_nSlot == TLS_OUT_OF_INDEXES) throw TlsException(GetLastError());
  InitializeCriticalSection(&m_lock);
}

ImageThreadStateHolder::~ImageThreadStateHolder() {
  TlsFree(m_nSlot);
  EnterCriticalSection(&m_lock);
  while (m_pHead) {
    Node* next = m_pHead->m_pNext;
    delete m_pHead->m_pState;
    delete m_pHead;
    m_pHead = next;
  }
  LeaveCriticalSection(&m_lock);
  DeleteCriticalSection(&m_lock);
}

ImageThreadState* ImageThreadStateHolder::GetState() {
  if (auto* state = static_cast<ImageThreadState*>(TlsGetValue(m_nSlot))) return state;
  auto* state = new ImageThreadState;
  if (!TlsSetValue(m_nSlot, state)) {
    // The code is read before delete runs, because freeing memory could overwrite the thread's
    // last error.
    const DWORD err = GetLastError();
    delete state;
    throw TlsException(err);
  }
  Node* node = new Node{state, nullptr};
  EnterCriticalSection(&m_lock);
  node->m_pNext = m_pHead;
  m_pHead = node;
  LeaveCriticalSection(&m_lock);
  return state;
}

size_t ImageThreadStateHolder::CountRecords() {
  size_t n = 0;
  EnterCriticalSection(&m_lock);
  for (Node* p = m_pHead; p; p = p->m_pNext) ++n;
  LeaveCriticalSection(&m_lock);
  return n;
}

void LeaveImageCall() { --GetImageThreadState()->m_nCallDepth; }
