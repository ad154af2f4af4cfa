#include "document/ObjectNameIndex.h"

#include "document/PageObject.h"

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

size_t CObjectNameIndex::NoCaseHash::operator()(std::string_view s) const {
  // FNV-1a over the lower-cased bytes.
  uint64_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(AsciiLower(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

bool CObjectNameIndex::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

void CObjectNameIndex::Build(const ObjectList& objects) {
  m_exact.clear();
  m_noCase.clear();
  m_exact.reserve(objects.size());
  m_noCase.reserve(objects.size());
  // emplace keeps the first of several objects of one name.
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]) continue;
    m_exact.emplace(objects[i]->m_strName, i);
    m_noCase.emplace(objects[i]->m_strName, i);
  }
  m_nCount = objects.size();
  m_pData = objects.data();
  m_bValid = true;
}

CPageObject* CObjectNameIndex::Lookup(const ObjectList& objects, std::string_view name, bool bIgnoreCase) const {
  size_t i;
  if (bIgnoreCase) {
    const auto it = m_noCase.find(name);
    if (it == m_noCase.end()) return nullptr;
    i = it->second;
  } else {
    const auto it = m_exact.find(name);
    if (it == m_exact.end()) return nullptr;
    i = it->second;
  }
  return objects[i].get();
}

CPageObject* CObjectNameIndex::Find(const ObjectList& objects, std::string_view name, bool bIgnoreCase) {
  if (!Current(objects)) Build(objects);
  CPageObject* found = Lookup(objects, name, bIgnoreCase);
  const bool stillNamed =
      found == nullptr || (bIgnoreCase ? NoCaseEqual()(found->m_strName, name) : found->m_strName == name);
  if (stillNamed) return found;
  Build(objects);
  return Lookup(objects, name, bIgnoreCase);
}
