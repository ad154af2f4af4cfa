// Copying a file and making a folder, by Windows paths (the path view).
#pragma once

#include <string>

namespace platform {

enum class CopyResult {
  Copied,
  SameFile,    // source and target are one file (another name, another case, a link)
  NotRegular,  // the source is missing or no regular file (a folder, a FIFO, a device)
  Failed,      // the target could not be written
};

// Copies the source's bytes over the target. The copy is written under a temporary
// name in the target's folder and renamed over the target only once it is whole, so a
// failed copy leaves an existing target as it was. The new file gets the source's
// permission bits. Never waits on a FIFO or a device.
CopyResult CopyFileOver(const std::string& winSource, const std::string& winTarget);

// Makes one folder (its parent must exist); true when it was made.
bool MakeFolder(const std::string& winPath);

}  // namespace platform
