/*
 * Carries pictures and events from a graph's threads to the windows that handle them, and keeps
 * the service in use. Present copies a picture under the lock and posts one message; the window
 * acknowledges it through Posted and paints the newest copy. Events go through a queue of their
 * own with a message for each. Messages are posted after the lock is released, so the receiving
 * thread can take it at once.
 */
#include "platform/services/VideoGraph.h"

#include <algorithm>
#include <cstring>

#include "platform/services/HeadlessVideoGraph.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace platform {

void VideoOutput::SetWindow(HWND window, UINT message) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_hWnd = window;
  m_nMessage = message;
  // A message still pending for the old window must not keep the next picture from posting to the
  // new one.
  m_bPosted = false;
}

void VideoOutput::Present(const uint8_t* pixels, int width, int height, int stride) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return;
  HWND post = nullptr;
  UINT message = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows without padding go in one copy. Otherwise each is copied alone: at width 100 and stride
    // 416, 400 bytes are taken and 16 skipped.
    if (stride == width * 4) {
      std::memcpy(m_pixels.data(), pixels, m_pixels.size() * 4);
    } else {
      for (int y = 0; y < height; ++y)
        std::memcpy(&m_pixels[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width) * 4);
    }
    m_nWidth = width;
    m_nHeight = height;
    m_bFresh = true;
    ++m_nPresented;
    // While a message is outstanding, newer pictures just replace the stored one, so a slow window
    // skips pictures instead of piling up messages.
    if (m_hWnd != nullptr && !m_bPosted) {
      m_bPosted = true;
      post = m_hWnd;
      message = m_nMessage;
    }
  }
  // Only the window's own thread touches the window: the message asks it to repaint.
  if (post != nullptr && !PostMessage(post, message, 0, 0)) {
    // Without this, a failed post would leave the flag set and block the messages for later
    // pictures.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPosted = false;
  }
}

namespace {

// Callers hold the output's lock, since the pixels are read in place. At 32 bits a row needs no
// padding, which matches the packed storage.
void Blit(HDC hdc, const RECT& to, const std::vector<uint32_t>& pixels, int width, int height) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;  // rows top down
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(hdc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, width, height, pixels.data(),
                &bmi, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

BOOL VideoOutput::Paint(HDC hdc, const RECT& rect) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pixels.empty()) return FALSE;
  Blit(hdc, rect, m_pixels, m_nWidth, m_nHeight);
  // Repainting the same picture does not count again.
  if (m_bFresh) ++m_nPainted;
  m_bFresh = false;
  return TRUE;
}

BOOL VideoOutput::PaintFitted(HDC hdc, const RECT& rect) {
  // Filled before the picture check, so the area is black even when FALSE is returned.
  FillRect(hdc, &rect, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pixels.empty()) return FALSE;
  const int64_t w = rect.right - rect.left;
  const int64_t h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return FALSE;
  // The larger of the two scales that still fit.
  int64_t fw = w;
  int64_t fh = h;
  // Compares the aspects by cross-multiplying in 64 bits. For a 320 x 240 picture in 800 x 400,
  // 192000 > 128000, so the height limits: the width becomes 400 * 320 / 240 = 533, starting 133
  // from the left.
  if (w * m_nHeight > h * m_nWidth)
    fw = h * m_nWidth / m_nHeight;
  else
    fh = w * m_nHeight / m_nWidth;
  RECT to{static_cast<LONG>(rect.left + (w - fw) / 2), static_cast<LONG>(rect.top + (h - fh) / 2), 0, 0};
  to.right = static_cast<LONG>(to.left + fw);
  to.bottom = static_cast<LONG>(to.top + fh);
  Blit(hdc, to, m_pixels, m_nWidth, m_nHeight);
  if (m_bFresh) ++m_nPainted;
  m_bFresh = false;
  return TRUE;
}

SIZE VideoOutput::PictureSize() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return SIZE{m_nWidth, m_nHeight};
}

// Drops the picture, so painting returns FALSE until the next one; the counters and the window
// stay.
void VideoOutput::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_pixels.clear();
  m_nWidth = m_nHeight = 0;
  m_bFresh = false;
}

void VideoGraph::SetNotifyWindow(HWND window, UINT message) {
  std::lock_guard<std::mutex> lock(m_eventMutex);
  m_hNotify = window;
  m_nNotifyMessage = message;
}

bool VideoGraph::GetEvent(long* code, long* param) {
  std::lock_guard<std::mutex> lock(m_eventMutex);
  // The outputs are left untouched when there is no event.
  if (m_events.empty()) return false;
  *code = m_events.front().first;
  *param = m_events.front().second;
  m_events.erase(m_events.begin());
  return true;
}

void VideoGraph::QueueEvent(long code, long param) {
  HWND window = nullptr;
  UINT message = 0;
  {
    std::lock_guard<std::mutex> lock(m_eventMutex);
    // Without a notify window nobody takes events: they are not kept.
    if (m_hNotify == nullptr) return;
    // Stored before the message is posted, so the window finds the event when it handles the
    // message.
    m_events.emplace_back(code, param);
    window = m_hNotify;
    message = m_nNotifyMessage;
  }
  PostMessage(window, message, 0, 0);
}

namespace {

// One static pointer shared by the getter and the setter; the service it points to is not owned.
VideoGraphService*& InstalledGraphs() {
  static VideoGraphService* installed = nullptr;
  return installed;
}

}  // namespace

VideoGraphService& CurrentVideoGraphs() {
  VideoGraphService* installed = InstalledGraphs();
  return installed != nullptr ? *installed : DefaultVideoGraphs();
}

void SetVideoGraphs(VideoGraphService* service) { InstalledGraphs() = service; }

}  // namespace platform
