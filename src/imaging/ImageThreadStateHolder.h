// One thread-local slot for the whole process holding each thread's ImageThreadState,
// and one list of every record ever made, so that all of them are freed at exit.
#pragma once

#include <cstddef>

#include "imaging/ImageThreadState.h"
#include "platform/win32/Threads.h"

class ImageThreadStateHolder {
 public:
  // The process's one holder. It is built during static initialisation and torn down
  // at process exit.
  static ImageThreadStateHolder& Instance();

  // The calling thread's record, made on first use. Throws TlsException when the
  // slot cannot be set.
  ImageThreadState* GetState();

  // Number of records on the list (one per thread that has used the library).
  size_t CountRecords();

  ImageThreadStateHolder(const ImageThreadStateHolder&) = delete;
  ImageThreadStateHolder& operator=(const ImageThreadStateHolder&) = delete;

 private:
  struct Node {
    ImageThreadState* m_pState;
    Node* m_pNext;
  };

  ImageThreadStateHolder();
  ~ImageThreadStateHolder();

  DWORD m_nSlot;
  Node* m_pHead;
  CRITICAL_SECTION m_lock;
};

// Shorthand for ImageThreadStateHolder::Instance().GetState().
inline ImageThreadState* GetImageThreadState() { return ImageThreadStateHolder::Instance().GetState(); }

// Ends one library operation on the calling thread.
void LeaveImageCall();
