/*
 * Passes a command string to the current MCI service and copies its answer into the caller's
 * buffer.
 */
#include "platform/win32/Mci.h"

#include <cstring>
#include <string>

#include "platform/services/Mci.h"

MCIERROR mciSendString(LPCSTR lpszCommand, LPSTR lpszReturnString, UINT cchReturn, HWND /*hwndCallback*/) {
  if (lpszReturnString != nullptr && cchReturn > 0) lpszReturnString[0] = '\0';
  std::string answer;
  MCIERROR error = platform::CurrentMci().Send(lpszCommand != nullptr ? lpszCommand : "", &answer);
  if (lpszReturnString == nullptr || cchReturn == 0) return error;
  size_t n = answer.size();
  // One byte is kept for the terminator: "1234" with cchReturn 4 becomes "123". A device error
  // outranks the overflow code.
  if (n >= cchReturn) {
    n = cchReturn - 1;
    if (error == 0) error = MCIERR_PARAM_OVERFLOW;
  }
  std::memcpy(lpszReturnString, answer.data(), n);
  lpszReturnString[n] = '\0';
  return error;
}
