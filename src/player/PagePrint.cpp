// Printing the page: the window's picture rendered off screen and stretched onto the
// printer's page.
#include <algorithm>
#include <cstring>

#include "imaging/ImageLib.h"
#include "platform/services/PrintService.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"

namespace {

// A picture the image library made, moved into `out`; false when there is none.
bool TakeImage(HGLOBAL hImage, int width, int height, std::vector<BYTE>& out) {
  if (hImage == nullptr) return false;
  const BYTE* pixels = static_cast<const BYTE*>(GlobalLock(hImage));
  bool ok = pixels != nullptr && width > 0 && height > 0;
  if (ok) out.assign(pixels, pixels + static_cast<size_t>(width) * height * 3);
  GlobalUnlock(hImage);
  GlobalFree(hImage);
  return ok;
}

}  // namespace

void CPlayerDlg::RenderPageImage() {
  m_pageImage.clear();
  m_nPageImageWidth = m_nPageImageHeight = 0;
  RECT client{0, 0, 0, 0};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  HDC hdcWindow = GetDC(m_hWnd);
  HDC hdcMem = CreateCompatibleDC(hdcWindow);
  HBITMAP hBitmap = hdcMem != nullptr ? CreateCompatibleBitmap(hdcWindow, width, height) : nullptr;
  if (hBitmap != nullptr) {
    HBITMAP hOld = SelectObject(hdcMem, hBitmap);
    RenderPresentation(hdcMem);
    SelectObject(hdcMem, hOld);
    // The picture has the bitmap's size.
    int w = 0, h = 0;
    if (TakeImage(BitmapToRgbImage(hBitmap, &w, &h, nullptr), width, height, m_pageImage)) {
      m_nPageImageWidth = width;
      m_nPageImageHeight = height;
    }
    DeleteObject(hBitmap);
  }
  if (hdcMem != nullptr) DeleteDC(hdcMem);
  ReleaseDC(m_hWnd, hdcWindow);
}

void CPlayerDlg::PrintPage(int percent, const RECT* crop) {
  platform::PrintDialogRequest request;  // no page numbers, no selection
  platform::PrintChoice choice;
  std::unique_ptr<platform::Printer> printer = platform::CurrentPrintService().ShowPrintDialog(request, &choice);
  if (!printer) return;
  HDC hdc = printer->Dc();
  // The start of this job is not checked: a failing one prints nothing further down.
  const bool started = printer->StartDoc("", "") > 0;
  const int horzRes = GetDeviceCaps(hdc, HORZRES);
  const int vertRes = GetDeviceCaps(hdc, VERTRES);
  SetMapMode(hdc, MM_ANISOTROPIC);
  RenderPageImage();
  printer->StartPage();
  if (horzRes == 0 || vertRes == 0) {
    platform::AfxMessageBox("Printer driver problem....");
    printer->AbortDoc();
  } else if (m_pageImage.empty()) {
    // Nothing to print (a window without a client area): the job goes without a page.
    printer->AbortDoc();
  } else {
    // The proportions are the picture's own: the client area it was rendered from.
    const int w = m_nPageImageWidth;
    const int h = m_nPageImageHeight;
    const double s = percent / 100.0;
    const int dstWidth = static_cast<int>(horzRes * s);
    const int dstHeight = static_cast<int>(static_cast<double>(dstWidth) * h / w);
    const int left = s != 1.0 ? static_cast<int>((1.0 - s) * horzRes * 0.5) : 0;
    bool ok = true;
    if (crop != nullptr && (crop->left | crop->top | crop->right | crop->bottom) != 0) {
      // The rectangle is cut to the picture; nothing of it left aborts the job.
      const RECT cut{std::max<LONG>(crop->left, 0), std::max<LONG>(crop->top, 0), std::min<LONG>(crop->right, w),
                     std::min<LONG>(crop->bottom, h)};
      if (cut.right > cut.left && cut.bottom > cut.top) {
        HGLOBAL part = CropRgbImage(m_pageImage.data(), w, h, cut.left, cut.top, cut.right, cut.bottom);
        std::vector<BYTE> pixels;
        ok = TakeImage(part, cut.right - cut.left, cut.bottom - cut.top, pixels);
        if (ok) {
          m_pageImage.swap(pixels);
          m_nPageImageWidth = cut.right - cut.left;
          m_nPageImageHeight = cut.bottom - cut.top;
        }
      } else {
        ok = false;
      }
    }
    if (ok) {
      DrawRgbImage(hdc, m_pageImage.data(), m_nPageImageWidth, m_nPageImageHeight, left, 0, dstWidth, dstHeight);
      printer->EndPage();
      if (started) printer->EndDoc();
      else printer->AbortDoc();
    } else {
      printer->AbortDoc();
    }
  }
  printer.reset();
  m_pageImage.clear();
  m_pageImage.shrink_to_fit();
  m_nPageImageWidth = m_nPageImageHeight = 0;
}
