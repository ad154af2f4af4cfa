// The backdrop: a screen-sized window behind the presentation that covers the desktop
// with a colour and, optionally, a picture at the corner, tiled or stretched. It takes
// no input and cannot be closed; the player window, owned by it, stays in front of it,
// and follows it when it is minimised and restored.
#pragma once

#include "platform/framework/Dialog.h"
#include "platform/win32/Gdi.h"

class CBackdropDlg : public CDialog {
 public:
  static constexpr UINT IDD = 20051;
  enum PictureMode { PICTURE_CORNER = 0, PICTURE_TILED = 1, PICTURE_STRETCHED = 2 };

  explicit CBackdropDlg(CWnd* pParent = nullptr);
  ~CBackdropDlg() override;

  // The modeless dialog, without a parent.
  BOOL Create();
  // A new picture from 24-bit top-down pixels (the caller keeps them); without pixels or
  // a positive size the picture and its size stay as they were.
  void SetPicture(const BYTE* pixels, int width, int height);
  void DeletePicture();

  BOOL OnInitDialog() override;

  HICON m_hIcon = nullptr;
  HBITMAP m_hPicture = nullptr;
  int m_nPictureWidth = 0;
  int m_nPictureHeight = 0;
  int m_nZOrderMode = 0;
  int m_nScreenWidth = 0;
  int m_nScreenHeight = 0;
  COLORREF m_crBackground = 0;
  int m_nPictureMode = PICTURE_CORNER;
  // The window in front, hidden while the backdrop is minimised and shown again with it.
  HWND m_hWndFront = nullptr;

  // Draws the backdrop on a context as its window shows it.
  void Paint(HDC hdc);

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC hdc) override;
  void OnClose() override;
  void OnActivate(UINT nState, HWND hWndOther, BOOL bMinimized) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnCancel() override {}
  void OnOK() override {}
};
