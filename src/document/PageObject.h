// One object on a page, of whatever kind: the kind code chooses its behaviour.
// This holds the object's data and reads its record from the document.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/ImageSlot.h"
#include "document/MetaFile.h"
#include "document/ObjectHelpers.h"
#include "document/ObjectKind.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Types.h"
#include "script/Script.h"

class CArchive;
class IPlayerWindow;

class CPageObject {
 public:
  CPageObject();
  virtual ~CPageObject();
  CPageObject(const CPageObject&) = delete;
  CPageObject& operator=(const CPageObject&) = delete;

  // Reads one object record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);

  // Pieces of the record.
  void ReadImages(CArchive& ar);
  // Reads an encoded picture block into a slot whose width and height were read before it.
  void ReadImageBlock(CArchive& ar, ImageSlot& slot);
  void ReadZlibImage(CArchive& ar, ImageSlot& slot);
  void ReadJpegImage(CArchive& ar, ImageSlot& slot);
  void SerializePolygons(CArchive& ar);

  // Frees the four picture slots and zeroes their sizes.
  void FreeImages();
  // Copies slot 2 into slot 3 when slot 2 holds a picture of non-zero size.
  void SaveMask();

  // Fills a LOGFONT with the default object font of the profile section "Font".
  static void LoadDefaultFont(LOGFONT& lf);

  // ---- the kind parameters that more than one routine reads, by what they mean
  // Text (kind 1): m_nParam1 1 centres, 2 aligns right, any other value aligns left;
  // TA_CENTER, TA_RIGHT or TA_LEFT.
  UINT GetTextAlignFlags() const { return m_nParam1 == 1 ? TA_CENTER : m_nParam1 == 2 ? TA_RIGHT : TA_LEFT; }
  // Text: m_nParam4 1 keeps the rectangle's width; any other value sizes it to the text.
  bool IsTextWidthFixed() const { return m_nParam4 == 1; }
  // Text: m_nOption1 non-zero draws it smoothed.
  bool IsTextSmoothed() const { return m_nOption1 != 0; }
  // Rectangle and shape (kinds 2 and 7): m_nParam1 0 flat, 1 raised, 2 sunken, other none.
  FrameStyle GetFrameStyle() const {
    return m_nParam1 >= FRAME_FLAT && m_nParam1 <= FRAME_SUNKEN ? static_cast<FrameStyle>(m_nParam1) : FRAME_NONE;
  }
  // A bitmap button (kind 5) whose m_nOption2 is set: slot 0 is an atlas of the three
  // states' alpha in its pixels' bytes.
  bool IsAlphaButton() const { return m_nKind == OBJ_BITMAP_BUTTON && m_nOption2 != 0; }

  // ---- drawing (PageObjectDraw.cpp)
  // Draws the object by its kind. hdcClip (hdc when null) decides visibility; nOutline
  // only leaves out the embedded program's placeholder; bForce draws a hidden object.
  void Draw(HDC hdc, HDC hdcClip, int nOutline, int bForce);
  // m_rect moved by m_ptDrawOffset.
  RECT GetDrawRect() const;
  // True when the rectangle meets the context's clip box.
  static bool IsRectVisible(HDC hdc, int x, int y, int width, int height);
  // The text colour of the mouse state: m_clr1 normal, m_clr2 hovered, m_clr3 pressed.
  COLORREF GetStateTextColor() const;
  // Cuts text into lines at line feeds (dropping the character before each) or, when
  // there is none, at the two characters backslash and "n".
  static std::vector<std::string> SplitLines(const std::string& text);
  void DrawText(HDC hdc);
  void DrawTextAntialiased(HDC hdc);
  void DrawRectangle(HDC hdc);
  void DrawLine(HDC hdc);
  void DrawShape(HDC hdc);
  void DrawPushButton(HDC hdc);
  void DrawVideoFrame(HDC hdc);
  void DrawPolygon(HDC hdc);
  void DrawMetafile(HDC hdc);
  void DrawScrollText(HDC hdc);
  void DrawGifFrame(HDC hdc);
  void DrawEffect(HDC hdc);
  void DrawPlugin(HDC hdc);
  void DrawInputBox(HDC hdc);
  void DrawAppPlaceholder(HDC hdc, int nOutline);
  // Kinds whose windows paint themselves.
  void DrawNone(HDC) {}

  // ---- pictures, bitmap buttons and grids (PageObjectPicture.cpp)
  // Slot 1 while it holds the transformed picture (m_nParam1 1), else slot 0.
  const ImageSlot& GetDisplayedImage() const;
  void DrawPicture(HDC hdc);
  void BlitImage(HDC hdc);
  void BlitImageKeyed(HDC hdc);
  void BlitImageBlended(HDC hdc);
  // Plain, keyed (m_nFlag1) or blended (m_bUseMask), as the object is set.
  void BlitImageAsSet(HDC hdc);
  // Lays the source over the destination (both RGB pictures) with its top-left corner at
  // (x, y): weight opacity x (red byte of the repeating pattern) / 255, source pixels of
  // the key colour left out when bUseKey. FALSE when a buffer is missing or both are one.
  static BOOL BlendImage(BYTE* pDst, int nDstWidth, int nDstHeight, const BYTE* pSrc, int nSrcWidth,
                         int nSrcHeight, const BYTE* pPattern, int nPatternWidth, int nPatternHeight, int x,
                         int y, double dOpacity, COLORREF crKey, BOOL bUseKey);
  void DrawBitmapButton(HDC hdc);
  void DrawGrid(HDC hdc);
  // Grid cells, one byte each, addressed from 1 (column, row).
  void InitGridCells(int nColumns, int nRows);
  void SetGridCell(int nColumn, int nRow, int nValue);
  int GetGridCell(int nColumn, int nRow);
  // The 1-based column (x) and row (y) under the point, -1 each outside the grid.
  POINT GridCellFromPoint(int x, int y);

  // ---- picture transforms (PageObjectTransform.cpp)
  // Every transform starts again from the stored picture (slot 0), the stored mask
  // (slot 3) and the base polygon, and writes the transformed picture (slot 1, m_nParam1
  // 1 while it exists), its mask (slot 2), the current polygon, the size before rotation
  // (m_sizeCurrent) and the angle (m_dAngle, degrees in 0 up to 360). The rotation origin
  // m_ptOrigin is a point of the natural-size picture, used as a proportion of that size.
  struct RotatedPlacement {
    RECT rcPlacement{0, 0, 0, 0};  // where the transformed picture goes on the page
    POINT ptSource{0, 0};          // the origin inside the unrotated picture of the new size
    POINT ptDest{0, 0};            // the origin inside the placement
  };
  // Slot 0's size when it holds a picture, else the base polygon's reference size when
  // there is a base polygon, else 0 x 0.
  SIZE GetNaturalSize() const;
  // Natural width / natural height; 1 when either is 0 or less.
  double GetAspectRatio() const;
  // The first time also sets the angle to 0 and the current size to the natural size.
  void SetImageOrigin(int x, int y);
  // Rebuilds the displayed picture, its mask and the polygon for the size a x b turned by
  // the angle (with bApply; kinds 3, 4, 12, 13 and 30 only) and, with bMove, puts the
  // rectangle at the placement that keeps the origin where it was on the page. FALSE
  // when nothing changed: a size or placement that is empty, or memory that cannot be
  // had (the object then keeps its pictures, sizes, angle and rectangle).
  BOOL Transform(int a, int b, double dAngle, BOOL bApply, BOOL bMove);
  // Turns the double rectangle by the angle about (0.5, 0.5) in place and returns the
  // integer rectangle that holds it.
  static RECT GetRotatedRect(double& left, double& top, double& right, double& bottom, double dAngle);
  // The placement of a picture of a x b turned by the angle, keeping the origin; an
  // empty rectangle when a, b or a natural side is 0 or less.
  RotatedPlacement GetRotatedPlacement(int a, int b, double dAngle) const;
  // Fills the destination (and its mask, when given) with the source turned by the angle
  // about the two centres, bilinearly; neighbours outside the source weigh nothing, so
  // the mask falls to 0 beyond the picture's edge. FALSE when a buffer or a size is missing.
  static BOOL RotateBilinear(BYTE* pDst, BYTE* pDstMask, int nDstWidth, int nDstHeight, int nDstCx, int nDstCy,
                             const BYTE* pSrc, const BYTE* pSrcMask, int nSrcWidth, int nSrcHeight, int nSrcCx,
                             int nSrcCy, double dAngle);
  // The source points scaled from the reference size to width x height and turned by the
  // angle about the centres, into the destination (emptied first).
  static void TransformPolygon(std::vector<POINT>& dst, int width, int height, int nDstCx, int nDstCy,
                               const std::vector<POINT>& src, int nRefWidth, int nRefHeight, int nSrcCx, int nSrcCy,
                               double dAngle);
  // The polygon filled white on black, W x H: it clears the mask outside the polygon, or
  // becomes the mask when there is none (an empty slot). FALSE when memory or the
  // drawing fails (the mask is then as it was).
  static BOOL BuildPolygonMask(ImageSlot& mask, int width, int height, const std::vector<POINT>& points);
  // The picture operations that the scripts, the page and the record use. pPlayer, when
  // given, is the window the view's scroll bars are made in again.
  void ResizeImage(int width, int height, IPlayerWindow* pPlayer = nullptr);
  // Fits a picture to the rectangle, its view and bars following.
  void MoveResizeImage(int left, int top, int right, int bottom, IPlayerWindow* pPlayer = nullptr);
  void RestoreImage(IPlayerWindow* pPlayer = nullptr);
  void RotateImageBy(double dDegrees, IPlayerWindow* pPlayer = nullptr);
  void RotateImageTo(double dDegrees, IPlayerWindow* pPlayer = nullptr);
  // Resamples the picture to a percentage of its natural size; a stretched picture is
  // resized instead. The view keeps its proportion of the reference's displayed picture.
  void ZoomImageView(int nPercent, CPageObject* pReference = nullptr, IPlayerWindow* pPlayer = nullptr);
  // At a right angle, fits the picture into the rectangle keeping its aspect.
  void FitRotatedImage();
  // Stretched: fitted to the rectangle again; otherwise zoomed to m_nZoom when m_bZoomed,
  // else to 100 %.
  void ReapplyView(IPlayerWindow* pPlayer = nullptr);

  // ---- hit tests, view and measuring (PageObjectHit.cpp)
  BOOL HitTest(int x, int y, int nMargin, BOOL bExact) const;
  BOOL HitTestImageRect(int x, int y) const;
  BOOL HitTestColorKey(int x, int y) const;
  BOOL HitTestMask(int x, int y) const;
  BOOL HitTestPolygon(int x, int y) const;
  BOOL HitTestButtonAlpha(int x, int y) const;
  BOOL IsViewScrollable() const { return !m_bStretched && !m_bCentered; }
  BOOL IsCenteredView() const { return m_bCentered && !m_bStretched; }
  BOOL IsStretchedKeepAspect() const { return m_bStretched && m_bKeepAspect; }
  BOOL WantsScrollBars() const { return !m_bCopy && !m_bStretched && !m_bCentered && m_bScrollBars; }
  BOOL HasScrollBars() const { return m_pHScroll != nullptr || m_pVScroll != nullptr; }
  void SetMouseState(int nState) { m_nMouseState = nState; }
  void CenterImage();
  void SetScrollOffset(int x, int y);
  // m_rect with the strips of the scroll bars below and to the right.
  RECT GetBounds() const;
  // Draws a text or input box into a memory context to size it; TRUE when m_rect changed.
  BOOL MeasureText();
  // The content size: a text's lines, a video window's size, else the rectangle's.
  SIZE MeasureExtent();

  // ---- scroll bars of a picture's view (PageObjectScroll.cpp)
  void CreateScrollBars(IPlayerWindow* pPlayer, HRGN hCover);
  void DestroyScrollBars();
  void PlaceScrollBars();
  void ClipScrollBars(HRGN hCover);
  void OnHScroll(IPlayerWindow* pPlayer, int nCode);
  void OnVScroll(IPlayerWindow* pPlayer, int nCode);
  // The bars' window procedure: scroll messages go on to the parent with the bar's handle.
  static LRESULT ScrollBar32WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  // ---- media services that the page uses (PageObjectMedia.cpp)
  // A command to the object's video window, made first through the helper factory when
  // a player window is given; 1 when the window took it. Closing (4) hides the object
  // and deletes the window. The argument: 0 and 10 a std::string, 5 and 6 an int,
  // 7 and 8 a double, 9 a double written, 11 two ints written, 12 to 15 a BYTE, 16 a
  // BOOL (forward).
  int VideoCommand(int nCode, IPlayerWindow* pPlayer, void* pArg);
  // Code 10: "width,height", evaluated with the player window's evaluator when one is
  // given, else read as whole numbers; nothing unless both are above 0.
  void SetVideoSize(const std::string& text, IPlayerWindow* pPlayer);
  // The own window of a video, embedded program, web browser, Flash movie or list box,
  // when it has one; null for other kinds.
  IHostedWindow* GetOwnWindow() const;
  // The windows of kinds 24, 25, 27 and 29. With bShow the window follows the hidden
  // flag, made on the first show of a shown object; without it the window is hidden
  // and destroyed (an embedded program's is only hidden, unless the object asks for its
  // program to end with it).
  void ShowAppWindow(IPlayerWindow* pPlayer, BOOL bShow);
  void ShowBrowserWindow(IPlayerWindow* pPlayer, BOOL bShow);
  void ShowFlashWindow(IPlayerWindow* pPlayer, BOOL bShow);
  void ShowListBoxWindow(IPlayerWindow* pPlayer, BOOL bShow);
  // The one of the four above that the object's kind has; other kinds do nothing.
  void ShowObjectWindow(IPlayerWindow* pPlayer, BOOL bShow);
  // Sends an MCI object's command ("play", "pause", "stop" or "close", in any case) to
  // its device, opening the device under the object's name first.
  void MciCommand(IPlayerWindow* pPlayer, const std::string& command);
  // Loads a plug-in object's DLL and sets it up; FALSE when it did not load.
  BOOL SetupPlugin(IPlayerWindow* pPlayer);
  // A tick of a timer that the page hands on: the arrow repeat of a scrolling text
  // (200), or one step of the running fade (any other id). 0 nothing done, 1 the fade
  // stepped, 2 the fade ended and the object is hidden.
  int OnTimer(IPlayerWindow* pPlayer, UINT nId);
  // The delay of a GIF frame in hundredths of a second; 0 without a decoder or frame.
  int GetGifFrameDelay(int nFrame) const;
  // The GIF's frame timer period for a frame: speed (m_nOption4, a percentage) x 0.01 x
  // delay x 10 milliseconds, cut to a whole number.
  UINT GetGifFramePeriod(int nFrame) const;
  // Sets the GIF's frame timer for frame 0 when that frame has a delay of at least 1
  // and the GIF's id is one of the GIF timer ids.
  void StartGifTimer(IPlayerWindow* pPlayer) const;
  void KillGifTimer(IPlayerWindow* pPlayer) const;
  // The window timer a timer object (kind 28) runs on, made from its document id.
  UINT GetTimerObjectId() const;
  // A picture whose file lies in the player's image folder (m_nParam2 1), loaded when
  // its page starts and freed when it stops.
  bool IsExternalPicture() const { return m_nKind == OBJ_PICTURE && m_nParam2 == 1; }
  // Loads the file named by the text from the folder (a Windows path) into slot 0; the
  // rectangle takes the picture's size. FALSE, without pixels, when it cannot.
  BOOL LoadExternalPicture(const std::string& folder);
  // A press on a scrolling text at (x, y), or the release with (-1, -1); TRUE when a
  // drag begins.
  BOOL ScrollTextPress(int x, int y, IPlayerWindow* pPlayer);
  // The thumb of a scrolling text dragged to y; TRUE when the text moved.
  BOOL ScrollTextDrag(int y, IPlayerWindow* pPlayer);
  // What the live video window tells: with bTotals its media's name, length and frame
  // count, else its position; 0 without a video window that is a window.
  int GetVideoInfo(VideoInfo& info, BOOL bTotals);

  int m_nKind = 0;
  std::string m_strName;
  RECT m_rect{0, 0, 0, 0};
  std::string m_strText;
  int m_nParam1 = 0, m_nParam2 = 0, m_nParam3 = 0, m_nParam4 = 0, m_nParam5 = 0;
  std::string m_strHoverTarget;
  std::string m_strClickTarget;
  std::string m_strSecondTarget;
  int m_nSecondAction = 0;
  int m_bHidden = 0;
  int m_bHiddenInitially = 0;
  int m_nFlag1 = 0, m_nFlag2 = 0, m_nFlag3 = 0;
  int m_bDrawn = 1;
  std::array<ImageSlot, 4> m_images;
  POINT m_ptHoverOffset{0, 0};
  POINT m_ptPressedOffset{0, 0};
  COLORREF m_clr1 = 0xFFFFFF, m_clr2 = 0, m_clr3 = 0xFFFFFF;
  LOGFONT m_logFont{};
  SIZE m_sizeBase{0, 0};
  std::vector<POINT> m_ptsBase;
  std::vector<POINT> m_ptsPolygon;
  int m_nAction = 0;
  std::array<std::string, 5> m_strActionParam;
  int m_nMouseState = 0;
  int m_nHoverAction = 0;
  int m_nClickAction = 0;
  int m_nOption1 = 0, m_nOption2 = 0, m_nOption3 = 0, m_nOption4 = 0, m_nOption5 = 0, m_nOption6 = 0;
  double m_dOpacity = 0.5;
  int m_bUseMask = 0;
  COLORREF m_clr4 = 0;
  std::vector<std::string> m_members;
  double m_dFadeLevel = 0;
  double m_dSavedOpacity = 0;
  int m_bFading = 0;
  POINT m_ptDrawOffset{0, 0};
  BYTE m_bDragScroll = 1;
  BYTE m_bZoomed = 1;
  COLORREF m_clrBackground = 0xC0C0C0;
  BYTE m_bCentered = 0;
  BYTE m_bStretched = 1;
  POINT m_ptView{0, 0};
  BYTE m_bKeepAspect = 0;
  BYTE m_bScrollBars = 1;
  SIZE m_sizeCurrent{0, 0};
  BYTE m_bOpaque = 0;
  int m_nZoom = 100;
  double m_dAngle = 0;
  BYTE m_bNaturalKnown = 1;
  POINT m_ptOrigin{0, 0};
  std::string m_strTooltip;
  int m_bHasTooltip = 0;
  int m_bCopy = 0;
  int m_bClickable = 0;
  int m_nTimerId = 10;
  std::array<CScript, 6> m_scripts;
  // The picture of a metafile object, when its record carries one.
  std::unique_ptr<CMMetaFile> m_pMetafile;
  // Helpers of the kinds that have one (ObjectHelpers.h); absent until made.
  std::unique_ptr<IScrollTextBox> m_pScrollText;  // 15, made on the first drawing
  // Kind 15: set while a press that began in the text area (not the arrow column) is held.
  int m_bTextDragging = 0;
  std::unique_ptr<ITextField> m_pTextField;       // 22, made on the first drawing
  std::unique_ptr<IEffectGenerator> m_pEffect;    // 20, made on the first drawing
  std::unique_ptr<IPluginHost> m_pPlugin;         // 21
  std::unique_ptr<IGifDecoder> m_pGif;            // 16
  std::unique_ptr<IVideoWindow> m_pVideoWnd;      // 12
  std::unique_ptr<IEmbeddedAppWindow> m_pAppWnd;  // 24
  std::unique_ptr<IHostedWindow> m_pBrowser;      // 25
  std::unique_ptr<IHostedWindow> m_pFlash;        // 27
  std::unique_ptr<IListBoxWindow> m_pListBox;     // 29
  // Grid cells (kind 19), row after row, with the size they were made for; empty: none.
  std::vector<BYTE> m_gridCells;
  int m_nGridColumns = 0;
  int m_nGridRows = 0;
  // The "ScrollBar32" windows of a picture's view; owned.
  HWND m_pHScroll = nullptr;
  HWND m_pVScroll = nullptr;
  // The window the bars were last made in (the picture transforms make them again).
  IPlayerWindow* m_pBarOwner = nullptr;

 private:
  void ReadRawSlot(CArchive& ar, ImageSlot& slot);
  // Sets the origin at the natural size's centre unless one was set.
  void EnsureOrigin();
  // The view set again and the scroll bars made again (in the window they were made in,
  // or pPlayer's).
  void RestoreViewAndBars(IPlayerWindow* pPlayer);
  // Draws the displayed picture at its own size at the view position, clipped to the
  // drawing rectangle: plain, leaving out a key colour, or blended.
  enum class BlitMode { Plain, Keyed, Blended };
  void BlitDisplayed(HDC hdc, BlitMode mode);
  // Draws a slot at (x, y) at its own size, leaving out the key when bUseKey.
  static void DrawSlot(HDC hdc, const ImageSlot& slot, int x, int y, COLORREF key, BOOL bUseKey);
  // Moves a bar's thumb to show the view component (the bar counts from its minimum).
  static void SetBarPosition(HWND bar, int view);
  void OnScroll(IPlayerWindow* pPlayer, int nCode, bool bHorizontal);
  // Makes the grid cells from the parameters when there are none.
  void EnsureGridCells();
  void ApplyVersionFixups(int version);
  // Heap bytes of the object's own strings (the member names are counted as read).
  uint64_t StringBytes() const;
};
