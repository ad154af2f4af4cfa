/*
 * Holds the one pointer that decides which backend is in use; while it is null, the headless
 * instance answers.
 */
#include "platform/win32/Backend.h"

#include "platform/headless/HeadlessBackend.h"

namespace platform {

namespace {
Backend* g_pBackend = nullptr;
}

Backend& CurrentBackend() {
  if (g_pBackend != nullptr) return *g_pBackend;
  return headless::HeadlessBackend::Instance();
}

void SetBackend(Backend* backend) { g_pBackend = backend; }

}  // namespace platform
