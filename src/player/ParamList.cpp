/*
 * Splits a command line into owned copies of its parameters. Parse walks the line once, gathers a
 * token and hands it to Add, which fills the slots in order. Pointers from Get hold until the next
 * Clear, which Parse runs first.
 */
#include "player/ParamList.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void CParamList::Parse(const char* line) {
  Clear();
  if (line == nullptr) return;
  const char* p = line;
  while (IsBlank(*p)) ++p;
  std::string token;
  bool quoted = false;
  while (*p != '\0') {
    if (token.size() >= kMaxToken) {
      // The parameter is kept; nothing after it is read.
      Add(token.c_str());
      return;
    }
    const char c = *p;
    if (IsBlank(c) && !quoted) {
      Add(token.c_str());
      token.clear();
      while (IsBlank(*p)) ++p;
      continue;
    }
    if (c == '"') {
      // The pair is tested before the toggle, so a""b gives a"b, and "" alone gives one quote
      // character, not an empty parameter.
      if (p[1] == '"') {
        token += '"';
        p += 2;
      } else {
        quoted = !quoted;
        ++p;
      }
      continue;
    }
    token += c;
    ++p;
  }
  // No blank follows the last parameter, so it is added here, even when its quote was never
  // closed.
  if (!token.empty()) Add(token.c_str());
}

int CParamList::Add(const char* text) {
  if (m_nCount >= kMaxParams) return m_nCount;
  const char* src = text != nullptr ? text : "";
  const size_t n = std::strlen(src);
  auto item = std::make_unique<char[]>(n + 1);
  std::memcpy(item.get(), src, n + 1);
  m_pItems[static_cast<size_t>(m_nCount)] = std::move(item);
  return ++m_nCount;
}

void CParamList::Clear() {
  for (auto& item : m_pItems) item.reset();
  m_nCount = 0;
}

const char* CParamList::Get(int index) const {
  if (index < 0 || index >= m_nCount) return nullptr;
  return m_pItems[static_cast<size_t>(index)].get();
}
