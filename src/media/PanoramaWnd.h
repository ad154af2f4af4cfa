// The panorama viewer: a child window that shows a wide JPEG picture through a warped
// projection, turned left and right (wrapping) and tilted up and down (within limits)
// by dragging with the left button; a vertical band of the picture may run a script.
#pragma once

#include <string>
#include <vector>

#include "document/DIBSection.h"
#include "document/ObjectHelpers.h"
#include "platform/framework/Wnd.h"

class CPanoramaWnd final : public CWnd, public IPanoramaWindow {
 public:
  // The cursors, by their numbers.
  enum CursorId { kStill = 18004, kUp = 18020, kDown = 18021, kLeft = 18022, kRight = 18023, kHotspot = 18024 };
  static constexpr UINT kControlId = 1000;
  static constexpr UINT_PTR kDragTimer = 1;
  static constexpr UINT kDragPeriod = 50;

  CPanoramaWnd() = default;
  ~CPanoramaWnd() override;

  // The page's side.
  void SetHotspot(const std::string& name, int x, int width) override;
  BOOL Create(HWND parent, const RECT& rect) override;
  // The fourth value is not used.
  void Load(const std::string& path, int fov, int warpX, int /*param4*/) override { LoadPanorama(path, fov, warpX); }
  void Show(BOOL bShow) override;

  // A ".JPG" file (any case) through the image library; TRUE when it loaded.
  BOOL LoadPanorama(const std::string& path, int fov, int warpX);
  // Steps 2 on of a load: the picture (24-bit, top-down), the state and the tables.
  void SetPicture(const BYTE* rgb, int width, int height, int fov, int warpX);
  void BuildProjection(int fov);
  // The view into m_view, then m_view at the window's corner.
  void RenderView(HDC hdc);

  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC hdc) override { return CWnd::OnEraseBkgnd(hdc); }
  void OnLButtonDown(UINT nFlags, POINT point) override;
  void OnLButtonUp(UINT nFlags, POINT point) override;
  void OnMouseMove(UINT nFlags, POINT point) override;
  void OnTimer(UINT_PTR nIDEvent) override;

  // The cursor of a number, made once for the process; rows of 32 characters: '#'
  // black, 'o' white, ' ' transparent.
  static HCURSOR GetCursor(int id);
  static std::vector<std::string> CursorShape(int id);
  static constexpr int kCursorHotX = 16, kCursorHotY = 15;

  CDIBSection m_picture;
  CDIBSection m_view;
  int m_nPanoWidth = 1000;
  int m_nPanoHeight = 1000;
  int m_nViewWidth = 260;
  int m_nViewHeight = 180;
  int m_nFov = 80;
  int m_nWarpX = 65;
  int m_nWarpY = 45;
  int m_nPan = 0;
  int m_nTilt = 0;
  double m_dStepX = 0, m_dHalfX = 0, m_dStepY = 0, m_dHalfY = 0;
  // 32-bit, so that pictures of more than 32767 columns or rows are reached.
  std::vector<int> m_colOffsets;
  std::vector<int> m_rowOffsets;
  POINT m_ptPress{0, 0};
  POINT m_ptDrag{0, 0};
  bool m_bDragging = false;
  int m_nTiltLimit = 100;
  std::string m_strHotspot;
  int m_nHotspotX = 0;
  int m_nHotspotWidth = 0;
  // The cursor set last (for tests and the display).
  int m_nCursor = 0;

 private:
  int HotspotLeft() const;
  bool InHotspot(int x) const;
  void SetDragCursor(int id);
  bool m_bLoaded = false;
};
