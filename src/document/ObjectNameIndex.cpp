/*
 * Keeps two hash maps from object name to object, one exact and one that folds ASCII case. Find
 * rebuilds both through Build when the list no longer matches the recorded state, then answers
 * from one of them. The maps hold plain pointers; ownership stays with the list.
 */
#include "document/ObjectNameIndex.h"

#include "document/PageObject.h"

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Folds case before hashing, because unordered_map needs names that NoCaseEqual calls equal, such
// as "Menu" and "MENU", to have the same hash.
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
  // emplace keeps the first of several objects of one name. An object without a name
  // is found by none: an empty target names no object.
  for (const auto& object : objects) {
    if (!object || object->m_strName.empty()) continue;
    m_exact.emplace(object->m_strName, object.get());
    m_noCase.emplace(object->m_strName, object.get());
  }
  // Current compares this length and address with the list, so they must describe the list the
  // maps were just filled from.
  m_nCount = objects.size();
  m_pData = objects.data();
  m_bValid = true;
}

CPageObject* CObjectNameIndex::Lookup(const std::string& name, bool bIgnoreCase) const {
  if (bIgnoreCase) {
    const auto it = m_noCase.find(name);
    return it != m_noCase.end() ? it->second : nullptr;
  }
  const auto it = m_exact.find(name);
  return it != m_exact.end() ? it->second : nullptr;
}

CPageObject* CObjectNameIndex::Find(const ObjectList& objects, const std::string& name, bool bIgnoreCase) {
  if (!Current(objects)) Build(objects);
  return Lookup(name, bIgnoreCase);
}
