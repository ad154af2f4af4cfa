/*
 * Answers the built-in functions of script expressions that depend on the running player or on the
 * system. The evaluator passes a function's code and its raw arguments to one dispatcher for
 * numbers and another for texts, and these read the player window, its objects and the system at
 * the time of the call. Functions on pictures first look up the object by name and then read the
 * picture it shows; those on video go through the object's video window. Where a window, object or
 * function code is missing, the answer is zero or an empty text, so an expression still gets a
 * value.
 */
#include "player/executor/EvaluatorHost.h"

#include <cstdio>

#include "document/ObjectHelpers.h"
#include "document/PageObject.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Process.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "script/BuiltinText.h"
#include "script/Evaluator.h"

namespace {

// The screen device's answer to one GetDeviceCaps index.
int ScreenCaps(int index) {
  // The screen's device context is borrowed, so it must be released on the same path that obtained
  // it; without one the answer is 0.
  HDC hdc = GetDC(nullptr);
  const int value = hdc != nullptr ? GetDeviceCaps(hdc, index) : 0;
  if (hdc != nullptr) ReleaseDC(nullptr, hdc);
  return value;
}

// Screen coordinates. With no window all four sides stay 0, so widths, heights and positions taken
// from the result are 0 too.
RECT WindowRect(HWND hWnd) {
  RECT r{0, 0, 0, 0};
  if (hWnd != nullptr) ::GetWindowRect(hWnd, &r);
  return r;
}

// The client area's own coordinates: left and top are 0, and right and bottom are its width and
// height.
RECT ClientRect(HWND hWnd) {
  RECT r{0, 0, 0, 0};
  if (hWnd != nullptr) ::GetClientRect(hWnd, &r);
  return r;
}

// The high bit tells whether the button is down at this moment; the mask drops the other bits,
// which say nothing about that.
double ButtonDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0 ? 1.0 : 0.0; }

// The cursor in the window's client coordinates.
POINT CursorInClient(HWND hWnd) {
  POINT pt{0, 0};
  GetCursorPos(&pt);
  // With no window the point stays in screen coordinates.
  if (hWnd != nullptr) ScreenToClient(hWnd, &pt);
  return pt;
}

std::string Trimmed(const std::string& text) {
  constexpr const char* kBlanks = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  // The last position is inclusive, hence the + 1: "  mute " has its first letter at 2 and its
  // last at 5, which gives a length of 4.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool HasPicture(const ImageSlot& slot) { return slot.m_nWidth != 0 && slot.m_nHeight != 0; }

}  // namespace

std::string CPlayerEvaluatorHost::ExpandPathMacros(const std::string& text) { return m_window.ExpandPathMacros(text); }

int CPlayerEvaluatorHost::GetSongListCount() { return static_cast<int>(m_window.m_songList.size()); }

std::string CPlayerEvaluatorHost::GetSongListItem(int index) {
  // Indexes count from 0; one outside the list gives an empty text.
  if (index < 0 || static_cast<size_t>(index) >= m_window.m_songList.size()) return std::string();
  return m_window.m_songList[static_cast<size_t>(index)];
}

// The object functions read args[0] without checking the count, and the video one reads args[1] as
// well, so the caller must supply that many arguments.
double CPlayerEvaluatorHost::CallNumericBuiltin(CEvaluator& evaluator, NumericBuiltin fn,
                                                const std::vector<std::string>& args) {
  HWND hWnd = m_window.m_hWnd;
  switch (fn) {
    case FN_MOUSEX: return CursorInClient(hWnd).x;
    case FN_MOUSEY: return CursorInClient(hWnd).y;
    case FN_MOUSERBUTTON: return ButtonDown(VK_RBUTTON);
    case FN_MOUSELBUTTON: return ButtonDown(VK_LBUTTON);
    case FN_MOUSEMBUTTON: return ButtonDown(VK_MBUTTON);
    case FN_PUBWIDTH: {
      const RECT r = WindowRect(hWnd);
      return r.right - r.left;
    }
    case FN_PUBHEIGHT: {
      const RECT r = WindowRect(hWnd);
      return r.bottom - r.top;
    }
    case FN_CLIENTWIDTH: {
      const RECT r = ClientRect(hWnd);
      return r.right - r.left;
    }
    case FN_CLIENTHEIGHT: {
      const RECT r = ClientRect(hWnd);
      return r.bottom - r.top;
    }
    case FN_PUBX: return WindowRect(hWnd).left;
    case FN_PUBY: return WindowRect(hWnd).top;
    case FN_SCREENWIDTH: return ScreenCaps(HORZRES);
    case FN_SCREENHEIGHT: return ScreenCaps(VERTRES);
    case FN_WORKAREAWIDTH:
    case FN_WORKAREAHEIGHT: {
      // Starts as zeros, so the answer is 0 if the system call does not fill it.
      RECT area{0, 0, 0, 0};
      SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
      return fn == FN_WORKAREAWIDTH ? area.right - area.left : area.bottom - area.top;
    }
    case FN_ISMINIMIZED: return hWnd != nullptr && IsIconic(hWnd) ? 1.0 : 0.0;
    // This is the colour depth in bits per pixel, such as 32, and not a number of colours.
    case FN_SCREENCOLORS: return ScreenCaps(BITSPIXEL);
    case FN_USINGWINNT: {
      OSVERSIONINFO version{};
      // The structure's size must be set before the call, which uses it to tell which layout it
      // has been given.
      version.dwOSVersionInfoSize = sizeof version;
      return GetVersionEx(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1.0 : 0.0;
    }
    case FN_PROCFREQ: return m_window.m_processorInfo.GetMHz();
    case FN_ISVISIBLE: return m_window.GetObjectVisibility(evaluator.ArgumentText(args[0]));
    case FN_OBJECTX: return m_window.GetObjectRect(evaluator.ArgumentText(args[0])).left;
    case FN_OBJECTY: return m_window.GetObjectRect(evaluator.ArgumentText(args[0])).top;
    case FN_OBJECTWIDTH: return m_window.GetObjectExtent(evaluator.ArgumentText(args[0])).cx;
    case FN_OBJECTHEIGHT: return m_window.GetObjectExtent(evaluator.ArgumentText(args[0])).cy;
    case FN_IMAGESCROLLX:
    case FN_IMAGESCROLLY:
    case FN_IMAGEWIDTH:
    case FN_IMAGEHEIGHT:
    case FN_SCROLLBARSIZE: {
      CPageObject* object = FindPictureObject(evaluator, args[0]);
      return object != nullptr ? PictureBuiltin(*object, fn) : 0.0;
    }
    case FN_GETVIDEOPARAM: return VideoParameter(evaluator, args);
    default: return 0.0;
  }
}

CPageObject* CPlayerEvaluatorHost::FindPictureObject(CEvaluator& evaluator, const std::string& arg) {
  CPageObject* object = m_window.FindObject(evaluator.ArgumentText(arg), TRUE);
  // The first slot must hold a picture even when the second one is shown, because PictureBuiltin
  // falls back on the first without testing it.
  return object != nullptr && HasPicture(object->m_images[0]) ? object : nullptr;
}

double CPlayerEvaluatorHost::PictureBuiltin(CPageObject& object, NumericBuiltin fn) {
  // The transformed picture, while the object shows one, else the picture itself.
  const ImageSlot& picture = object.m_nParam1 == 1 && HasPicture(object.m_images[1]) ? object.m_images[1]
                                                                                      : object.m_images[0];
  switch (fn) {
    case FN_IMAGESCROLLX: return object.m_ptView.x;
    case FN_IMAGESCROLLY: return object.m_ptView.y;
    case FN_IMAGEWIDTH: return picture.m_nWidth;
    case FN_IMAGEHEIGHT: return picture.m_nHeight;
    case FN_SCROLLBARSIZE: {
      // The bar's thickness beyond its client area: the horizontal bar's height, else the
      // vertical bar's width.
      if (object.m_pHScroll != nullptr) {
        // Only differences within each rectangle are used, as one is in screen and the other in
        // client coordinates: a bar 20 high with a client height of 16 gives 4.
        const RECT w = WindowRect(object.m_pHScroll), c = ClientRect(object.m_pHScroll);
        return (w.bottom - w.top) - (c.bottom - c.top);
      }
      if (object.m_pVScroll != nullptr) {
        const RECT w = WindowRect(object.m_pVScroll), c = ClientRect(object.m_pVScroll);
        return (w.right - w.left) - (c.right - c.left);
      }
      return 0.0;
    }
    default: return 0.0;
  }
}

double CPlayerEvaluatorHost::VideoParameter(CEvaluator& evaluator, const std::vector<std::string>& args) {
  CPageObject* object = m_window.FindObject(evaluator.ArgumentText(args[0]), TRUE);
  // The test is for a video window, not for the object's kind, so a video object that has no
  // window yet also answers 0.
  if (object == nullptr || object->m_pVideoWnd == nullptr) return 0.0;
  const IVideoWindow& video = *object->m_pVideoWnd;
  // Blanks and case do not count, so " Mute " matches "mute"; after that the whole word must
  // match, and an unknown one leaves the value at 0.
  const std::string key = builtins::LowerText(Trimmed(evaluator.ArgumentText(args[1])));
  BOOL value = FALSE;
  if (key == "fullscreen") value = video.IsFullScreen();
  else if (key == "loop") value = video.IsLooping();
  else if (key == "mute") value = video.IsMuted();
  else if (key == "time") value = video.UsesMediaTime() ? 1 : 0;
  else if (key == "frame") value = video.UsesFrameTime() ? 1 : 0;
  return value;
}

std::string CPlayerEvaluatorHost::CallStringBuiltin(CEvaluator&, StringBuiltin fn, const std::vector<std::string>&) {
  char text[64];
  switch (fn) {
    case SFN_WINVER: {
      OSVERSIONINFO version{};
      version.dwOSVersionInfoSize = sizeof version;
      if (!GetVersionEx(&version)) return std::string();
      // Windows 95, 98 and Me repeat the major and minor version in the build number's high word,
      // so only the low word is kept: 0x040A08AE becomes 2222, and the text is "4.10.2222". NT 4
      // also has major version 4, but its build number fits in the low word and is unchanged.
      const DWORD build = version.dwMajorVersion == 4 ? version.dwBuildNumber & 0xFFFF : version.dwBuildNumber;
      std::snprintf(text, sizeof text, "%1d.%02d.%04d", static_cast<int>(version.dwMajorVersion),
                    static_cast<int>(version.dwMinorVersion), static_cast<int>(build));
      return text;
    }
    case SFN_GETMEMORY: {
      MEMORYSTATUS status{};
      status.dwLength = sizeof status;
      GlobalMemoryStatus(&status);
      // Total, then available physical memory. The shift by 20 divides by 1048576 and drops the
      // remainder, so 268435456 bytes are shown as 256.
      std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(status.dwTotalPhys >> 20),
                    static_cast<int>(status.dwAvailPhys >> 20));
      return text;
    }
    case SFN_PROCTYPE: return m_window.m_processorInfo.GetName();
    default: return std::string();
  }
}
