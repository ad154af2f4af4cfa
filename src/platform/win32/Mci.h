// The MCI string interface: one command string in, the device's answer text and an
// error code out. The strings go to the MCI service in use (platform/services/Mci.h):
// GStreamer devices in the player, a recording fake by default (tests).
#pragma once

#include "platform/win32/Types.h"

typedef DWORD MCIERROR;

// The error codes our devices give (0 is success).
#define MCIERR_BASE 256u
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_MISSING_COMMAND_STRING (MCIERR_BASE + 11)
#define MCIERR_PARAM_OVERFLOW (MCIERR_BASE + 12)
#define MCIERR_MISSING_STRING_ARGUMENT (MCIERR_BASE + 13)
#define MCIERR_BAD_INTEGER (MCIERR_BASE + 14)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_CANNOT_USE_ALL (MCIERR_BASE + 23)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_DUPLICATE_ALIAS (MCIERR_BASE + 33)
#define MCIERR_BAD_CONSTANT (MCIERR_BASE + 34)
#define MCIERR_MISSING_DEVICE_NAME (MCIERR_BASE + 36)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 48)

// Sends `lpszCommand` (Windows-1252) to the MCI service. The answer is written into
// lpszReturnString, at most cchReturn - 1 bytes and a terminating zero (empty when the
// command answers nothing or fails); an answer that does not fit is cut and the call
// gives MCIERR_PARAM_OVERFLOW. A null buffer takes no answer. hwndCallback is accepted
// and not used: no notifications are sent.
MCIERROR mciSendString(LPCSTR lpszCommand, LPSTR lpszReturnString, UINT cchReturn, HWND hwndCallback);
inline MCIERROR mciSendStringA(LPCSTR lpszCommand, LPSTR lpszReturnString, UINT cchReturn, HWND hwndCallback) {
  return mciSendString(lpszCommand, lpszReturnString, cchReturn, hwndCallback);
}
