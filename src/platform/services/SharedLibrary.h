// Shared libraries that a presentation brings along (transition and object plug-ins).
// A library is named by a Windows path; "x.dll" (any case) and a name without an
// extension are looked for as "x.so". Only a file that is an ELF shared object for this
// machine, whose real path lies in the allowed folder or below it, and which, with every
// folder from the allowed one down to it, is owned by the user or root and writable by
// nobody else, is given to dlopen (RTLD_NOW | RTLD_LOCAL). Anything else fails cleanly.
#pragma once

#include <optional>
#include <string>

namespace platform {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;

  // Loads the library named by winPath when it lies inside allowedFolderWin (a Windows
  // path too); false, with nothing loaded, otherwise. A library loaded before is freed first.
  bool Load(const std::string& winPath, const std::string& allowedFolderWin);
  void Free();
  bool IsLoaded() const { return m_handle != nullptr; }
  // The address of an export that lies in the library's own file (not one it reaches
  // through its dependencies); null when there is none.
  void* Find(const char* name) const;
  // The Unix path of the loaded file.
  const std::string& Path() const { return m_path; }

  // The Unix path a Windows library name is looked for under (".dll" becomes ".so", a
  // name without an extension gets ".so"), without looking at the disk.
  static std::string SharedObjectName(const std::string& winPath);
  // True when the file begins as an ELF shared object of this machine's class and type.
  static bool IsNativeSharedObject(const std::string& unixPath);

 private:
  void* m_handle = nullptr;
  std::string m_path;
};

}  // namespace platform
