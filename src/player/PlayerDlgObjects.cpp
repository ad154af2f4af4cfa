// How the player window names page objects: the resolver of object names that scripts,
// actions and system variables use, the object queries of the expressions, the path
// macros, and the display objects that show the system variables.
#include <cstdio>
#include <string>
#include <string_view>

#include "document/ObjectNameIndex.h"
#include "document/Page.h"
#include "document/PageManager.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "script/PathMacros.h"

namespace {

constexpr std::string_view kMasterLayerPrefix = "Master Layer::";
constexpr std::string_view kMasterPagePrefix = "Master Page::";
constexpr std::string_view kSystemPrefix = "CBK_";
constexpr std::string_view kPageSeparator = "::";
constexpr char kBlanks[] = " \t\r\n\v\f";

// The object named by what follows the first `prefix` in `name`, on `page`; false when
// the name does not hold the prefix.
bool FindAfterPrefix(const CPage* page, const std::string& name, std::string_view prefix, CPageObject*& found) {
  if (page == nullptr) return false;
  const size_t pos = name.find(prefix);
  if (pos == std::string::npos) return false;
  found = page->FindObject(name.substr(pos + prefix.size()), FALSE);
  return true;
}

// The text of the string variable that `name` names, blanks around it ignored; false
// when it names none. A name that only begins with "$" names no variable.
bool IndirectText(const CEvaluator& evaluator, const std::string& name, std::string& text) {
  const size_t first = name.find_first_not_of(kBlanks);
  if (first == std::string::npos) return false;
  const size_t last = name.find_last_not_of(kBlanks);
  const std::string_view trimmed(name.data() + first, last - first + 1);
  if (trimmed.find('$', 1) == std::string_view::npos) return false;
  return evaluator.GetStringVar(std::string(trimmed), text);
}

// No "[", "]", "$" or ":": nothing to resolve, and neither a master prefix nor a page.
// `system` tells whether the name holds "CBK_".
bool IsPlainName(const std::string& name, bool& system) {
  system = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '[' || c == ']' || c == '$' || c == ':') return false;
    if (c == kSystemPrefix[0] && !system) system = name.compare(i, kSystemPrefix.size(), kSystemPrefix) == 0;
  }
  return true;
}

// A CBK_ name is looked for on the master layer, the master page and the current page.
CPageObject* FindSystemObject(const CPageManager& pages, const std::string& n) {
  for (const CPage* page : {pages.m_pMasterLayer.get(), pages.m_pMasterPage.get(), pages.GetCurrentPage()})
    if (CPageObject* found = page != nullptr ? page->FindObject(n, FALSE) : nullptr) return found;
  return nullptr;
}

// A plain name: a CBK_ name, or one on the current page.
CPageObject* FindPlain(const CPageManager& pages, const std::string& n, bool system) {
  if (system) return FindSystemObject(pages, n);
  const CPage* current = pages.GetCurrentPage();
  return current != nullptr ? current->FindObject(n, FALSE) : nullptr;
}

// The object of a resolved name, by the first of its forms that applies.
CPageObject* FindByForm(const CPageManager& pages, const std::string& n) {
  CPageObject* found = nullptr;
  if (FindAfterPrefix(pages.m_pMasterLayer.get(), n, kMasterLayerPrefix, found)) return found;
  if (FindAfterPrefix(pages.m_pMasterPage.get(), n, kMasterPagePrefix, found)) return found;
  const bool system = n.find(kSystemPrefix) != std::string::npos;
  const size_t sep = n.find(kPageSeparator);
  if (system || sep == std::string::npos || sep == 0) return FindPlain(pages, n, system);
  // The first page so named decides; the master page and layer are not in the list.
  const std::string_view pagePart(n.data(), sep);
  for (const auto& page : pages.m_pPages)
    if (CObjectNameIndex::EqualNoCase(page->m_strName, pagePart))
      return page->FindObject(n.substr(sep + kPageSeparator.size()), TRUE);
  return nullptr;
}

}  // namespace

CPageObject* CPlayerDlg::FindObject(const std::string& name, BOOL bResolveIndex) {
  // Most names are plain: no index, no variable, no page. Without an index to resolve,
  // such a name stands for the empty text before its (missing) "[".
  bool system = false;
  if (IsPlainName(name, system)) return bResolveIndex ? FindPlain(m_pageManager, name, system) : nullptr;

  const size_t open = name.find('[');
  const size_t lastClose = name.rfind(']');
  // A name with two "]" or more (a grid's cell, say) is resolved whatever was asked.
  if (!bResolveIndex && lastClose != std::string::npos && name.find(']') != lastClose) bResolveIndex = TRUE;

  std::string resolved;
  const std::string* pName = &name;
  if (bResolveIndex) {
    if (open != std::string::npos && lastClose != std::string::npos) {
      // The index is a numeric variable's name or a number; a "]" standing before the
      // "[" leaves an empty index, which counts as 0.
      const std::string index = lastClose > open ? name.substr(open + 1, lastClose - open - 1) : std::string();
      double value = 0.0;
      if (!m_evaluator.GetNumericVar(index, value)) value = platform::CrtAtof(index.c_str());
      char number[16];
      std::snprintf(number, sizeof number, "%d", platform::SaturateToInt(value));
      resolved = name.substr(0, open) + number;
      pName = &resolved;
    }
    std::string text;
    if (IndirectText(m_evaluator, *pName, text)) {
      resolved = std::move(text);
      pName = &resolved;
    }
  } else {
    resolved = open == std::string::npos ? std::string() : name.substr(0, open);
    pName = &resolved;
  }
  return FindByForm(m_pageManager, *pName);
}

std::string CPlayerDlg::ResolveIndirectName(const std::string& name) {
  std::string text;
  return IndirectText(m_evaluator, name, text) ? text : name;
}

RECT CPlayerDlg::GetObjectRect(const std::string& name) {
  const CPageObject* object = FindObject(name, TRUE);
  return object != nullptr ? object->m_rect : RECT{0, 0, 0, 0};
}

int CPlayerDlg::GetObjectVisibility(const std::string& name) {
  const CPageObject* object = FindObject(name, TRUE);
  if (object == nullptr) return -1;
  return object->m_bHidden ? 0 : 1;
}

SIZE CPlayerDlg::GetObjectExtent(const std::string& name) {
  CPageObject* object = FindObject(name, TRUE);
  return object != nullptr ? object->MeasureExtent() : SIZE{0, 0};
}

std::string CPlayerDlg::ExpandPathMacros(const std::string& path) { return ::ExpandPathMacros(path); }

CPageObject* CPlayerDlg::UpdateDisplayObject(const std::string& name, const std::string& text) {
  CPageObject* object = FindObject(name, TRUE);
  if (object != nullptr) SetDisplayText(*object, text);
  return object;
}

void CPlayerDlg::SetDisplayText(CPageObject& object, const std::string& text) {
  object.m_strText = text;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &object.m_rect, TRUE);
  // An auto-sized text grows or shrinks with its text.
  if (object.MeasureText() && m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &object.m_rect, TRUE);
}
