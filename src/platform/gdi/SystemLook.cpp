// The classic system colours and metrics.
#include <array>
#include <mutex>

#include "platform/gdi/Brush.h"
#include "platform/gdi/VirtualScreen.h"
#include "platform/win32/Gdi.h"

namespace {

// Valid indices are 0 to 28. A colour's index is its position in the table, so the order of the
// entries must not change.
constexpr int kColorCount = 29;

// The classic scheme: grey 3-D objects, navy captions and selections, teal desktop.
constexpr std::array<COLORREF, kColorCount> kClassicColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(192, 192, 192),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(192, 192, 192),  // 25: no name
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181),  // COLOR_GRADIENTINACTIVECAPTION
};

}  // namespace

DWORD GetSysColor(int index) {
  // Zero is also black, so a caller cannot tell a bad index from a black entry.
  if (index < 0 || index >= kColorCount) return 0;
  return kClassicColors[static_cast<size_t>(index)];
}

// Returns one shared brush per colour. All of them are made together on the first call with a
// valid index, and later calls hand out the same handles.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kColorCount) return nullptr;
  static std::once_flag once;
  static std::array<HBRUSH, kColorCount> brushes{};
  // Threads that arrive during the first call wait here until the whole array is filled, so the
  // read below needs no lock.
  std::call_once(once, [] {
    for (int i = 0; i < kColorCount; ++i)
      brushes[static_cast<size_t>(i)] = reinterpret_cast<HBRUSH>(platform::gdi::ObjectTable::AddPermanent(
          std::make_unique<platform::gdi::Brush>(BS_SOLID, kClassicColors[static_cast<size_t>(i)])));
  });
  return brushes[static_cast<size_t>(index)];
}

// Screen sizes come from the virtual screen and the rest are fixed pixel counts. Cases are grouped
// by equal value, not by meaning, so changing one metric may require splitting its group.
int GetSystemMetrics(int index) {
  using platform::gdi::VirtualScreen;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return VirtualScreen::Width();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return VirtualScreen::Height();
    // The amount taken off equals the SM_CYCAPTION value below, leaving the height under a
    // caption: 600 rows give 581. The two numbers should change together.
    case SM_CYFULLSCREEN: return VirtualScreen::Height() - 19;
    // A maximized window is larger than the screen because its frame hangs over the edges. The 8
    // is twice the SM_CXFRAME value of 4, so a width of 800 gives 808.
    case SM_CXMAXIMIZED: return VirtualScreen::Width() + 8;
    case SM_CYMAXIMIZED: return VirtualScreen::Height() + 8;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYCAPTION:
    case SM_CYMENU: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    // Here 1 is a flag, and for SM_CMONITORS it is a count; neither is a size like the border
    // metrics above.
    case SM_MOUSEPRESENT:
    case SM_CMONITORS: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CYSMCAPTION: return 15;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    // An index not listed yields 0, which callers cannot distinguish from a metric whose value is
    // zero.
    default: return 0;
  }
}
