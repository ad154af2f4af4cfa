/*
 * Generates numbered test pictures, pushes them through a GStreamer pipeline into a clip file, and
 * reads the number back from a decoded picture. Writing and reading share one block layout, so
 * both must change together. VideoClip is the entry point: it encodes a clip on the first request
 * and afterwards answers from a cache kept for the life of the process.
 */
#include "support/VideoClips.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "support/TempDir.h"

namespace testsupport {

namespace {

constexpr int kBits = 16;
constexpr int kBlocksPerRow = 8;

// Where the block of bit b lies: two rows of eight in the top half.
void BlockRect(int b, int width, int height, int* x0, int* y0, int* x1, int* y1) {
  // Bit 10 gives row 1, column 2: in a 640 x 480 picture that is x 160 to 240 and y 120 to 240,
  // with the end values exclusive.
  const int row = b / kBlocksPerRow;
  const int col = b % kBlocksPerRow;
  *x0 = col * width / kBlocksPerRow;
  *x1 = (col + 1) * width / kBlocksPerRow;
  *y0 = row * height / 4;
  *y1 = (row + 1) * height / 4;
}

std::vector<uint32_t> FramePixels(int index) {
  // Mid-grey fills the half without blocks. As a block colour it would be refused by
  // ReadFrameNumber, which takes it for neither black nor white.
  std::vector<uint32_t> pixels(static_cast<size_t>(kClipWidth) * kClipHeight, 0xFF808080u);
  for (int b = 0; b < kBits; ++b) {
    int x0, y0, x1, y1;
    BlockRect(b, kClipWidth, kClipHeight, &x0, &y0, &x1, &y1);
    // The lowest bit is block 0, so frame 5 has blocks 0 and 2 white and the others black.
    const uint32_t colour = (index >> b) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) pixels[static_cast<size_t>(y) * kClipWidth + x] = colour;
  }
  return pixels;
}

// Builds the pipeline text for gst_parse_launch. Each one names its source "src" and its file sink
// "out", because Encode looks both up by these names.
std::string Description(ClipFormat format, int seconds) {
  const std::string video = "appsrc name=src ! videoconvert ! ";
  // 100 buffers of 441 samples make one second at 44100 Hz, so a 2 second clip gets 200 buffers
  // and the sound ends with the pictures.
  const std::string audio = "audiotestsrc num-buffers=" + std::to_string(seconds * 100) +
                            " samplesperbuffer=441 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! ";
  switch (format) {
    case ClipFormat::MjpegAvi: return video + "jpegenc ! avimux ! filesink name=out";
    case ClipFormat::Mpeg4Avi: return video + "avenc_mpeg4 bitrate=2000000 ! avimux ! filesink name=out";
    case ClipFormat::MsMpeg4Mp3Avi:
      return video + "avenc_msmpeg4 bitrate=2000000 ! avimux name=mux ! filesink name=out " + audio +
             "lamemp3enc ! mux.";
    case ClipFormat::Mpeg1System:
      // mplex: what mpegpsmux writes here loses its first frames when it is read back.
      return video + "video/x-raw,format=I420 ! mpeg2enc format=0 ! mplex format=0 ! filesink name=out";
    case ClipFormat::Wmv2Asf:
      // Without sound: with a WMA stream beside it, the pictures asfmux writes here are
      // not read back.
      return video + "avenc_wmv2 bitrate=2000000 ! asfmux ! filesink name=out";
  }
  return std::string();
}

bool Encode(ClipFormat format, int seconds, const std::string& path) {
  static const bool started = gst_init_check(nullptr, nullptr, nullptr);
  if (!started) return false;
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(Description(format, seconds).c_str(), &error);
  // gst_parse_launch may report an error and still return a pipeline, so the error is only freed
  // and the null check decides.
  if (error != nullptr) g_error_free(error);
  if (pipeline == nullptr) return false;
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  bool ok = out != nullptr && src != nullptr;
  if (ok) {
    g_object_set(out, "location", path.c_str(), nullptr);
    // BGRx matches how a 0xFFRRGGBB value lies in memory on a little-endian machine.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                        kClipWidth, "height", G_TYPE_INT, kClipHeight, "framerate",
                                        GST_TYPE_FRACTION, kClipRate, 1, nullptr);
    // With block set, a push waits while the source's queue is full, so raw frames do not pile up
    // in memory.
    g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, "block", TRUE, nullptr);
    gst_caps_unref(caps);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const int frames = seconds * kClipRate;
    for (int i = 0; i < frames && ok; ++i) {
      std::vector<uint32_t> pixels = FramePixels(i);
      const size_t bytes = pixels.size() * 4;
      GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
      gst_buffer_fill(buffer, 0, pixels.data(), bytes);
      // Time stamps come from the frame index: at 25 frames a second, frame 1 starts at 40 ms and
      // frame 25 at 1 s.
      GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(i, GST_SECOND, kClipRate);
      GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, kClipRate);
      // The push takes over the buffer even when it fails, so it is not released here. A failed
      // push ends the loop.
      ok = gst_app_src_push_buffer(GST_APP_SRC(src), buffer) == GST_FLOW_OK;
    }
    // End of stream lets the muxer finish the file. It has to be awaited on the bus before the
    // pipeline is stopped.
    gst_app_src_end_of_stream(GST_APP_SRC(src));
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* msg = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // A null message means that the 60 seconds ran out, which counts as a failure just like an
    // error message.
    ok = ok && msg != nullptr && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg != nullptr) gst_message_unref(msg);
    gst_object_unref(bus);
    // GStreamer requires an element to be in the NULL state before its last reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
  }
  if (out != nullptr) gst_object_unref(out);
  if (src != nullptr) gst_object_unref(src);
  gst_object_unref(pipeline);
  return ok;
}

}  // namespace

const std::vector<ClipInfo>& AllClipFormats() {
  static const std::vector<ClipInfo> formats = {
      {ClipFormat::MjpegAvi, "MjpegAvi", ".avi", false, true},
      {ClipFormat::Mpeg4Avi, "Mpeg4Avi", ".avi", false, true},
      {ClipFormat::MsMpeg4Mp3Avi, "MsMpeg4Mp3Avi", ".avi", true, true},
      {ClipFormat::Mpeg1System, "Mpeg1System", ".mpg", false, false},
      {ClipFormat::Wmv2Asf, "Wmv2Asf", ".wmv", false, true},
  };
  return formats;
}

std::string VideoClip(ClipFormat format, int seconds) {
  // Being static, the folder and its clips last until the program exits.
  static TempDir folder;
  static std::map<std::pair<int, int>, std::string> made;
  const auto key = std::make_pair(static_cast<int>(format), seconds);
  auto found = made.find(key);
  if (found != made.end()) return found->second;
  std::string ext;
  std::string name;
  for (const ClipInfo& info : AllClipFormats())
    if (info.format == format) {
      ext = info.extension;
      name = info.name;
    }
  std::string path = folder / (name + "-" + std::to_string(seconds) + "s" + ext);
  // A failure is cached as an empty path too, so later requests for the same clip return at once
  // without encoding again.
  if (!Encode(format, seconds, path)) path.clear();
  made[key] = path;
  return path;
}

int ReadFrameNumber(const uint32_t* pixels, int width, int height, int stride) {
  // Below 8 x 4 pixels some blocks would have no area to sample.
  if (pixels == nullptr || width < kBlocksPerRow || height < 4) return -1;
  int value = 0;
  for (int b = 0; b < kBits; ++b) {
    int x0, y0, x1, y1;
    BlockRect(b, width, height, &x0, &y0, &x1, &y1);
    // Samples the middle of the block, farthest from edges that lossy coding smears. The stride is
    // in bytes, hence the division by 4.
    const uint32_t p = pixels[static_cast<size_t>((y0 + y1) / 2) * (stride / 4) + (x0 + x1) / 2];
    const int green = (p >> 8) & 0xFF;
    // Green stands for brightness, as blocks are black or white. The wide limits absorb coding
    // errors: 200 reads as 1, 40 as 0, and 128 rejects the whole picture.
    if (green > 170) value |= 1 << b;
    else if (green > 85) return -1;
  }
  return value;
}

}  // namespace testsupport
