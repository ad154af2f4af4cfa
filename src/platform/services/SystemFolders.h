// The folders that stand for the Windows folder and the system folder, and the first
// CD-ROM drive.
//
// The Windows folder is "windows" and the system folder "windows/system" in the
// player's folder of the user's data ("ZVRPlayer" in $XDG_DATA_HOME, else in
// ~/.local/share); they are made, private to the user, when first asked for. The
// CD-ROM drive is the first mounted CD-ROM file system (iso9660 or udf) of the mount
// table, given a drive letter in the Windows path view.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Unix paths without a trailing slash; nullopt when the folder cannot be had.
std::optional<std::string> WindowsFolderUnix();
std::optional<std::string> SystemFolderUnix();

// The mount points of CD-ROM file systems in a mount table of the /proc/mounts form,
// in its order (the table's octal escapes decoded).
std::vector<std::string> CdRomMountPoints(const std::string& mountTable);

// Maps the first CD-ROM mount point of the table (/proc/mounts when empty) to a drive
// letter, the first free one from D: on (or the letter it has already), and returns
// the drive as "X:"; empty when there is no CD-ROM or no free letter.
std::string MapFirstCdRomDrive(const std::string& mountTable = {});

}  // namespace platform
