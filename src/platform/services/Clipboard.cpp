/*
 * Keeps clipboard text in memory and gives access to the service in use. SetText and GetText both
 * begin with Take, which counts the attempt and may refuse it, so a refused call leaves the text
 * as it was.
 */
#include "platform/services/Clipboard.h"

#include <cstring>

#include "platform/services/ServiceSlot.h"

namespace platform {

namespace {

using Slot = ServiceSlot<ClipboardService, MemoryClipboard>;

}  // namespace

ClipboardService& CurrentClipboard() { return Slot::Current(); }

void SetClipboard(ClipboardService* clipboard) { Slot::Install(clipboard); }

bool MemoryClipboard::Take() {
  ++m_nAttempts;
  if (m_nBusyAttempts > 0) {
    --m_nBusyAttempts;
    return false;
  }
  return true;
}

bool MemoryClipboard::SetText(const std::string& text) {
  if (!Take()) return false;
  m_strText.assign(text.c_str(), std::strlen(text.c_str()));
  m_bHasText = true;
  return true;
}

ClipboardRead MemoryClipboard::GetText(std::string* text) {
  if (!Take()) return ClipboardRead::Failed;
  if (!m_bHasText) return ClipboardRead::NoText;
  // Cut again on reading, since m_strText is public and can be set directly.
  if (text != nullptr) text->assign(m_strText.c_str(), std::strlen(m_strText.c_str()));
  return ClipboardRead::Text;
}

}  // namespace platform
