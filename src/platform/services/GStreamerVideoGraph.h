// The video service on GStreamer: a graph is a playbin on the file:// address of the
// file's Unix path (never a pipeline description), its pictures taken by an appsink as
// 32-bit B, G, R, x frames that go to the graph's VideoOutput, its sound to the output
// chosen here (or, when the system's cannot be had, nowhere on the clock). The end of
// the stream and errors while playing are queued as events from the bus.
#pragma once

#include "platform/services/VideoGraph.h"

namespace platform {

class GStreamerVideoGraphs : public VideoGraphService {
 public:
  enum class Sinks {
    System,          // the system's sound output, pictures on the clock
    Synchronised,    // sound nowhere, pictures and sound on the clock (headless runs)
    Unsynchronised,  // sound nowhere, everything as fast as it decodes (tests)
  };

  explicit GStreamerVideoGraphs(Sinks sinks) : m_sinks(sinks) {}

  // Whether GStreamer can be started; without it every open fails.
  static bool Available();

  std::unique_ptr<VideoGraph> Open(const std::string& unixPath, HRESULT* hr) override;

 private:
  Sinks m_sinks;
};

// What a GStreamer graph measured of the pictures it showed since it was made.
struct VideoGraphTimings {
  unsigned frames = 0;         // pictures handed to the output while playing
  int64_t worstLateness = 0;   // nanoseconds past their time, the worst of them
  unsigned late = 0;           // those more than 40 ms late
};
// The timings of a graph that GStreamerVideoGraphs made; zeros for any other.
VideoGraphTimings GetVideoGraphTimings(VideoGraph& graph);

}  // namespace platform
