// One page of the presentation (also the master page and the master layer):
// name, background, transition settings, objects in drawing order and the
// page-enter and page-exit scripts.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/ObjectNameIndex.h"
#include "document/PageObject.h"
#include "platform/win32/Types.h"
#include "script/Script.h"

class CArchive;
class CPageManager;
class IPlayerWindow;

// Indexes of CPage::m_scripts.
enum PageScriptSlot { PAGE_SCRIPT_ENTER = 0, PAGE_SCRIPT_EXIT = 1 };

class CPage {
 public:
  CPage();
  virtual ~CPage();
  CPage(const CPage&) = delete;
  CPage& operator=(const CPage&) = delete;

  // Reads the page record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);
  // Reads the encoded background block; TRUE when it produced pixels.
  BOOL ReadBackgroundImage(CArchive& ar);
  // Reads the wipe-mask block of a pattern transition.
  void ReadTransitionData(CArchive& ar);
  // Replaces the wipe mask by a zeroed one of size bytes; 0 leaves none.
  BOOL AllocTransitionData(int64_t size);
  void FreeBackgroundPixels();
  // The first object whose name equals the given one (both lower-cased with
  // bIgnoreCase); null when none and for the empty name. Looked up in an index of the
  // names.
  CPageObject* FindObject(const std::string& name, BOOL bIgnoreCase) const;
  // Code that renames an object, or changes m_objects other than by reading the page
  // or DeleteObjects, calls this before the next FindObject.
  void InvalidateObjectIndex() const { m_nameIndex.Invalidate(); }
  void DeleteObjects();

  // ---- background (PageDraw.cpp)
  // Draws this page's background, or the first page's when this page borrows it.
  void PaintBackground(HDC hdc, CPage* pFirstPage);
  void DrawBackground(HDC hdc);
  // Copies the bitmap 1:1 to (x, y), realising the palette on a palette device.
  void BlitBitmap(HDC hdc, HBITMAP hBitmap, HPALETTE hPalette, int x, int y);
  // Makes the device-dependent copy of the background picture with the page palette.
  void CreateBackgroundBitmap();
  // Deletes the page's bitmap (and the spare one it left, below).
  void DeleteBackgroundBitmap();
  // The page is left: it gives its bitmap up. The bitmaps of the two pages left last are
  // kept aside and taken up again when their page is drawn next, so that going back and
  // forth between pages does not convert their pictures at every change.
  void ReleaseBackgroundBitmap();
  // The page palette: 255 entries, red 16 i, green 4 i, blue i (each modulo 256).
  void MakePalette();
  HPALETTE GetPalette() const { return m_palette; }

  // ---- objects (PageDraw.cpp)
  // Draws the objects from the bottom up; copies draw their source in their place.
  // hdcClip (or hdc when null) is the context whose clip box decides visibility.
  void DrawObjects(HDC hdc, HDC hdcClip, int nOutline, CPageManager* pManager);
  // The union of the bounds (with scroll bars) of the shown objects after position
  // `after` (every object when after is kNoPosition, the region emptied first), hot
  // keys and groups left out; the first rectangle replaces the region.
  static constexpr size_t kNoPosition = static_cast<size_t>(-1);
  static void UnionObjectRects(const CPage& page, size_t after, HRGN region);
  // What covers the object at `position`: the objects drawn after it on this page and
  // the pages drawn over this one. The region is replaced.
  void GetCoveringRegion(size_t position, CPageManager* pManager, HRGN region);
  // The object's own area less its covering region, in the object's coordinates.
  void GetVisibleRegion(size_t position, CPageManager* pManager, HRGN region);
  // Hands the object's own window its visible region with the object's left and top edge.
  void GiveVisibleRegion(size_t position, CPageManager* pManager, IHostedWindow& window);

  // ---- mouse (PageMouse.cpp)
  // The topmost shown object that takes the mouse at (x, y), or null.
  CPageObject* ObjectFromPoint(int x, int y) const;
  CPageObject* OnMouseMove(IPlayerWindow* pPlayer, int x, int y, CPageManager* pManager, BOOL bAllowScripts);
  CPageObject* OnLButtonDown(IPlayerWindow* pPlayer, int x, int y, CPageManager* pManager);
  // Releases the press; performs the run-a-program action of the object under the
  // pointer and hands the other actions back through the result code and string.
  CPageObject* OnLButtonUp(IPlayerWindow* pPlayer, int x, int y, int* pResultCode, std::string* pResult);
  // Hides the "CBK_Menu" objects that a press at (x, y) does not concern.
  void HidePopupMenus(IPlayerWindow* pPlayer, int x, int y);
  void ResetHoverState();

  // ---- visibility (PageVisibility.cpp)
  // Shows or hides an object (a group: its members); bSetStart also sets the state the
  // object has when the page starts.
  void ShowObject(IPlayerWindow* pPlayer, CPageObject* pObject, BOOL bHide, BOOL bSetStart, CPageManager* pManager);
  // Starts the object's fade-out from the given level.
  void StartFade(IPlayerWindow* pPlayer, CPageObject* pObject, double dLevel);
  // 5 for the master page, 6 for the master layer, 1 for any other page.
  UINT GetFadeTimerId() const;
  // A tick of a player window's timer that the window hands on to the pages, with the
  // handled flag they share: any fade id steps this page's fades, 200 repeats the
  // arrow of a held scrolling text; other ids do nothing.
  void OnTimer(BOOL* pHandled, IPlayerWindow* pPlayer, UINT nId);
  // Moves the object's top-left corner to (x, y), keeping its size; a group moves its
  // members by the same displacement first. bRefit fits a picture to the moved
  // rectangle instead of only placing its scroll bars.
  void MoveObject(CPageObject* pObject, int x, int y, BOOL bRefit);

  // ---- starting and stopping (PageStart.cpp)
  // Starts the page once it is current: its objects take their start state, pictures
  // their scroll bars and external files, timed kinds their timers, window kinds their
  // windows.
  void Start(IPlayerWindow* pPlayer, CPageManager* pManager);
  // Stops the page when it is left: scroll bars, effects, MCI devices, the windows of
  // window kinds and the pixels of external pictures go. Timers are left as they are.
  void Stop();
  // The scroll bars and windows of the objects, for the masters, which are never started.
  void CreateObjectWindows(IPlayerWindow* pPlayer, CPageManager* pManager);
  // Closes every video object's video.
  void CloseVideos();
  // Kills the timers of the page's GIFs and timer objects and the effect timer.
  void KillObjectTimers(IPlayerWindow* pPlayer);

  // ---- keys, timers' owners, effects and scroll bars (PageInput.cpp)
  // The first GIF or timer object whose timer is nId; null when none.
  CPageObject* FindTimerObject(UINT nId) const;
  // The first hot key for the key name: with bByName any hot key of that name, else
  // one that asks for modifiers and whose shift, ctrl and alt settings are the states given.
  CPageObject* FindHotkeyObject(const std::string& key, BOOL bShift, BOOL bCtrl, BOOL bAlt, BOOL bByName) const;
  // Steps every shown, unfrozen effect; the region becomes their rectangles. TRUE when
  // any stepped.
  BOOL StepEffects(HRGN region);
  // A key (bKeyDown) or a character for the shown input box whose field has the focus;
  // that box, or null when none has it.
  CPageObject* InputBoxKey(IPlayerWindow* pPlayer, UINT nKey, BOOL bKeyDown);
  void DeactivateInputBoxes(IPlayerWindow* pPlayer);
  // Tab: the focus moves to the next input box in list order, and after the last one
  // back to the first; the box that got it, or null.
  CPageObject* FocusNextInputBox(IPlayerWindow* pPlayer);
  // A scroll bar's message, for the picture that owns the bar.
  void OnHScroll(IPlayerWindow* pPlayer, HWND hBar, int nCode);
  void OnVScroll(IPlayerWindow* pPlayer, HWND hBar, int nCode);

  CScript& GetEnterScript() { return m_scripts[PAGE_SCRIPT_ENTER]; }
  CScript& GetExitScript() { return m_scripts[PAGE_SCRIPT_EXIT]; }

  std::string m_strTransitionPlugin;
  int m_nTransitionType = 0;
  int m_nTransitionDuration = 500;
  std::vector<BYTE> m_pWipeMask;  // empty: none
  int m_nWipeMaskWidth = 0;
  int m_nWipeMaskHeight = 0;
  int m_nWipeMaskStretch = 1;
  int m_bWipeMaskInvert = 0;
  std::string m_strName = "Page 1";
  std::array<CScript, 2> m_scripts;
  int m_bFirstPageBackground = 0;
  int m_bMasterBackground = 0;
  std::vector<BYTE> m_pBackgroundPixels;  // R, G, B per pixel, rows top-down; empty: none
  int m_nBackgroundWidth = 0;
  int m_nBackgroundHeight = 0;
  int m_nPageWidth = 0;
  int m_nPageHeight = 0;
  std::string m_strPlayerDrive;
  std::string m_strPlayerDir;
  int m_bTileBackground = 0;
  COLORREF m_crBackground = 0xFFFFFF;
  int m_bHasBackgroundPicture = 0;
  HBITMAP m_hBackgroundBitmap = nullptr;  // owned; made on the first drawing
  HPALETTE m_palette = nullptr;           // owned
  // Mouse and keyboard state; these point into m_objects and are not owned.
  CPageObject* m_pFocusInput = nullptr;
  CPageObject* m_pScrollTextPressed = nullptr;
  CPageObject* m_pHoverShown = nullptr;
  CPageObject* m_pClickShown = nullptr;
  CPageObject* m_pClickShown2 = nullptr;
  CPageObject* m_pHovered = nullptr;
  CPageObject* m_pPressed = nullptr;
  // Drawing order: the first is drawn first (bottom), the last on top.
  std::vector<std::unique_ptr<CPageObject>> m_objects;
  int m_nCursor = 0;
  int m_nGrabX = 0;
  int m_nGrabY = 0;
  int m_bButtonDown = 0;
  int m_bScrollDrag = 0;
  int m_nScrollDragOffset = 0;
  int m_nRunningFades = 0;

 private:
  BOOL ReadRawBackground(CArchive& ar);
  // Both sides of the background picture positive and every pixel of them present.
  bool BackgroundComplete() const;
  // Clears the state fields that point at objects.
  void ForgetObjectPointers();

  mutable CObjectNameIndex m_nameIndex;
};

// Splits a module path in the Windows view into its folder (up to the last
// backslash) and its drive (up to the first backslash).
void SplitPlayerPath(const std::string& modulePath, std::string& folder, std::string& drive);
