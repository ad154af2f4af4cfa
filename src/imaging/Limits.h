// The bounds the image library puts on what a picture file may ask of it.
#pragma once

#include <cstdint>

namespace imaginglimits {

// Pixels of the largest picture the library makes: the bound a widely used imaging
// library refuses as a decompression bomb. A few hundred bytes of JPEG or RLE data can
// declare 20000 x 20000 pixels, which would take over a gigabyte and seconds of
// decoding; such a picture is refused as memory that cannot be had (IMAGE_ERR_MEMORY)
// before any pixel memory is taken. At 3 bytes a pixel it is just under 512 MiB.
inline constexpr int64_t kMaxPicturePixels = 178956970;

}  // namespace imaginglimits
