/*
 * Gives tests free functions over the single HeadlessBackend, which holds the clock, the queued
 * answers and the records. Most calls just forward to it. Mouse and key input goes through
 * PostInputMessage instead, as real input does, and SetKeyState writes straight into the window
 * system's key tables.
 */
#include "platform/headless/Headless.h"

#include "platform/headless/HeadlessBackend.h"
#include "platform/services/HeadlessMci.h"
#include "platform/services/HeadlessVideoGraph.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowSystem.h"

namespace platform::headless {

using platform::DefaultMci;
using platform::WindowSystem;

namespace {
HeadlessBackend& Backend() { return HeadlessBackend::Instance(); }
}  // namespace

void AdvanceClock(DWORD ms) { Backend().AdvanceClock(ms); }
void UseRealClock(bool real) { Backend().SetRealClock(real); }
void SetIdleHandler(IdleHandler handler) { Backend().SetIdleHandler(std::move(handler)); }

// No text means that none is compared; an empty string in the overload below is still a text to
// compare.
void ExpectMessageBox(int answer) { Backend().ExpectMessageBox(answer, std::nullopt); }
void ExpectMessageBox(int answer, const std::string& text) { Backend().ExpectMessageBox(answer, text); }
const std::vector<MessageBoxRecord>& ShownMessageBoxes() { return Backend().ShownMessageBoxes(); }
size_t PendingMessageBoxAnswers() { return Backend().PendingMessageBoxAnswers(); }
std::vector<std::string> TakeUnusedMessageBoxAnswers() { return Backend().TakeUnusedMessageBoxAnswers(); }

// The first flag is true for the dialogs answered with a path, the second only for the folder
// dialog. An empty optional queues a cancel.
void ExpectFileDialog(std::optional<std::string> path) { Backend().ExpectDialog({true, false, std::move(path), {}}); }
void ExpectFolderDialog(std::optional<std::string> folder) {
  Backend().ExpectDialog({true, true, std::move(folder), {}});
}
void ExpectColorDialog(std::optional<COLORREF> color) { Backend().ExpectDialog({false, false, {}, color}); }
const std::vector<DialogRecord>& ShownDialogs() { return Backend().ShownDialogs(); }
size_t PendingDialogAnswers() { return Backend().PendingDialogAnswers(); }

void WriteMessageBoxesToStderr(bool on) { Backend().SetWriteBoxesToStderr(on); }

void SetFailureHandler(FailureHandler handler) { Backend().SetFailureHandler(std::move(handler)); }

void MouseInput(HWND hWnd, UINT message, int x, int y, WPARAM keys) {
  platform::PostInputMessage(hWnd, message, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void KeyInput(UINT message, WPARAM virtualKey, char character) {
  // Repeat count 1; a release also has the previous-state and transition bits.
  bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
  LPARAM lParam = release ? static_cast<LPARAM>(0xC0000001u) : 1;
  platform::PostInputMessage(nullptr, message, virtualKey, lParam, character);
}

void SetKeyState(int virtualKey, bool down) {
  auto& sys = WindowSystem::Instance();
  for (BYTE* state : {sys.m_keyState, sys.m_asyncKeyState}) {
    BYTE& b = state[virtualKey & 0xFF];
    // The low bit is the toggle state and flips only when the key goes from up to down. From 0x00,
    // down gives 0x81, down again leaves 0x81, up gives 0x01 and the next down 0x80.
    if (down && !(b & 0x80)) b ^= 0x01;
    b = down ? static_cast<BYTE>(b | 0x80) : static_cast<BYTE>(b & ~0x80);
  }
}

// State lives in four places, and each is cleared by its own call; a new service that keeps state
// needs its reset added here.
void Reset() {
  DefaultMci().Reset();
  platform::DefaultVideoGraphs().Reset();
  WindowSystem::Instance().Reset();
  Backend().Reset();
}

}  // namespace platform::headless
