/*
 * Keeps the table that maps window handles to shared window records, with the message queues and
 * input state beside it. Add derives a handle from a running serial number, Find turns it back
 * into a record, and Remove drops the record together with its queued messages. These methods lock
 * m_lock themselves, and the mutex is not recursive, so they must not be called while it is held.
 */
#include "platform/win32/WindowSystem.h"

#include <algorithm>

namespace platform {

namespace {
// Handles are spaced and start high so that they never meet the small special values
// of the z-order calls (HWND_BOTTOM is 1, HWND_TOPMOST -1) or a null handle.
constexpr uintptr_t kHandleBase = 0x10000;
constexpr uintptr_t kHandleStep = 0x10;
}  // namespace

WindowSystem& WindowSystem::Instance() {
  static WindowSystem instance;
  return instance;
}

std::shared_ptr<WindowData> WindowSystem::Find(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  std::lock_guard lock(m_lock);
  auto it = m_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == m_windows.end() ? nullptr : it->second;
}

HWND WindowSystem::Add(std::shared_ptr<WindowData> window) {
  std::lock_guard lock(m_lock);
  // The first serial is 1, giving 0x10000 + 0x10 * 1 = 0x10010. Reset leaves the serial alone, so
  // old handles do not come back to life.
  uintptr_t key = kHandleBase + kHandleStep * m_nextSerial++;
  window->hwnd = reinterpret_cast<HWND>(key);
  m_windows.emplace(key, std::move(window));
  return reinterpret_cast<HWND>(key);
}

void WindowSystem::Remove(HWND hwnd) {
  std::lock_guard lock(m_lock);
  m_windows.erase(reinterpret_cast<uintptr_t>(hwnd));
  std::erase_if(m_posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(m_input, [hwnd](const InputEvent& e) { return e.msg.hwnd == hwnd; });
}

// Returns a snapshot, so the caller can walk it without the lock while windows come and go.
std::vector<std::shared_ptr<WindowData>> WindowSystem::All() {
  std::lock_guard lock(m_lock);
  std::vector<std::shared_ptr<WindowData>> all;
  all.reserve(m_windows.size());
  for (auto& [key, window] : m_windows) all.push_back(window);
  return all;
}

void WindowSystem::Reset() {
  {
    std::lock_guard lock(m_lock);
    m_windows.clear();
    m_posted.clear();
    m_input.clear();
    m_bQuit = false;
    m_nQuitCode = 0;
  }
  m_timers.clear();
  m_nextThreadTimer = 1;
  m_zOrder.clear();
  m_hActive = m_hFocus = m_hCapture = nullptr;
  m_ptCursor = {};
  m_hCursor = nullptr;
  std::fill(std::begin(m_keyState), std::end(m_keyState), BYTE{0});
  std::fill(std::begin(m_asyncKeyState), std::end(m_asyncKeyState), BYTE{0});
  m_hLastKeyWindow = nullptr;
  m_lastKey = 0;
  m_lastKeyChar = 0;
}

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT RectIntersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give crossed edges, such as left 20 and right 10; they become all
  // zeros.
  if (RectEmpty(r)) r = {};
  return r;
}

RECT RectUnion(const RECT& a, const RECT& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace platform
