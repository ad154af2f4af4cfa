// The limits the player window sets against hostile documents, beyond those of the
// page model and the platform: sizes that are refused before memory is taken for them.
// Each value lies far beyond what a real presentation needs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Limits.h"

namespace playerlimits {

// Largest inner document an envelope may carry: the largest block of memory (2 GiB - 1);
// an envelope that claims more is refused before it is unpacked.
inline constexpr uint64_t kEnvelopeLimit = platform::kMaxGlobalBlock;

// Longest folder path that CreateDirectoryTree makes: Windows makes no folder of a longer
// path (MAX_PATH), and looking for each parent of a very long one in turn, then making
// each, would take time that grows with the square of its length.
inline constexpr size_t kMaxFolderPath = 260;

}  // namespace playerlimits
