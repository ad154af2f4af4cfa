// The Windows path view. The player keeps Windows-style paths ("Z:\home\ana\show\a.jpg",
// "C:\x\y.jpg", "pics\a.jpg") in Windows-1252; only when a file is touched does a
// path become a Unix path (UTF-8 names), each name matched without regard to case.
//
// Drive Z: is the Unix root. Other letters map through a small drive table (empty at
// start); a path on an unmapped drive fails cleanly. UNC paths ("\\server\share") are
// not supported. Both '\' and '/' separate names; "." and ".." are taken lexically,
// and ".." never climbs above a drive's root.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// Maps a drive letter (either case) to a Unix folder; an empty folder unmaps it.
// Returns false for a character that is no drive letter.
bool SetDriveRoot(char letter, const std::string& unixFolder);
// The Unix folder of a drive, if mapped.
std::optional<std::string> GetDriveRoot(char letter);
// Back to the start-up table: only Z: (the Unix root).
void ResetDriveTable();

// The Windows view of a Unix path: absolute paths get "Z:", separators become '\',
// names go from UTF-8 to Windows-1252. A relative path stays relative.
std::string UnixToWindows(const std::string& unixPath);

// The lexical Unix form of a Windows path, names kept as written (no case matching,
// no look at the disk). A relative path is made whole with the current folder, and a
// path rooted without a drive ("\x") is on Z:; "C:x" counts as "C:\x". A trailing
// separator is kept. Fails for an empty path, an unmapped drive, a UNC path or a name
// Windows would refuse (wildcards, control characters, ':' inside a name).
std::optional<std::string> WindowsToUnix(const std::string& winPath);

// The Unix path of an existing file or folder named by a Windows path, each name
// matched exactly when it can be, else without regard to case. A trailing separator
// asks for a folder. Symbolic links are followed as any open follows them.
std::optional<std::string> ResolveWindowsPath(const std::string& winPath);

// The Unix path at which a file named by a Windows path is to be created: the folders
// on the way must exist (matched as above); the last name is an existing entry that
// matches it without regard to case, else the name as given.
std::optional<std::string> ToUnixPathForCreate(const std::string& winPath);

// True when a file or a folder exists under the Windows path.
bool WindowsPathExists(const std::string& winPath);
// True when a folder exists under the Windows path.
bool WindowsFolderExists(const std::string& winPath);

// A plain file name: not empty, not made of dots only, and without '\', '/' or ':'.
bool IsPlainFileName(const std::string& name);

// Names that a caller means to stay inside a folder (the player's temporary folder,
// for one). The name is Windows-1252 and may hold several names separated by '\' or
// '/'; it is refused when it is absolute, has a drive letter, or holds "..". No
// symbolic link is followed, whether it points inside the folder or out of it. Each
// name is matched exactly, else without regard to case.
//
// Opens the entry for the given open(2) flags (O_NOFOLLOW and O_CLOEXEC are added;
// with O_CREAT a missing last name is created as given, mode 0600). Returns the file
// descriptor, or -1 with errno set (EINVAL for a refused name, ELOOP for a link).
int OpenInside(const std::string& folderUnix, const std::string& name, int flags);
// The Unix path of an existing entry inside the folder, under the same rules.
std::optional<std::string> ResolveInside(const std::string& folderUnix, const std::string& name);

enum class CreateInsideResult { Written, BadName, OpenFailed, WriteFailed };
// Writes bytes to the plain file name in the folder, creating the file or truncating
// an existing regular file (an existing entry whose name differs only in case is the
// one written). Links and anything but a regular file are refused; a new file gets
// mode 0600.
CreateInsideResult CreateFileInside(const std::string& folderUnix, const std::string& plainName, const void* data,
                                    size_t size);
// Deletes the plain file name from the folder (matched as above); a link is removed
// itself, never what it points to. Returns false when there was nothing to delete.
bool DeleteFileInside(const std::string& folderUnix, const std::string& plainName);

}  // namespace platform
