// The objects of a page by name, so that finding one does not walk the page: every
// script line and every display object looks its target up by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CPageObject;

class CObjectNameIndex {
 public:
  using ObjectList = std::vector<std::unique_ptr<CPageObject>>;

  // The first object of the list (in drawing order) whose name equals `name`: exactly,
  // or with bIgnoreCase without regard to the case of ASCII letters. Null when none,
  // and for the empty name.
  // The index is made at the first lookup and made again when the list has changed
  // its length or its storage; a rename or a replaced object needs Invalidate.
  CPageObject* Find(const ObjectList& objects, const std::string& name, bool bIgnoreCase);
  // Drops the index; code that renames an object or replaces one in the list calls it.
  void Invalidate() { m_bValid = false; }

  // Names compared as Find compares them with bIgnoreCase.
  static bool EqualNoCase(std::string_view a, std::string_view b) { return NoCaseEqual()(a, b); }

 private:
  struct NoCaseHash {
    size_t operator()(std::string_view s) const;
  };
  struct NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using ExactMap = std::unordered_map<std::string, CPageObject*>;
  using NoCaseMap = std::unordered_map<std::string, CPageObject*, NoCaseHash, NoCaseEqual>;

  bool Current(const ObjectList& objects) const {
    return m_bValid && objects.size() == m_nCount && objects.data() == m_pData;
  }
  void Build(const ObjectList& objects);
  CPageObject* Lookup(const std::string& name, bool bIgnoreCase) const;

  ExactMap m_exact;
  NoCaseMap m_noCase;
  bool m_bValid = false;
  size_t m_nCount = 0;
  const void* m_pData = nullptr;
};
