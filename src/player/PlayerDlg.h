// The player window: the presentation's dialog. It holds the document settings that
// the document header sets and reads documents (from disk, or from the memory image
// that a stand-alone presentation carries), and the start-up state: the command line,
// the stand-alone trailer and the hand-off from later starts. It opens its window in
// the style, size, place, shape and display mode the document asks for, renders the
// presentation and closes it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentHost.h"
#include "document/PageManager.h"
#include "platform/framework/Dialog.h"
#include "platform/services/Speech.h"
#include "platform/win32/Types.h"
#include "player/Bubble.h"
#include "player/ParamList.h"
#include "player/ProcessorInfo.h"
#include "player/WindowPosRecord.h"
#include "player/executor/EvaluatorHost.h"
#include "player/executor/ScriptQueue.h"
#include "player/executor/ScriptRun.h"
#include "script/Evaluator.h"

class CArchive;
class CListBoxItems;
class CImagePopup;
class CTransitionWnd;
class CBackdropDlg;

// Private messages of the player window: WM_DELETE_ATOM (wParam an atom to delete;
// the result is 0) and the one that applies a start position kept in m_pDeferredPos.
inline constexpr UINT WM_DELETE_ATOM = 0x8C9;
inline constexpr UINT WM_APPLY_WINDOW_POS = 0x914;
// Timers of the player window: the clock, the deferred document switch.
inline constexpr UINT_PTR IDT_CLOCK = 600;
inline constexpr UINT_PTR IDT_SWITCH_DOCUMENT = 999;

// Cursor handles by number: 1 to 11 and 17 the program's cursors, 12 to 16 the
// document's custom cursors; 0 holds none.
inline constexpr int kCursorTableSize = 18;
extern HCURSOR g_hCursorTable[kCursorTableSize];
// A cursor from a cursor file (still or animated, by its content) named by a Windows
// path; null when there is none to read (PlayerDlgCursors.cpp).
HCURSOR LoadCursorFile(const std::string& winPath);

// Ends the wait a script is in; set by page changes, document loads and stop requests.
extern BOOL g_bInterruptWait;

class CPlayerDlg : public CDialog, public IPlayerWindow {
 public:
  // The dialog template of the player window.
  static constexpr UINT IDD = 20012;

  CPlayerDlg();
  ~CPlayerDlg() override;
  CPlayerDlg(const CPlayerDlg&) = delete;
  CPlayerDlg& operator=(const CPlayerDlg&) = delete;

  // Reads a whole document (header, page manager, settings) when the archive is
  // loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);
  // Reads the document named by a Windows path; TRUE when it was read and its
  // header was valid.
  BOOL OpenDocumentFile(const std::string& path);
  // Reads the backdrop picture block into m_pBackdropPixels; TRUE when a picture was read.
  BOOL ReadDocumentImage(CArchive& ar);

  // Closing the presentation: the Exit command and a version-0 document (OnOK),
  // Escape, closing the window and a failed document outside start-up (OnCancel).
  // OnCancel keeps the presentation open when the master layer has a CBK_EXIT object:
  // that object is shown and its main script runs instead.
  void OnOK() override;
  void OnCancel() override;

  // Sets the window up for the document: display mode, style, size, z-order,
  // position, title, shape, start page, process priority, task-switch lock, the
  // command line for the scripts, desktop mode and the clock timer.
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Paints the presentation into the target's clip box, through one off-screen
  // bitmap of the clip box's size.
  void RenderPresentation(HDC hdcTarget);
  // Shapes the window after the page manager's mask or polygon.
  void ApplyWindowShape();

  // Reads the trailer of the player's own executable, takes the presentation's named
  // mutex and, unless this start is to hand over to a running player, reads the
  // document named by docPath or, when it is missing or no document, the embedded one.
  // TRUE when a document was read.
  BOOL OpenStandalone(const std::string& docPath);
  // The parameters as the script variables "CmdLineParam$[0]" (the count) and
  // "CmdLineParam$[1]" on, then the main script of the object CBK_CMDLINE.
  void PublishCommandLine();
  // The window's handling of the hand-off: the activation message (lParam the atom of
  // the handed-over command line) and WM_DELETE_ATOM. TRUE when the message was one of
  // them, with its result.
  BOOL HandleHandOffMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // After the document switch that a hand-off asked for: the handed-over parameters
  // are published again, now on the new document, and the atom is deleted.
  void ContinueHandOff();
  // The path at which the switch timer opens m_strPendingDoc.
  std::string PendingDocumentPath() const;

  // Starts a program for an object's release action or a command (RunProgram.cpp): mode 1
  // to 4, or 5 for a document in a new player; the exit code when mode 1 waited, else 0.
  int RunProgram(const std::string& program, const std::string& parameters, int mode) override;

  // The document root.
  CPageManager m_pageManager;

  // Window and backdrop settings.
  BOOL m_bDragByBackground;
  int m_nBackdropPictureMode;
  BOOL m_bBackdrop;
  COLORREF m_crBackdrop;
  int m_nBackdropPictureWidth;
  int m_nBackdropPictureHeight;
  int m_nZOrderMode;
  BOOL m_bDesktopMode;
  BOOL m_bTaskbarNotTopmost;
  BOOL m_bLockTaskSwitch;
  // The backdrop picture of the last document read (24-bit, top-down rows of
  // m_nBackdropPictureWidth x m_nBackdropPictureHeight pixels), or none.
  std::unique_ptr<BYTE[]> m_pBackdropPixels;

  std::string m_strTitle;
  BOOL m_bCaption;
  BOOL m_bFrame;
  BOOL m_bShapedWindow;

  // Page size and the remaining display settings.
  int m_nPageWidth;
  int m_nPageHeight;
  int m_nPaletteFallbackMode;
  std::string m_strPaletteFallbackDoc;
  std::string m_strPaletteFallbackPage;
  BOOL m_bRememberPosition;
  std::string m_strProfileSection;
  BOOL m_bNoPalette;
  BOOL m_bNoBackgroundFill;
  BOOL m_bChangeDisplayMode;
  BOOL m_bForceDisplayMode;
  int m_nDisplayMode;
  int m_nPriority;
  BOOL m_bMinimizeBox;
  BOOL m_bSilentFlashInstall;
  // Read from the header and kept; nothing uses it.
  int m_nKeptSetting;

  // Start-up state: messages about a missing or foreign document are suppressed
  // while m_bQuietOpen is set; a failed document closes nothing while m_bStarting is.
  BYTE m_bStarting;
  BYTE m_bQuietOpen;

  // From the stand-alone trailer: one instance only, and the mutex name (at most 38
  // characters).
  BYTE m_bOneInstance;
  char m_szMutexName[39];
  // From the command line: the document named first, and what a self-launch
  // argument asked for (run beside a running player; the page to start on).
  std::string m_strDocPath;
  BYTE m_bNewWindow;
  std::string m_strStartPage;
  CParamList m_params;
  // The document (and page) the switch timer is to open. The name is kept as it was
  // given; a relative one is taken from m_strPendingDocFolder (the working folder of
  // the start that handed it over, in the Windows view) when that is set, else from
  // the current folder.
  std::string m_strPendingDoc;
  std::string m_strPendingPage;
  std::string m_strPendingDocFolder;
  // Set while a script runs; the document switch waits for it to clear.
  BOOL m_bScriptRunning;

  // The expression evaluator and the variables of the scripts.
  CEvaluator m_evaluator;
  // The processor's name and clock, for proctype and procfreq.
  CProcessorInfo m_processorInfo;
  // Set when the last document read had no valid header or was damaged.
  BOOL m_bLoadFailed;

  // Window state: the screen size measured at start (the mode's size after a
  // display-mode switch), whether the display mode was switched, the icon.
  int m_nScreenWidth = 0;
  int m_nScreenHeight = 0;
  BOOL m_bDisplayModeChanged = FALSE;
  HICON m_hIcon = nullptr;
  // The window shape while it is built.
  HRGN m_rgnWindow = nullptr;
  // The start position waiting for WM_APPLY_WINDOW_POS.
  std::unique_ptr<WindowPosRecord> m_pDeferredPos;

  // ---- object names, path macros and display objects (PlayerDlgObjects.cpp)
  // The one resolver of object names. With bResolveIndex, the text between the first
  // "[" and the last "]" is a numeric variable's name or a number, and the name becomes
  // what stands before the "[" followed by that whole number (Ball[i] with i = 3 names
  // Ball3); then a name such as item$ stands for the text of that string variable.
  // Without it (a name with two or more "]" is resolved anyway) the name is what stands
  // before its first "[", and nothing without one. The name is then looked for:
  // after "Master Layer::" on the master layer, after "Master Page::" on the master
  // page, a name holding "CBK_" on the master layer, the master page and the current
  // page, "page::object" on the first page so named in any case (the object in any
  // case too), any other name on the current page. Null when none has it.
  CPageObject* FindObject(const std::string& name, BOOL bResolveIndex) override;
  // The text of the string variable that a name such as item$ or t$[2] names (blanks
  // around the name ignored); otherwise the name as it was given.
  std::string ResolveIndirectName(const std::string& name);
  // The expressions' object queries, by a name resolved as FindObject does: the
  // rectangle (all 0 without such an object), 1 shown and 0 hidden (-1 without), the
  // size of what it shows (0, 0 without).
  RECT GetObjectRect(const std::string& name);
  int GetObjectVisibility(const std::string& name);
  SIZE GetObjectExtent(const std::string& name);
  // Path macros of a file name, as ExpandPathMacros (script/PathMacros.h) expands them.
  std::string ExpandPathMacros(const std::string& path) override;
  // A display object shows a value: the object of that name (found as FindObject does)
  // gets the text; its rectangle is repainted with the background, the text is measured
  // again and, when that moved the rectangle, the new one is repainted too. Returns the
  // object, null when there is none.
  CPageObject* UpdateDisplayObject(const std::string& name, const std::string& text) override;
  // The same for an object already found.
  void SetDisplayText(CPageObject& object, const std::string& text);

  // ---- system variables and the script queue (executor/SystemVariables.cpp, executor/ScriptQueue.cpp)
  // The video object's name, length and frame count (CBK_VName, CBK_VTotal, CBK_VTotalSec,
  // CBK_VTotalFrames), and its position (CBK_VTime, CBK_VTimeSec, CBK_VFrame), as
  // variables and in their display objects; nothing for an object without a video
  // window. With bBlank the texts become blanks while the numbers and the name stay.
  void UpdateVideoTotals(CPageObject* pObject, BOOL bBlank);
  void UpdateVideoPosition(CPageObject* pObject, BOOL bBlank);
  // The date and time variables that have a display object; the others stay as they are.
  void UpdateDateTime();
  // CBK_Error and its display object.
  void SetErrorVariable(int nCode);
  // The song list: its entries (file paths) in order, and the current one (1-based; 0
  // after a reset). File searches and list files fill it; "<List>" texts read it.
  std::vector<std::string> m_songList;
  int m_nSongIndex = 0;
  // The evaluator's owner (executor/EvaluatorHost.cpp): the built-ins that need the
  // window, the screen, the objects or the system; set by OnInitDialog.
  CPlayerEvaluatorHost m_evaluatorHost{*this};
  // ---- file, folder and font services (FileServices.cpp)
  // The file-open (mode 0), file-save (1) and folder (2 and more) dialogs: the first text
  // is the filter or the title, the second the default name and extension or the root.
  // Sets "OpenFile$", CBK_OpenFile, CBK_OpenDir, the chosen file and their display objects.
  void FileDialogCommand(const std::string& first, const std::string& second, int mode);
  // The numeric variable = 1 when the chosen file's path holds the text in any case, 0
  // when not, -1 when no file was chosen yet.
  void FileStringCommand(const std::string& text, const std::string& variable);
  // Installs a font file until RemoveInstalledFonts; TRUE when it was taken.
  BOOL InstallFontFile(const std::string& path);
  void RemoveInstalledFonts();
  // A text file's text up to its first zero byte; empty when it cannot be read or is
  // 1 MiB or more (with a warning then).
  std::string LoadTextFile(const std::string& path);
  std::string SerializeText(CArchive& ar);
  std::string ReadText(CArchive& ar, size_t length);
  // Appends every file under the folder whose extension the list holds (or all, for
  // "*" and "*.*") to the song list, depth first.
  void SearchForFiles(const std::string& folder, const std::string& extensions);
  // The song list's variables and display objects.
  void PublishSongListState();
  // ---- song lists (SongListState.cpp)
  // Replaces the song list by the entries of a list file, in the format the type names
  // (else the extension's, else TXT); publishes the state, also when the file failed.
  void LoadSongList(const std::string& path, const std::string& type);
  // Writes the entries to a list file, CR LF between them; FALSE when it cannot be made.
  BOOL SaveSongList(const std::string& path, const std::vector<std::string>& entries);
  // The font files the presentation installed, in order.
  std::vector<std::string> m_installedFonts;

  // The texts that Flash movies hand over; one runs for each WM_RUN_QUEUED_SCRIPT.
  CScriptQueue m_scriptQueue;
  void OnRunQueuedScript();

  // ---- running scripts (executor/ScriptExecutor.cpp, commands/FlowCommands.cpp)
  // Runs a script line by line; TRUE when it ran to its last line or a Break ended it,
  // FALSE when it did not start or was stopped (stop flag, Return, a For body that
  // returned FALSE, the nesting limit).
  BOOL ExecuteScript(CScript* script) override;
  // The end action of a video object: 2 hide it, 3 the next page, 5 to 8 one of its
  // scripts; other codes nothing.
  void PerformObjectAction(int nCode, CPageObject* pObject);
  // Runs an event-started script one level deeper; at MAX_SCRIPT_DEPTH it is refused
  // with a message. TRUE when it ran.
  BOOL RunEventScript(CScript* script);
  // The script last handed to ExecuteScript (never restored); a run fetches lines only
  // while it is set.
  CScript* m_pCurrentScript = nullptr;
  // Set by Break; the innermost For loop under way takes it.
  BYTE m_bBreak = 0;
  // Every running script is to stop.
  BYTE m_bStopAll = 0;
  // Depth of the scripts that events started; MAX_SCRIPT_DEPTH is refused.
  int m_nScriptDepth = 0;
  // Script runs under way now, nested ones counted; the document switch waits for 0.
  int m_nActiveScriptRuns = 0;
  // For loops under way in all runs; a Break with none ends its own run only.
  int m_nActiveForLoops = 0;

  // ---- the object, picture and text commands (commands/ObjectCommands.cpp)
  // The image pop-up of ViewImage, made on its first use and kept until the window goes.
  struct ImagePopupDeleter {
    void operator()(CImagePopup* pPopup) const;
  };
  std::unique_ptr<CImagePopup, ImagePopupDeleter> m_pImagePopup;

 private:
  // The lines of one run, from the run's position to its end.
  BOOL RunLines(CScriptRun& run);
  // The target of an executed line, then the statement or the command.
  LineResult ExecuteLine(CScriptRun& run, const CScriptLine& line);
  LineResult ExecuteFor(CScriptRun& run, const CScriptLine& line);
  void CommonPath(CScriptRun& run, const CScriptLine& line);
  // The end of a run: the redraw rectangle inflated by 1 and repainted when it has a width.
  void FinishRedraw(const CScriptRun& run);
  // Flow commands.
  LineResult CmdBreak(CScriptRun& run);
  LineResult CmdReturn(CScriptRun& run);
  LineResult CmdRunScript(CScriptRun& run);
  // The command families, each in its own file under player/commands/: a family runs
  // the ids it owns and gives nullopt for the others, which take the common path.
  std::optional<LineResult> DispatchCommand(CScriptRun& run, const CScriptLine& line);
  std::optional<LineResult> ObjectCommand(CScriptRun& run, const CScriptLine& line);   // ObjectCommands.cpp
  std::optional<LineResult> PageCommand(CScriptRun& run, const CScriptLine& line);     // PageCommands.cpp
  std::optional<LineResult> FileCommand(CScriptRun& run, const CScriptLine& line);     // FileCommands.cpp
  std::optional<LineResult> SystemCommand(CScriptRun& run, const CScriptLine& line);   // SystemCommands.cpp
  std::optional<LineResult> MediaCommand(CScriptRun& run, const CScriptLine& line);    // MediaCommands.cpp
  std::optional<LineResult> ListCommand(CScriptRun& run, const CScriptLine& line);     // ListCommands.cpp
  void ListBoxCommand(CScriptRun& run, const CScriptLine& line, CListBoxItems& items);  // ListCommands.cpp
  std::optional<LineResult> VideoCommand(CScriptRun& run, const CScriptLine& line);    // VideoCommands.cpp
  std::optional<LineResult> BrowserCommand(CScriptRun& run, const CScriptLine& line);  // BrowserCommands.cpp
  std::optional<LineResult> PluginCommand(CScriptRun& run, const CScriptLine& line);   // PluginCommands.cpp
  // Nesting of all runs, against kMaxRunNesting.
  int m_nRunNesting = 0;
  // Page, timer, message and document-switch commands (commands/PageCommands.cpp).
  void CmdPage(const CScriptLine& line);
  // PageTimer (mode PAGE_TIMER_GOTO) and ExitTimer (PAGE_TIMER_EXIT).
  void CmdPageTimer(const CScriptLine& line, int mode);
  void CmdScriptTimer(const CScriptLine& line);
  void CmdMessage(const CScriptLine& line);
  LineResult CmdRunZvd(const CScriptLine& line);
  // True when the keyboard focus is in the window of a list-box object.
  bool FocusIsOnListBox() const;
  // The waits (commands/WaitCommands.cpp).
  LineResult CmdPause(const CScriptLine& line);
  LineResult CmdRefresh(CScriptRun& run);
  LineResult CmdMoveTo(CScriptRun& run, const CScriptLine& line);
  // One pump of a wait: false (the running mark cleared) when the stop flag is set, a
  // quit came or the wait was interrupted.
  bool WaitGoesOn();
  // The variable, clipboard, window, program, printing and speech commands
  // (commands/SystemCommands.cpp).
  void CmdSaveVariable(const CScriptLine& line);
  void CmdLoadVariable(const CScriptLine& line);
  std::optional<LineResult> CmdClipboard(const CScriptLine& line);
  void CmdSysCommand(const CScriptLine& line);
  void CmdInstallTts();

 public:
  // Speech (commands/SystemCommands.cpp): whether the engine is installed, creating it
  // once (its failure disables speech for good), and handing it text.
  BOOL IsTtsEngineInstalled();
  void InitTts();
  void Speak(const std::string& text);
  BOOL m_bTtsEnabled = TRUE;
  BOOL m_bTtsComInit = FALSE;
  // Printing the page (PagePrint.cpp): the picture of the client area as the window
  // paints it now, and that picture on the printer at a percentage of the paper's width,
  // or the rectangle `crop` of it (null or empty: all of it) stretched to the same size.
  void RenderPageImage();
  void PrintPage(int percent, const RECT* crop);
  std::vector<BYTE> m_pageImage;  // width x height x 3 bytes, R, G, B, rows top down
  int m_nPageImageWidth = 0;
  int m_nPageImageHeight = 0;
  // The engine (null until InitTts makes it) and its attributes (null when it has
  // none); ReleaseTts, run by the destructor, lets go of the engine first.
  std::unique_ptr<platform::TtsEngine> m_pTtsEngine;
  std::unique_ptr<platform::TtsAttributes> m_pTtsAttributes;
  static std::string TtsEngineFilePath();
  // The engine with its attributes (into `attributes`), or null.
  static std::unique_ptr<platform::TtsEngine> CreateTtsEngine(std::unique_ptr<platform::TtsAttributes>& attributes);
  void ReleaseTts();
  // The document's cursors 1 to 5 into the cursor table's entries 12 to 16
  // (PlayerDlgCursors.cpp); an absent or unreadable one leaves its entry empty.
  void LoadCustomCursors();

 private:

 public:
  // ---- page changes, page start and links (PlayerDlgNavigation.cpp)
  // A hosted web page stored a link in theApp.m_strLink.
  static constexpr UINT WM_LINK_NAVIGATE = 0x8C5;
  // The page timer, the script timers (no prefix, A, B, C) and the deferred page-enter script.
  static constexpr UINT_PTR IDT_PAGE_TIMER = 0;
  static constexpr UINT_PTR IDT_SCRIPT_TIMER = 4;
  static constexpr UINT_PTR IDT_SCRIPT_TIMER_A = 101;
  static constexpr UINT_PTR IDT_SCRIPT_TIMER_B = 102;
  static constexpr UINT_PTR IDT_SCRIPT_TIMER_C = 103;
  static constexpr UINT_PTR IDT_PAGE_SCRIPT = 105;
  // What timer 0 does.
  enum PageTimerMode { PAGE_TIMER_NONE = 0, PAGE_TIMER_EXIT = 2, PAGE_TIMER_GOTO = 3 };

  // Changes the page: which 0 first, 1 last, 2 previous, 3 next (PageMove), -1 the page
  // named `name` in any case. Waits are interrupted, the page timer and the script
  // timers of the pages (not those of the master layer and master page) are cancelled;
  // the page is activated again whatever the outcome, and its enter script starts when
  // the page changed. With x at 0 or more, hover is looked at again at (x, y).
  void GotoPage(UINT nFlags, int x, int y, int which, const std::string& name);
  // Starts the current page (after a change, or at start): the stop request ends, the
  // page manager starts the page, and its input boxes are copied into their variables.
  void ActivatePage();
  // Runs the current page's enter script, or, when any of its lines plays a video, moves
  // an object or refreshes (which need the window on screen), has timer 105 run it after
  // nDelay ms. 1 when it was deferred.
  int StartPageScript(int nDelay);
  // The main script of the current page's object of exactly this name.
  void RunScriptByName(const std::string& name) override;
  // WM_LINK_NAVIGATE: "page:" and "script:" links; returns 1.
  LRESULT OnLinkNavigate(WPARAM wParam, LPARAM lParam);
  // "%20" becomes a blank, then blanks at both ends go; nothing else is decoded.
  static std::string DecodeLinkName(const std::string& text);
  // An input box whose field changed: its variables, then its change script.
  void UpdateInputBoxVariable(CPageObject* pObject);
  // ---- page transitions (Transition.cpp)
  // Before a page switch: the old picture and the settings of the page being left
  // (nothing while a transition runs, or for a type below 1). After it: the new page
  // drawn off screen and the animation started; the transition window, or null when
  // none started (the caller then repaints).
  void PrepareTransition();
  CWnd* StartTransition();
  BOOL IsTransitionRunning() const;
  std::unique_ptr<CTransitionWnd> m_pTransitionWnd;
  int m_nTransitionType = 0;
  int m_nTransitionDuration = 0;

  // ---- the backdrop (BackdropDlg.cpp)
  // The backdrop window, made by the first document that asks for one; later ones
  // change its colour, placement and picture.
  std::unique_ptr<CBackdropDlg> m_pBackdropDlg;
  // A document's backdrop settings (and the picture just read, when bPictureRead).
  void ApplyBackdrop(BOOL bPictureRead);
  // The player window owned by the backdrop and in front of it.
  void KeepInFrontOfBackdrop();
  // Minimises (or, with bRestore, restores) the presentation: the backdrop when there
  // is one, the player window following it; else the player window by its system command.
  void MinimizePresentation(BOOL bRestore);

  // ---- the tooltip bubble (Bubble.cpp), made at OnInitDialog and driven by the mouse
  CBubble m_wndBubble;

  // What timer 0 does, and where it goes: a page name, or "IF_IDLE", "THIS_SCRIPT",
  // "THIS_PAGE", or empty (the next page).
  int m_nPageTimerMode = PAGE_TIMER_NONE;
  std::string m_strPageTimerTarget;
  // Object names of the script timers 4, 101, 102 and 103.
  std::string m_strScriptTimer;
  std::string m_strScriptTimerA;
  std::string m_strScriptTimerB;
  std::string m_strScriptTimerC;

 private:
  // The variables of an input box from its text: the text, and the number it starts with.
  void CopyInputBoxText(const CPageObject& box, const std::string& text);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC hdc) override;
  void OnMove(int x, int y) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnContextMenu(HWND hWnd, POINT point) override;
  HCURSOR OnQueryDragIcon() override;
  // Gives the window a copy of the region unless it is empty; deletes the region.
  void ApplyShapeRegion(HRGN hRegion);

 private:
  // The window part of the constructor: template, icon and cursor table.
  void ConstructWindow();
  // The display-mode switch of OnInitDialog.
  void SwitchDisplayMode();
  // The start position of OnInitDialog.
  void PlaceWindow();
  // The shape region built from the page manager's mask or polygon, or null.
  HRGN MakeShapeRegion();
  // The steps of OnOK before the dialog ends: scripts stopped, the page stopped, the
  // position kept, the task-switch lock undone.
  void CloseSteps();
  // The activation message of a hand-off, on the running player.
  void OnHandOff(ATOM atom);
  // Reads one document from the archive; `inEnvelope` when it is the inner
  // document of an envelope, which may not hold another envelope. `fileName` is
  // the name the messages show.
  void LoadDocument(CArchive& ar, const std::string& fileName, bool inEnvelope);
  // Reads the envelope that follows a set envelope flag, and the document in it.
  void ReadEnvelope(CArchive& ar, const std::string& fileName);
  // The header fields before and after the page manager's record.
  void ReadWindowSettings(CArchive& ar);
  void ReadDisplaySettings(CArchive& ar);
  // A document that could not be read: its message (when given), m_bLoadFailed,
  // and the presentation closes unless it is starting.
  void FailLoad(const std::string& message);
  // The message for a file that is no document, honouring m_bQuietOpen.
  void FailNotADocument(const std::string& fileName);

  // ---- the mouse, the keys, the timers and the window's services to the pages
 public:
  // The pages' calls into the window (the page manager's back pointer is this window).
  // (ExecuteScript, FindObject, ExpandPathMacros, UpdateDisplayObject and RunProgram
  // are the window's own, above.)
  HWND GetWindowHandle() const override { return m_hWnd; }
  void InvalidateRect(const RECT& rect, BOOL bErase) override;
  void TakeFocus() override;
  void SetTimer(UINT id, UINT milliseconds) override;
  void KillTimer(UINT id) override;
  void SetNumericVariable(const std::string& name, double value) override;
  double GetNumericVariable(const std::string& name) override;
  void SetStringVariable(const std::string& name, const std::string& value) override;
  // The window's own forms stay in reach beside the pages' ones.
  using CWnd::InvalidateRect;
  using CWnd::KillTimer;
  using CWnd::SetTimer;

  // A press at the client point on the object the pages found there (null: none):
  // drags, capture, the grid's cell variables, the plug-in's press, the press script.
  void OnObjectPress(UINT nFlags, int x, int y, CPageObject* pObject);
  // Runs the main script of the hot-key object for the key with the modifier states now
  // held, the current page's before the master layer's; TRUE when one was found.
  BOOL KeyScript(UINT nKey, CPageObject* pObject);
  // The keyboard sink's calls: a key or character for the current page's input box
  // (bChar: a character), Tab to the next box (TRUE when one took the focus), and the
  // end of editing in every box of the page.
  void OnInputBoxKey(UINT nKey, BOOL bChar);
  BOOL FocusNextInputBox();
  void EndInputBoxEdit();
  // Dispatches every message that can be taken now, as a waiting script needs; FALSE
  // when a quit came (it is posted again) or the wait was interrupted meanwhile.
  BOOL PumpMessages();
  // Asks every running script to stop and ends the wait it is in.
  BOOL StopScripts();
  // On a palette display (256 colours or fewer): the document's fallback document
  // (mode 1) or page (mode 2) takes over.
  void ApplyPaletteFallback();

  // The press and the drags it began: the press point (for a window drag the pointer
  // on the screen), the object pressed, a picture's drag scroll from m_ptScrollOrigin,
  // the window's drag from m_ptWindowAtPress, the capture of a pressed button.
  POINT m_ptPress{0, 0};
  CPageObject* m_pPressedObject = nullptr;
  BYTE m_bScrollDrag = 0;
  POINT m_ptScrollOrigin{0, 0};
  BYTE m_bWindowDrag = 0;
  POINT m_ptWindowAtPress{0, 0};
  int m_bButtonCapture = 0;
  // The cursor the hovered object asked for (number m_nObjectCursor + 1), and the grab
  // cursor while a scrolling text's text is dragged.
  int m_bObjectCursor = 0;
  int m_nObjectCursor = 0;
  int m_bPressCursor = 0;
  // Videos now in full-screen mode; the window is not dragged while there are any.
  int m_nFullScreenVideos = 0;
  // The video whose position the video-position timer publishes, or null.
  CPageObject* m_pVideoTimeObject = nullptr;

  // ---- what video objects and their windows ask of the window (PlayerDlgVideo.cpp)
  void PublishVideoTotals(CPageObject* pObject, BOOL bBlank) override { UpdateVideoTotals(pObject, bBlank); }
  void PublishVideoPosition(CPageObject* pObject, BOOL bBlank) override { UpdateVideoPosition(pObject, bBlank); }
  void SetCurrentVideo(CPageObject* pObject) override { m_pVideoTimeObject = pObject; }
  CPageObject* GetCurrentVideo() const override { return m_pVideoTimeObject; }
  void PerformVideoAction(int nCode, CPageObject* pObject) override { PerformObjectAction(nCode, pObject); }
  void ReportMediaError(int nCode) override { SetErrorVariable(nCode); }
  double EvaluateExpression(const std::string& text) override;
  void CountFullScreenVideo(int delta) override;
  void ForgetPressedObject() override { m_pPressedObject = nullptr; }
  void UpdateNow() override;
  // "Open Video": the file-open dialog with the video filters; empty when cancelled.
  std::string ChooseVideoFile() override;
  // A web page's caught link into theApp.m_strLink (commands/BrowserCommands.cpp).
  void SetLinkText(const std::string& link) override;

 protected:
  void OnLButtonDown(UINT nFlags, POINT point) override;
  void OnLButtonUp(UINT nFlags, POINT point) override;
  void OnMouseMove(UINT nFlags, POINT point) override;
  void OnLButtonDblClk(UINT nFlags, POINT point) override;
  void OnRButtonDown(UINT nFlags, POINT point) override;
  void OnRButtonUp(UINT nFlags, POINT point) override;
  BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT message) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  // PlayerDlgInput.cpp: the keyboard sink's part: keys and characters for the edited input box.
  BOOL SinkInputBoxKey(MSG* pMsg);
  void OnKillFocus(HWND hNewWnd) override;

 private:
  // The release's action 5: the document named by the object opens in this window (at
  // once, or through the document switch while a script runs), on its start page.
  void OpenDocumentAction(const CPageObject& object, const std::string& document);
  // The end of a timer's handling: the id goes to the master layer, the current page
  // and the master page, then the default processing.
  void TimerTail(UINT id);
  // Timer handlers of OnTimer that have more than one step.
  void OnEffectTimer();
  void OnGifTimer(UINT id);
  void OnScriptTimer(UINT id);
  void OnPageTimer();
  // Timer 999: the document that RunZVD or a hand-off asked for, once no run is under way.
  void OnSwitchDocumentTimer();
  // Repaints an object's rectangle (a plug-in after its mouse event).
  void RepaintObject(const CPageObject& object);
  // A right press or release for the plug-in of the current page under the point.
  void RightButtonToPlugin(POINT point, bool bDown);
  // The grab cursor of a text drag; owned.
  HCURSOR m_hGrabCursor = nullptr;
};
