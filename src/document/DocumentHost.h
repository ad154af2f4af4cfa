// What the document model asks of the layers above it. The application object
// (the document version, its folders) and the player window (running scripts,
// finding objects, expanding path macros) implement these; tests install fakes.
#pragma once

#include <exception>
#include <string>

#include "platform/win32/Types.h"

class CScript;
class CPageObject;

// The version every reader assumes until a document header has set one.
inline constexpr int kCurrentDocVersion = 27;

// The application's side: one per process, installed with SetDocumentHost.
class IDocumentHost {
 public:
  virtual ~IDocumentHost() = default;
  // The version of the document being read (the header sets it before the
  // page manager's record is read).
  virtual int GetDocVersion() const = 0;
  // The Unix path of the player's private temporary folder (the folder the
  // application shows as "<Embedded>"); embedded files are written there.
  // Empty when there is none: nothing is then written.
  virtual std::string GetPlayerTempFolder() const = 0;
  // The running executable's path in the Windows view ("Z:\home\ana\show\player.exe").
  virtual std::string GetModuleFileName() const = 0;
};

// Installs the host (not owned); null removes it. Without a host the readers
// use version 27, no temporary folder and an empty module path.
void SetDocumentHost(IDocumentHost* host);
IDocumentHost* GetDocumentHost();

// The document version: the host's, or 27 without a host.
int GetDocVersion();

// The player window's side: the page manager's back pointer (m_pPlayer).
class IPlayerWindow {
 public:
  virtual ~IPlayerWindow() = default;
  // Runs a script to its end; TRUE when it ran to its last line or a Break ended it.
  virtual BOOL ExecuteScript(CScript* script) = 0;
  // The player's one resolver of object names (master layer, master page,
  // "page::object", index expressions when bResolveIndex); null when none.
  virtual CPageObject* FindObject(const std::string& name, BOOL bResolveIndex) = 0;
  // Expands "<SrcDir>", "<Embedded>" and the other path macros of a file name.
  virtual std::string ExpandPathMacros(const std::string& path) = 0;
  // A display object shows a system variable's value: the object of that name (found as
  // FindObject finds it, index expressions allowed) gets the text, its rectangle is
  // repainted, the text measured again and, when that moved the rectangle, the new one
  // repainted too. Returns the object, null when there is none.
  virtual CPageObject* UpdateDisplayObject(const std::string& name, const std::string& text) = 0;

  // The window's handle (the parent of the objects' own windows); null when it has none.
  virtual HWND GetWindowHandle() const = 0;
  // Marks a rectangle of the page (client coordinates) for repainting.
  virtual void InvalidateRect(const RECT& rect, BOOL bErase) = 0;
  // Gives the player window the keyboard focus.
  virtual void TakeFocus() = 0;
  // Sets (or restarts) and kills the window's timers.
  virtual void SetTimer(UINT id, UINT milliseconds) = 0;
  virtual void KillTimer(UINT id) = 0;
  // Sets a numeric script variable.
  virtual void SetNumericVariable(const std::string& name, double value) = 0;
  // A numeric script variable's value (0 when it has none).
  virtual double GetNumericVariable(const std::string& name) = 0;
  // Sets a string script variable.
  virtual void SetStringVariable(const std::string& name, const std::string& value) = 0;
  // Starts a program for an object's release action (mode 1 to 4, or 5 for a document
  // in a new player) and returns its exit code (0 unless the options ask to wait).
  virtual int RunProgram(const std::string& program, const std::string& parameters, int mode) = 0;
  // Runs the main script of the current page's object of that name (the panorama's hotspot).
  virtual void RunScriptByName(const std::string& /*name*/) {}

  // What the video objects and their windows ask of the player window. The video
  // publishes its totals and position into the CBK_V variables (blank when bBlank);
  // the current video is the one the position timer follows.
  virtual void PublishVideoTotals(CPageObject* /*object*/, BOOL /*bBlank*/) {}
  virtual void PublishVideoPosition(CPageObject* /*object*/, BOOL /*bBlank*/) {}
  virtual void SetCurrentVideo(CPageObject* /*object*/) {}
  virtual CPageObject* GetCurrentVideo() const { return nullptr; }
  // The end actions of a video object (2 hide it, 3 the next page, 5 to 8 its scripts).
  virtual void PerformVideoAction(int /*code*/, CPageObject* /*object*/) {}
  // A media error into CBK_Error.
  virtual void ReportMediaError(int /*code*/) {}
  // An expression's value, as the scripts' evaluator gives it.
  virtual double EvaluateExpression(const std::string& /*text*/) { return 0.0; }
  // Videos in full-screen mode: +1 as one goes full screen, -1 as it leaves.
  virtual void CountFullScreenVideo(int /*delta*/) {}
  // A release that is no click: the pressed object is forgotten.
  virtual void ForgetPressedObject() {}
  // Paints what is marked for repainting now.
  virtual void UpdateNow() {}
  // "Open Video": the file the user chooses (a Windows path), empty when cancelled.
  virtual std::string ChooseVideoFile() { return std::string(); }
  // A hosted web page caught a "page:" or "script:" link: the text that the link
  // message (posted next) acts on.
  virtual void SetLinkText(const std::string& /*link*/) {}
};

// Thrown by a record reader that refused a block whose bytes it could not
// step over (an oversized or unknown picture block): the reader has already
// shown its message, so the loader ends the load without another one.
class CLoadAbortedException : public std::exception {
 public:
  explicit CLoadAbortedException(std::string message) : m_strMessage(std::move(message)) {}
  const char* what() const noexcept override { return m_strMessage.c_str(); }
  // The message that was shown.
  std::string m_strMessage;
};
