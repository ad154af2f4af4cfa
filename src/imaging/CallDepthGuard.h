// Scope guards that count a library operation on the calling thread's call depth,
// restoring it on every way out, exceptions included.
#pragma once

#include "imaging/ImageWorker.h"

// Built on the worker by the loaders: counts the operation on the thread's call depth
// and clears the worker's code; the depth is restored on every way out.
class CallDepthGuard {
 public:
  explicit CallDepthGuard(ImageWorker& worker) {
    ++GetImageThreadState()->m_nCallDepth;
    worker.m_nError = IMAGE_OK;
  }
  ~CallDepthGuard() { LeaveImageCall(); }
  CallDepthGuard(const CallDepthGuard&) = delete;
  CallDepthGuard& operator=(const CallDepthGuard&) = delete;
};

// Counts an operation other than a loader on the thread's call depth.
class CallDepthScope {
 public:
  CallDepthScope() { ++GetImageThreadState()->m_nCallDepth; }
  ~CallDepthScope() { LeaveImageCall(); }
  CallDepthScope(const CallDepthScope&) = delete;
  CallDepthScope& operator=(const CallDepthScope&) = delete;
};
