// What tests (and a display-less run) use to drive the headless backend: the virtual
// clock, the queue of message-box answers with the record of boxes shown, and the hook
// that hears about faults a test should fail on. Tests normally get all of this through
// tests/support/HeadlessTest.h, which resets it before every test.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/CommonDialogs.h"
#include "platform/win32/Types.h"

namespace platform::headless {

// GetTickCount's value after Reset: not 0, since code may treat a zero tick as unset.
inline constexpr DWORD kClockStart = 100000;

// Moves the virtual clock on; timers that fall due fire when the loop next runs.
void AdvanceClock(DWORD ms);
// Runs the clock on the real monotonic clock instead (a display-less run of the
// program); loops then really wait for their timers.
void UseRealClock(bool real);

// Called by a message loop of the virtual clock that has nothing to do. It may post
// messages, move the clock or end the loop, and returns true then; when it returns false
// (or there is none) the clock moves on to the next timer that the loop waits for. With
// no timer either, the loop is stuck: that is reported as a failure and the loop gets
// WM_QUIT, so that it ends instead of hanging.
using IdleHandler = std::function<bool()>;
void SetIdleHandler(IdleHandler handler);

struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  int answer;
};

// Queues the answer to the next message box. With `text`, that box must show exactly
// this text. A box with no queued answer is a failure (reported with its text) and gets
// the answer of closing it: IDOK, IDCANCEL, IDNO for Yes/No, IDABORT for
// Abort/Retry/Ignore. An answer the box has no button for is a failure too.
void ExpectMessageBox(int answer);
void ExpectMessageBox(int answer, const std::string& text);
// Every box shown since the last Reset, answered or not, in order.
const std::vector<MessageBoxRecord>& ShownMessageBoxes();
size_t PendingMessageBoxAnswers();
// Removes the queued answers that no box used and describes each.
std::vector<std::string> TakeUnusedMessageBoxAnswers();

// A run of the program without a display: every message box writes one line on standard
// error before it is answered ("message box: " + caption + ": " + text, in UTF-8, each
// line break written as the two characters "\n") and, unless an answer is queued for it,
// gets the answer of closing it without that being a fault. Off after Reset.
void WriteMessageBoxesToStderr(bool on);
// The line such a box writes, without its line end.
std::string MessageBoxLine(const std::string& text, const std::string& caption);

// The common dialogs (file open and save, folder, colour), answered like message boxes
// from a queue that tests fill, each answer for one kind of dialog, with a record of
// every dialog shown. A dialog without a queued answer of its kind is a failure and is
// cancelled; in a display-less run it writes "dialog: " + kind + ": " + title on
// standard error and is cancelled without a fault. An open dialog that must have an
// existing file refuses an answer naming a missing one, as the user would be told to
// choose again: the refusal is recorded and the next queued answer is taken.
enum class DialogKind { Open, Save, Folder, Color };
struct DialogRecord {
  DialogKind kind = DialogKind::Open;
  HWND owner = nullptr;
  std::string title;
  std::vector<FileFilter> filters;  // file dialogs
  std::string initialName;          // file dialogs
  std::string defaultExtension;     // file dialogs
  bool mustExist = false;           // file dialogs
  std::string root;                 // folder dialog
  COLORREF initialColor = 0;        // colour dialog
  bool cancelled = true;
  std::string path;                 // the answer of a file or folder dialog
  COLORREF color = 0;               // the answer of a colour dialog
  std::vector<std::string> refused; // answers an open dialog did not accept
};
// Queues the path chosen in the next file dialog (open or save) or folder dialog, or,
// with nothing, its cancel; a save dialog's answer is the name as typed.
void ExpectFileDialog(std::optional<std::string> path);
void ExpectFolderDialog(std::optional<std::string> folder);
void ExpectColorDialog(std::optional<COLORREF> color);
const std::vector<DialogRecord>& ShownDialogs();
size_t PendingDialogAnswers();

// Faults a test should fail on (unexpected box, wrong text, a loop waiting for ever).
// Without a handler they are written to stderr.
using FailureHandler = std::function<void(const std::string&)>;
void SetFailureHandler(FailureHandler handler);

// Input as a user would give it, queued like the backend's input (see
// platform::PostInputMessage): a mouse message at a point of hWnd's client area with the
// MK_ key flags; a key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN...) to the focus
// window, with the character TranslateMessage is to make of a press (0: from the key).
void MouseInput(HWND hWnd, UINT message, int x, int y, WPARAM keys = 0);
void KeyInput(UINT message, WPARAM virtualKey, char character = 0);
// Sets a key as held or not, for GetKeyState and GetAsyncKeyState, without any message.
void SetKeyState(int virtualKey, bool down);

// Back to a fresh start: every window dropped without messages, queue, timers, quit,
// capture and focus cleared, clock at kClockStart, no box queued or recorded, no idle
// handler, the default MCI service's devices closed and its record cleared. The failure
// handler stays.
void Reset();

}  // namespace platform::headless
