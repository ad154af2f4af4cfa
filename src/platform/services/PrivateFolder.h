// Folders private to the user. The player keeps files only in folders nobody else can
// reach (its temporary folder and the embedded files in it, the runtime folder where
// running players meet, its data folder): a real folder, not a symbolic link, owned by
// the user the player runs as, with no access for group or others. Anyone else could
// read or replace what is in any other folder.
#pragma once

#include <string>

namespace platform {

// True when the folder exists and is private as above; a link to a private folder,
// an empty path or anything but a folder is not.
bool IsPrivateFolder(const std::string& path);

// Makes the folder with mode 0700 when it is missing, then checks that it is private
// as above. An existing folder is taken as it is, never changed.
bool MakePrivateFolder(const std::string& path);

}  // namespace platform
