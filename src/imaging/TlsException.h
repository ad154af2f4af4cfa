// Thrown when the image library's thread-local slot cannot be allocated or set.
#pragma once

#include "platform/win32/Types.h"

class TlsException {
 public:
  explicit TlsException(DWORD dwError) : m_dwError(dwError) {}
  DWORD GetError() const { return m_dwError; }

 private:
  DWORD m_dwError;
};
