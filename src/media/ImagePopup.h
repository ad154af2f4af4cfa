// The image pop-up: a small tool window of its own that shows a BMP or JPEG file, sized to
// the picture and kept on the screen. A click with either button, Enter, Escape or closing
// it hides it again; it is made once per player window and reused for later pictures.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/Dialog.h"
#include "platform/win32/Types.h"

class CImagePopup : public CDialog {
 public:
  static constexpr UINT IDD = 20056;

  CImagePopup();
  ~CImagePopup() override = default;
  CImagePopup(const CImagePopup&) = delete;
  CImagePopup& operator=(const CImagePopup&) = delete;

  // The modeless window over its owner, not shown.
  BOOL Create(CWnd* pParent);
  BOOL OnInitDialog() override;
  // Reads the file named by a Windows path (".BMP" or ".JPG" at its end, in any case)
  // into the pop-up's own copy; a failure shows its message and keeps the last picture.
  bool LoadPicture(const std::string& path);
  // Sizes the window to the picture and moves it back onto the screen.
  void FitToImage();

  // The size a picture of w x h is drawn at on a screen of sw x sh: its own, or shrunk
  // (keeping its aspect) to the screen's width and then its height.
  static SIZE PaintSize(int w, int h, int sw, int sh);
  // Where a window at (x, y) with frame additions fx, fy goes to show a picture of
  // w x h on the screen: its top-left moved back onto the screen, its size the picture's
  // with the frame, cut to the screen.
  static RECT FitRect(int x, int y, int fx, int fy, int w, int h, int sw, int sh);

  const std::vector<BYTE>& Pixels() const { return m_pixels; }
  UINT Width() const { return m_nWidth; }
  UINT Height() const { return m_nHeight; }

 protected:
  void OnPaint() override;
  void OnOK() override;
  void OnCancel() override;
  void OnLButtonUp(UINT nFlags, POINT point) override;
  void OnRButtonUp(UINT nFlags, POINT point) override;

 private:
  void Hide();
  // The display's resolution.
  static SIZE ScreenSize();

  // The picture: width x height x 3 bytes, R, G, B, rows top-down; empty when none.
  std::vector<BYTE> m_pixels;
  UINT m_nWidth = 0;
  UINT m_nHeight = 0;
};
