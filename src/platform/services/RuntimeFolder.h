// The per-user folder where running players meet: the single-instance locks and the
// hand-off sockets. It is "zvrplayer" in $XDG_RUNTIME_DIR when that names a folder
// private to the user, else "zvrplayer-<uid>" in the system temporary folder. Every
// folder on the way is made or taken only as a private folder (PrivateFolder.h), or it
// is not used: another user could then see or take over the player's files.
#pragma once

#include <optional>
#include <string>

#include "platform/services/PrivateFolder.h"

namespace platform {

// The folder (made when missing), with the named subfolder when `sub` is given;
// nullopt when no private folder can be had.
std::optional<std::string> RuntimeFolder(const std::string& sub = {});

// A text made fit to be part of a file name: letters, digits, '-' and '_' stay, every
// other byte becomes '%' and two hexadecimal digits. Different texts give different
// names, and none begins with a dot.
std::string EncodeFileName(const std::string& text);

}  // namespace platform
