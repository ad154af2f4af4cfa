// The root of a loaded document: the pages in document order, the master page
// (under every page) and the master layer (over every page), the embedded
// files, the window-shape mask and polygon, and which page is current.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/EmbeddedFileStore.h"
#include "document/Page.h"
#include "platform/win32/Types.h"

class CArchive;
class IPlayerWindow;

// Arguments of CPageManager::GotoPage.
enum PageMove { PAGE_FIRST = 0, PAGE_LAST = 1, PAGE_PREVIOUS = 2, PAGE_NEXT = 3 };

class CPageManager {
 public:
  static constexpr char kMasterPageName[] = "Master Page 000";
  static constexpr char kMasterLayerName[] = "Master Layer 000";
  // The sub-folder of the player's folder that holds external pictures.
  static constexpr char kImageFolder[] = "Images";

  CPageManager();
  virtual ~CPageManager();
  CPageManager(const CPageManager&) = delete;
  CPageManager& operator=(const CPageManager&) = delete;

  // Reads the page manager's record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);
  // Deletes every page of the list; no page is current afterwards.
  void DeleteAllPages();
  CPage* GetCurrentPage() const { return m_pCurrentPage; }
  // 0 first, 1 last, 2 previous, 3 next page; 1 when the current page changed. The
  // current page is stopped and its videos closed whatever the outcome; a page left
  // drops its background bitmap, and its exit script runs.
  int GotoPage(int which);
  // 1 when a page of that name ("LASTPAGE": the page shown before) became current,
  // also when it is the current page, which is left and entered again. The current
  // page is stopped and its videos closed whatever the outcome.
  int GotoPageByName(const std::string& name, BOOL bIgnoreCase);
  // Starts the current page after a change (or at start-up): the masters' windows the
  // first time, the current page, and the display objects "CBK_PageName" and
  // "CBK_Error". Any panorama window goes first.
  void ActivatePage(IPlayerWindow* pPlayer);
  // Sets up the plug-in objects of every page of the list (not those of the masters).
  void SetupPlugins();
  // Deletes every page's plug-in host (before pages or master pages go).
  void ReleasePlugins();
  // "page::object" (or an object of the current page); null when none.
  CPageObject* FindObject(const std::string& name);
  // The page named by the part before "::"; null when none.
  CPage* FindPage(const std::string& name);

  // Draws the current page with its background, under it the master page's objects
  // and over it the master layer's (both with bDrawMasters). hdcClip and nOutline go to
  // the objects' drawing; bNoBackground leaves the background out.
  void Draw(HDC hdc, HDC hdcClip, int nOutline, BOOL bDrawMasters, BOOL bNoBackground);
  // The press and the move go to the master layer, the current page and the master
  // page in turn; the first object that takes it is returned.
  CPageObject* OnLButtonDown(IPlayerWindow* pPlayer, int x, int y);
  CPageObject* OnMouseMove(IPlayerWindow* pPlayer, int nFlags, int x, int y, BOOL bAllowScripts);
  // Clears the hover, press and capture state of the current page and the masters.
  void ResetHoverState();
  // A scroll bar's message goes to the master layer, the current page and the master
  // page, whose picture owning the bar takes it.
  void OnHScroll(IPlayerWindow* pPlayer, HWND hBar, int nCode);
  void OnVScroll(IPlayerWindow* pPlayer, HWND hBar, int nCode);

  // The player window that runs scripts; not owned. While null no script runs.
  void SetPlayer(IPlayerWindow* player) { m_pPlayer = player; }

  // The one panorama window, made by the first panorama object of a started page and
  // deleted when the next page starts; null when none.
  std::unique_ptr<IPanoramaWindow> m_pPanorama;
  int m_nPageCount = 0;
  std::string m_strPlayerDir;
  std::string m_strPlayerDrive;
  std::string m_strImageFolder = kImageFolder;
  std::vector<BYTE> m_pShapeMask;  // one byte a pixel, rows top-down; empty: none
  int m_nShapeMaskWidth = 0;
  int m_nShapeMaskHeight = 0;
  int m_nShapeTolerance = 5;
  BYTE m_bMasterWindowsCreated = 0;
  std::vector<std::unique_ptr<CPage>> m_pPages;
  CPage* m_pCurrentPage = nullptr;
  std::string m_strLastPage;
  std::unique_ptr<CPage> m_pMasterPage;
  std::unique_ptr<CPage> m_pMasterLayer;
  CEmbeddedFileStore m_embeddedFiles;
  std::vector<POINT> m_shapePolygon;
  int m_nPageWidth = 0;
  int m_nPageHeight = 0;
  IPlayerWindow* m_pPlayer = nullptr;

 private:
  void NewMasterPages();
  void NameMasterPages();
  // What every page change does first, whatever its outcome.
  void StopCurrentPage();
  // The current page's background bitmap goes when target is another page; the
  // current page becomes m_strLastPage.
  void LeaveFor(const CPage* target);
  // Runs the current page's exit script and makes target (a page of the list) current.
  // False when the script has taken target away.
  bool EnterPage(CPage* target);
  // Splits at the first "::"; false when there is no page part to use.
  bool SplitName(const std::string& name, std::string& page, std::string& object) const;
};
