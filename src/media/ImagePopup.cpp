// The image pop-up's window: loading, placing and painting the picture it shows.
#include "media/ImagePopup.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <new>
#include <optional>

#include "imaging/ImageLib.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"

namespace {

// The last four characters of a name in capitals.
std::string Extension(const std::string& path) {
  // A name shorter than four characters gives an empty string, which matches neither type in
  // LoadPicture. The dot is one of the four characters, so "a.jpg" gives ".JPG" but "a.jpeg" gives
  // "JPEG" and is refused.
  if (path.size() < 4) return {};
  std::string tail = path.substr(path.size() - 4);
  // The unsigned char parameter matters: toupper is undefined for the negative values that plain
  // char can hold for accented letters.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return tail;
}

// Shows the wait cursor while it lives.
class WaitCursor {
 public:
  // SetCursor returns the cursor it replaces, and the destructor puts that one back on whichever
  // return path LoadPicture takes.
  WaitCursor() : m_old(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_old); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_old;
};

}  // namespace

CImagePopup::CImagePopup() : CDialog(IDD) {
  // A pop-up with a caption and a system menu but no title, a tool window with a sunken
  // client edge; 187 x 95 dialog units of an 8-point dialog font.
  m_template.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  m_template.exStyle = WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW;
  m_template.cx = 280;
  m_template.cy = 154;
  m_template.caption.clear();
}

BOOL CImagePopup::Create(CWnd* pParent) { return CDialog::Create(IDD, pParent); }

BOOL CImagePopup::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

bool CImagePopup::LoadPicture(const std::string& path) {
  WaitCursor wait;
  const std::string extension = Extension(path);
  HGLOBAL picture = nullptr;
  int width = 0, height = 0;
  if (extension == ".BMP" || extension == ".JPG") {
    // A name on a drive that is not mapped, or a file that is not there, is no picture.
    if (const std::optional<std::string> file = platform::ResolveWindowsPath(path))
      picture = extension == ".BMP" ? LoadBmpFile(file->c_str(), &width, &height)
                                    : LoadJpegFile(file->c_str(), &width, &height);
  }
  // An unsupported extension, an unresolved path and a failed read all arrive here as null.
  // Returning before m_pixels is touched keeps the picture already held.
  if (picture == nullptr) {
    platform::AfxMessageBox("Cannot open image " + path);
    return false;
  }
  const BYTE* bits = static_cast<const BYTE*>(GlobalLock(picture));
  // Negative sizes count as 0 and are refused below. The product is taken in 64 bits and checked
  // against the block's real size, because it bounds the copy: 5 x 2 pixels need 30 bytes, with no
  // row padding.
  const uint64_t size = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 3;
  if (bits == nullptr || size == 0 || size > GlobalSize(picture)) {
    if (bits != nullptr) GlobalUnlock(picture);
    GlobalFree(picture);
    platform::AfxMessageBox("Memory error. " + path);
    return false;
  }
  m_pixels.clear();
  bool ok = true;
  try {
    m_pixels.assign(bits, bits + size);
    m_nWidth = static_cast<UINT>(width);
    m_nHeight = static_cast<UINT>(height);
  } catch (const std::bad_alloc&) {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
    ok = false;
  }
  // The handler above does not return, so the block is unlocked and freed after a failed copy as
  // well.
  GlobalUnlock(picture);
  GlobalFree(picture);
  return ok;
}

SIZE CImagePopup::ScreenSize() {
  HDC screen = ::GetDC(nullptr);
  SIZE size{screen ? GetDeviceCaps(screen, HORZRES) : 0, screen ? GetDeviceCaps(screen, VERTRES) : 0};
  if (screen) ::ReleaseDC(nullptr, screen);
  return size;
}

RECT CImagePopup::FitRect(int x, int y, int fx, int fy, int w, int h, int sw, int sh) {
  int64_t left = x, top = y;
  // With x = 900, w = 300, fx = 6 and sw = 1024, 1200 passes the edge, so left becomes 718 and the
  // right side lands on 1024.
  if (left + w > sw) left = int64_t(sw) - w - fx;
  if (top + h > sh) top = int64_t(sh) - h - fy;
  // A picture larger than the screen makes the moved position negative; it then starts at 0 and
  // the size below is cut to the screen.
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  const int64_t width = std::min<int64_t>(sw, int64_t(fx) + w), height = std::min<int64_t>(sh, int64_t(fy) + h);
  // These bounds keep right - left and bottom - top, which FitToImage computes, within a LONG.
  auto clamp = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };
  return RECT{clamp(left), clamp(top), clamp(left + width), clamp(top + height)};
}

void CImagePopup::FitToImage() {
  if (m_pixels.empty() || m_hWnd == nullptr) return;
  const SIZE screen = ScreenSize();
  RECT window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // The frame additions are measured from the live window, so the caption and edges are counted
  // whatever their current size.
  const int fx = (window.right - window.left) - (client.right - client.left);
  const int fy = (window.bottom - window.top) - (client.bottom - client.top);
  const RECT r = FitRect(window.left, window.top, fx, fy, int(m_nWidth), int(m_nHeight), screen.cx, screen.cy);
  SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_FRAMECHANGED);
}

SIZE CImagePopup::PaintSize(int w, int h, int sw, int sh) {
  SIZE size{w, h};
  // This also keeps the division below from meeting a zero height.
  if (w <= 0 || h <= 0) return SIZE{0, 0};
  const double a = double(w) / double(h);
  if (sw < w) size = SIZE{sw, static_cast<LONG>(sw / a)};
  // This tests the height left by the first step. On 1024 x 768, 2000 x 1000 becomes 1024 x 512
  // and stops there, while 1000 x 2000 skips the first step and becomes 384 x 768.
  if (sh < size.cy) size = SIZE{static_cast<LONG>(a * sh), sh};
  return size;
}

void CImagePopup::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (hdc != nullptr && !m_pixels.empty()) {
    const SIZE screen = ScreenSize();
    const SIZE drawn = PaintSize(int(m_nWidth), int(m_nHeight), screen.cx, screen.cy);
    if (drawn.cx == LONG(m_nWidth) && drawn.cy == LONG(m_nHeight)) {
      DrawRgbImage(hdc, m_pixels.data(), drawn.cx, drawn.cy, 0, 0, drawn.cx, drawn.cy);
    } else if (drawn.cx > 0 && drawn.cy > 0) {
      // The scaled copy is rebuilt at each paint and m_pixels stays at full size. If memory runs
      // out, this paint draws no picture.
      std::vector<BYTE> scaled;
      try {
        scaled.resize(size_t(drawn.cx) * size_t(drawn.cy) * 3);
      } catch (const std::bad_alloc&) {
        scaled.clear();
      }
      if (!scaled.empty() &&
          ResizeRgbImage(m_pixels.data(), int(m_nWidth), int(m_nHeight), scaled.data(), drawn.cx, drawn.cy))
        DrawRgbImage(hdc, scaled.data(), drawn.cx, drawn.cy, 0, 0, drawn.cx, drawn.cy);
    }
  }
  // Runs even when nothing was drawn: BeginPaint must be paired with EndPaint.
  EndPaint(m_hWnd, &ps);
}

void CImagePopup::Hide() {
  if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
}

// The base handlers are not called, so the window is only hidden and can be reused with its
// picture.
void CImagePopup::OnOK() { Hide(); }
void CImagePopup::OnCancel() { Hide(); }

void CImagePopup::OnLButtonUp(UINT nFlags, POINT point) {
  Hide();
  CDialog::OnLButtonUp(nFlags, point);
}

void CImagePopup::OnRButtonUp(UINT nFlags, POINT point) {
  Hide();
  CDialog::OnRButtonUp(nFlags, point);
}
