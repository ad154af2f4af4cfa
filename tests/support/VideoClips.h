// Video files made at test time by GStreamer's encoders: 640 x 480 pictures at 25
// frames a second that carry their frame number as 16 black and white blocks in their
// top half (readable after lossy coding), in the formats the player is to play. Each
// clip is made once per test program, in a folder that goes with the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class ClipFormat {
  MjpegAvi,       // jpegenc, avimux
  Mpeg4Avi,       // avenc_mpeg4, avimux
  MsMpeg4Mp3Avi,  // avenc_msmpeg4 and lamemp3enc, avimux
  Mpeg1System,    // mpeg2enc format=0, mplex format=0
  Wmv2Asf,        // avenc_wmv2, asfmux
};

struct ClipInfo {
  ClipFormat format;
  const char* name;       // for test names
  const char* extension;  // with the dot
  bool audio;
  // False when GStreamer's demuxer does not seek this format to the exact picture.
  bool exactSeeks;
};
const std::vector<ClipInfo>& AllClipFormats();

constexpr int kClipWidth = 640;
constexpr int kClipHeight = 480;
constexpr int kClipRate = 25;

// The Unix path of a clip of `seconds` (2 or 10) in the format; empty when it could not
// be made.
std::string VideoClip(ClipFormat format, int seconds);

// The frame number a picture of 32-bit B, G, R, x pixels carries; -1 when the blocks
// cannot be read (a block neither black nor white).
int ReadFrameNumber(const uint32_t* pixels, int width, int height, int stride);

}  // namespace testsupport
