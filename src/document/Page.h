// One page of the presentation (also the master page and the master layer):
// name, background, transition settings, objects in drawing order and the
// page-enter and page-exit scripts.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/PageObject.h"
#include "platform/win32/Types.h"
#include "script/Script.h"

class CArchive;

// Indexes of CPage::m_scripts.
enum PageScriptSlot { PAGE_SCRIPT_ENTER = 0, PAGE_SCRIPT_EXIT = 1 };

class CPage {
 public:
  CPage();
  virtual ~CPage() = default;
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
  // bIgnoreCase); null when none.
  CPageObject* FindObject(const std::string& name, BOOL bIgnoreCase) const;
  void DeleteObjects() { m_objects.clear(); }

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
};

// Splits a module path in the Windows view into its folder (up to the last
// backslash) and its drive (up to the first backslash).
void SplitPlayerPath(const std::string& modulePath, std::string& folder, std::string& drive);
