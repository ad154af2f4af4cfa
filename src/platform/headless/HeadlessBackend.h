// The backend without a display: windows live only in memory, the clock is virtual
// (tests move it on) or the real monotonic clock, and message boxes are answered from a
// queue that tests fill, with a record of every box shown. Tests use it through the
// functions of platform/headless/Headless.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/win32/Backend.h"

namespace platform::headless {

class HeadlessBackend : public Backend {
 public:
  static HeadlessBackend& Instance();

  DWORD Now() override;
  bool WaitForEvents(std::optional<DWORD> deadline) override;
  void Wake() override;
  void Sleep(DWORD ms) override;
  int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                     UINT type) override;

  std::optional<std::string> ShowFileDialog(HWND owner, const FileDialogRequest& request) override;
  std::optional<std::string> ShowFolderDialog(HWND owner, const FolderDialogRequest& request) override;
  std::optional<COLORREF> ShowColorDialog(HWND owner, COLORREF initial) override;

  void AdvanceClock(DWORD ms);
  void SetRealClock(bool real);
  bool IsRealClock() const { return m_bRealClock; }
  void SetIdleHandler(IdleHandler handler) { m_idleHandler = std::move(handler); }

  void ExpectMessageBox(int answer, std::optional<std::string> text);
  const std::vector<MessageBoxRecord>& ShownMessageBoxes() const { return m_shownBoxes; }
  size_t PendingMessageBoxAnswers() const { return m_expectedBoxes.size(); }
  std::vector<std::string> TakeUnusedMessageBoxAnswers();

  // The common dialogs' answers (HeadlessDialogs.cpp).
  struct DialogAnswer {
    bool fileOrFolder;  // else a colour
    bool folder;
    std::optional<std::string> path;
    std::optional<COLORREF> color;
  };
  void ExpectDialog(DialogAnswer answer) { m_expectedDialogs.push_back(std::move(answer)); }
  const std::vector<DialogRecord>& ShownDialogs() const { return m_shownDialogs; }
  size_t PendingDialogAnswers() const { return m_expectedDialogs.size(); }

  void SetWriteBoxesToStderr(bool on) { m_bBoxesToStderr = on; }

  void SetFailureHandler(FailureHandler handler) { m_failureHandler = std::move(handler); }
  void ReportFailure(const std::string& text);

  // Back to the state of a fresh start: clock at kClockStart (virtual), no boxes queued
  // or recorded, no idle handler. The failure handler stays.
  void Reset();

 private:
  HeadlessBackend() = default;
  DWORD RealNow() const;

  struct ExpectedBox {
    int answer;
    std::optional<std::string> text;
  };

  std::atomic<DWORD> m_dwVirtualNow{kClockStart};
  std::atomic<bool> m_bRealClock{false};
  DWORD m_dwRealBase = 0;  // real clock reading that corresponds to kClockStart
  std::mutex m_wakeMutex;
  std::condition_variable m_wakeSignal;
  bool m_bWoken = false;
  IdleHandler m_idleHandler;
  std::deque<ExpectedBox> m_expectedBoxes;
  std::vector<MessageBoxRecord> m_shownBoxes;
  // The answer queued for a dialog of this record's kind, taken from the queue; nothing
  // (and a failure unless boxes go to stderr) when the next answer is for another kind.
  std::optional<DialogAnswer> TakeDialogAnswer(DialogRecord& record, bool folder, bool color);
  std::deque<DialogAnswer> m_expectedDialogs;
  std::vector<DialogRecord> m_shownDialogs;
  bool m_bBoxesToStderr = false;
  FailureHandler m_failureHandler;
};

}  // namespace platform::headless
