/*
 * Keeps an editable list of system menu commands for each window that has asked for one.
 * GetSystemMenu makes the entry on first request and gives out its handle, by which the other menu
 * calls find it again. A change to the list is reported to the backend, while SystemMenuCommands
 * reads it by window. Entries stay until ReleaseSystemMenu drops them.
 */
#include "platform/win32/Menu.h"

#include <algorithm>
#include <map>

#include "platform/win32/Backend.h"
#include "platform/win32/Window.h"

namespace {

struct SystemMenu {
  HWND hwnd;
  std::vector<UINT> items;  // command ids in order; 0 is the separator
};

const std::vector<UINT>& FullMenu() {
  static const std::vector<UINT> full = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
  return full;
}

// Menus by handle; a window's system menu keeps its handle for the window's life.
std::map<uintptr_t, SystemMenu>& Menus() {
  static std::map<uintptr_t, SystemMenu> menus;
  return menus;
}

constexpr uintptr_t kHandleBase = 0x7D000000;
constexpr uintptr_t kHandleStep = 0x10;

SystemMenu* MenuOf(HMENU hMenu) {
  auto it = Menus().find(reinterpret_cast<uintptr_t>(hMenu));
  return it == Menus().end() ? nullptr : &it->second;
}

SystemMenu* MenuOfWindow(HWND hWnd) {
  for (auto& [key, menu] : Menus()) {
    if (menu.hwnd == hWnd) return &menu;
  }
  return nullptr;
}

}  // namespace

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
  if (!IsWindow(hWnd)) return nullptr;
  SystemMenu* menu = MenuOfWindow(hWnd);
  // Reverting refills the list in place, so a handle already given out stays valid, and returns
  // null either way.
  if (bRevert) {
    if (menu != nullptr && menu->items != FullMenu()) {
      menu->items = FullMenu();
      platform::CurrentBackend().WindowMenuChanged(hWnd);
    }
    return nullptr;
  }
  if (menu == nullptr) {
    // The counter only goes up, so a released handle is not handed to a later window; the first is
    // 0x7D000010.
    static uintptr_t next = 1;
    uintptr_t key = kHandleBase + kHandleStep * next++;
    Menus().emplace(key, SystemMenu{hWnd, FullMenu()});
    return reinterpret_cast<HMENU>(key);
  }
  for (auto& [key, m] : Menus()) {
    if (&m == menu) return reinterpret_cast<HMENU>(key);
  }
  return nullptr;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  SystemMenu* menu = MenuOf(hMenu);
  if (menu == nullptr) return FALSE;
  auto& items = menu->items;
  // Positions count the separator: in the full menu it is 5 and SC_CLOSE is 6. Erasing moves later
  // items down by one.
  if (uFlags & MF_BYPOSITION) {
    if (uPosition >= items.size()) return FALSE;
    items.erase(items.begin() + uPosition);
  } else {
    auto it = std::find(items.begin(), items.end(), uPosition);
    if (it == items.end()) return FALSE;
    items.erase(it);
  }
  platform::CurrentBackend().WindowMenuChanged(menu->hwnd);
  return TRUE;
}

int GetMenuItemCount(HMENU hMenu) {
  SystemMenu* menu = MenuOf(hMenu);
  return menu == nullptr ? -1 : static_cast<int>(menu->items.size());
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  SystemMenu* menu = MenuOf(hMenu);
  // 0 is a real answer, the separator, so failure gives the largest UINT instead.
  if (menu == nullptr || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size()) return static_cast<UINT>(-1);
  return menu->items[static_cast<size_t>(nPos)];
}

namespace platform {

std::vector<UINT> SystemMenuCommands(HWND hWnd) {
  SystemMenu* menu = MenuOfWindow(hWnd);
  std::vector<UINT> commands;
  // A window without an entry has an untouched menu, so the full list stands in.
  for (UINT id : menu != nullptr ? menu->items : FullMenu()) {
    if (id != 0) commands.push_back(id);
  }
  return commands;
}

void ReleaseSystemMenu(HWND hWnd) {
  std::erase_if(Menus(), [hWnd](const auto& entry) { return entry.second.hwnd == hWnd; });
}

}  // namespace platform
