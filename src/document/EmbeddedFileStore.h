// The document's embedded files. Reading the store writes every file of kind 10
// and above into the player's private temporary folder; the store deletes the
// files it wrote (and the sound players' temporary files) when it is destroyed.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/EmbeddedFile.h"

class CArchive;

class CEmbeddedFileStore {
 public:
  CEmbeddedFileStore() = default;
  virtual ~CEmbeddedFileStore();
  CEmbeddedFileStore(const CEmbeddedFileStore&) = delete;
  CEmbeddedFileStore& operator=(const CEmbeddedFileStore&) = delete;

  // Reads the store record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);
  // The first item whose name equals the given one without regard to case; null if none.
  CEmbeddedFile* FindByName(const std::string& name) const;
  // Deletes the files of the items in the temporary folder, the sound players'
  // temporary files, and every file this store wrote for an earlier document.
  void DeleteTempFiles();
  void RemoveAll() { m_items.clear(); }

  size_t GetCount() const { return m_items.size(); }
  CEmbeddedFile* GetAt(size_t i) const { return m_items[i].get(); }

  std::vector<std::unique_ptr<CEmbeddedFile>> m_items;

 private:
  void WriteToTempFolder(const CEmbeddedFile& item);
  // (folder, name) of every file written, deleted at exit even when the items
  // that wrote them were dropped by a later document.
  std::vector<std::pair<std::string, std::string>> m_written;
};
