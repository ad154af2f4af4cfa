/*
 * Plays one media file per graph through a GStreamer playbin, with decoded pictures delivered to a
 * VideoOutput and sound to an audio sink. Open builds a graph and calls Start, which prerolls the
 * pipeline to its first picture and sound before reading what streams the file has; the playback
 * calls then act on that paused pipeline. GStreamer's threads reach back in two ways: OnBus turns
 * bus messages into open results or queued events, and Take shows and keeps each picture.
 * Positions cross the interface in units of 100 ns, while GStreamer counts in nanoseconds, hence
 * the factors of 100.
 */
#include "platform/services/GStreamerVideoGraph.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>

#include "platform/services/GStreamerFrames.h"

namespace platform {

namespace {

// How long an open waits for the first picture and sound, and a state change its end.
constexpr auto kOpenTimeout = std::chrono::seconds(20);
constexpr GstClockTime kStateTimeout = 5 * GST_SECOND;
// A picture more than this many nanoseconds behind the clock counts as late in the timings.
constexpr int64_t kLateLimit = 40 * GST_MSECOND;

// playbin's flags: pictures, sound, volume in software.
constexpr guint kPlayVideo = 0x1;
constexpr guint kPlayAudio = 0x2;
// Volume is applied inside playbin, so SetVolume works whatever the audio sink itself can do.
constexpr guint kPlaySoftVolume = 0x10;

// The static local runs the initialisation once, even with several threads calling, and every
// later call returns that first result, failure included.
bool StartGStreamer() {
  static const bool started = [] {
    GError* error = nullptr;
    bool ok = gst_init_check(nullptr, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    return ok;
  }();
  return started;
}

// GStreamer's errors as the results the player knows.
HRESULT ResultOf(const GError* error) {
  if (error == nullptr) return kE_FAIL;
  // Error codes are numbered separately within each domain, so the domain must be checked before
  // the code means anything.
  if (error->domain == GST_STREAM_ERROR) {
    switch (error->code) {
      case GST_STREAM_ERROR_TYPE_NOT_FOUND:
      case GST_STREAM_ERROR_WRONG_TYPE:
      case GST_STREAM_ERROR_DEMUX:
        return kVFW_E_UNKNOWN_FILE_TYPE;
      case GST_STREAM_ERROR_CODEC_NOT_FOUND:
      case GST_STREAM_ERROR_DECODE:
      case GST_STREAM_ERROR_FORMAT:
        return kVFW_E_UNSUPPORTED_STREAM;
      default:
        return kE_FAIL;
    }
  }
  if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) return kVFW_E_UNSUPPORTED_STREAM;
  return kE_FAIL;
}

// Two locks divide the shared state: m_mutex guards the open, running and position fields,
// m_frameMutex the output, the last sample and the timings. Take holds m_frameMutex while it takes
// m_mutex, so code holding m_mutex must not go on to take m_frameMutex, or the two threads can
// deadlock.
class GstGraph : public VideoGraph {
 public:
  ~GstGraph() override {
    if (m_pPipeline != nullptr) {
      // Going to NULL comes first because it ends the streaming threads, whose callbacks hold a
      // bare pointer to this object. Only then can the handler, the pipeline and the last sample
      // be released.
      gst_element_set_state(m_pPipeline, GST_STATE_NULL);
      if (m_pBus != nullptr) gst_bus_set_sync_handler(m_pBus, nullptr, nullptr, nullptr);
      gst_object_unref(m_pPipeline);
    }
    if (m_pBus != nullptr) gst_object_unref(m_pBus);
    if (m_pLastSample != nullptr) gst_sample_unref(m_pLastSample);
  }

  // Consumes the floating audioSink: playbin takes it over, or an early return sinks and releases
  // it. Returns a success code only once the pipeline has prerolled; sinkFailed tells Open whether
  // the first error came from the audio sink, so that another sink is worth trying.
  HRESULT Start(const std::string& path, GstElement* audioSink, bool syncPictures, bool* sinkFailed) {
    *sinkFailed = false;
    m_pPipeline = gst_element_factory_make("playbin", nullptr);
    if (m_pPipeline == nullptr) {
      gst_object_unref(gst_object_ref_sink(audioSink));
      return kE_FAIL;
    }
    gst_object_ref_sink(m_pPipeline);
    m_pAudioSink = audioSink;
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    if (uri == nullptr) {
      gst_object_unref(gst_object_ref_sink(audioSink));
      return kE_FAIL;
    }
    // Setting the flags replaces playbin's default set, so features not listed here, such as
    // subtitles, are off.
    g_object_set(m_pPipeline, "uri", uri, "flags", kPlayVideo | kPlayAudio | kPlaySoftVolume, "audio-sink", audioSink,
                 nullptr);
    g_free(uri);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (sink == nullptr) return kE_FAIL;
    // BGRx has four bytes per pixel in one plane, which GetCurrentImage relies on when it copies
    // rows into 32-bit pixels. playbin converts other formats to it.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    // With one buffer and no dropping, a slow consumer holds the stream back instead of losing
    // pictures. Turning qos off keeps the sink from asking decoders to skip pictures when it runs
    // late.
    g_object_set(sink, "caps", caps, "sync", syncPictures ? TRUE : FALSE, "max-buffers", 1u, "drop", FALSE,
                 "qos", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &GstGraph::OnPreroll;
    callbacks.new_sample = &GstGraph::OnSample;
    // The callbacks and the bus handler are installed before the first state change, since preroll
    // can deliver a picture or an error at once from another thread.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    g_object_set(m_pPipeline, "video-sink", sink, nullptr);
    m_pBus = gst_element_get_bus(m_pPipeline);
    gst_bus_set_sync_handler(m_pBus, &GstGraph::OnBus, this, nullptr);

    if (gst_element_set_state(m_pPipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return Failure(sinkFailed);
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      // Ends on ASYNC_DONE, on the first error or at the timeout. A timeout leaves m_openError at
      // kS_OK, which Failure reports as kE_FAIL.
      m_changed.wait_for(lock, kOpenTimeout, [this] { return m_bPrerolled || m_openError != kS_OK; });
      if (!m_bPrerolled) {
        lock.unlock();
        return Failure(sinkFailed);
      }
      // Set under the same lock OnBus uses, so an error counts either as an open failure before
      // this point or as an abort event after it.
      m_bOpen = true;
    }
    gint audio = 0;
    gint pictures = 0;
    // playbin knows its stream counts only after preroll, so they cannot be read earlier.
    g_object_get(m_pPipeline, "n-audio", &audio, "n-video", &pictures, nullptr);
    std::lock_guard<std::mutex> lock(m_mutex);
    // No playable stream is an unsupported one if a decoder plugin was reported missing, otherwise
    // an unknown file type. If something does play, a missing plugin only downgrades the result to
    // a partial render.
    if (audio <= 0 && pictures <= 0) return m_bMissing ? kVFW_E_UNSUPPORTED_STREAM : kVFW_E_UNKNOWN_FILE_TYPE;
    m_bAudio = audio > 0;
    if (pictures > 0) ReadVideoFormat();
    return m_bMissing ? kVFW_S_PARTIAL_RENDER : kS_OK;
  }

  // The size stays zero until ReadVideoFormat finds usable dimensions, so a stream without them
  // counts as having no video.
  bool HasVideo() const override { return m_size.cx > 0 && m_size.cy > 0; }
  SIZE VideoSize() const override { return m_size; }
  bool HasAudio() const override { return m_bAudio; }
  double FrameRate() const override { return m_dFrameRate; }

  int64_t Duration() override {
    gint64 ns = 0;
    // A failed query leaves the last known duration, or 0 if there was none. For example,
    // 2,000,000,000 ns is stored as 20,000,000 units, two seconds.
    if (gst_element_query_duration(m_pPipeline, GST_FORMAT_TIME, &ns) && ns > 0) m_duration = ns / 100;
    return m_duration;
  }

  int64_t FrameCount() override {
    if (!HasVideo() || m_dFrameRate <= 0) return 0;
    // Used when the container gave no count. A duration of 100,000,000 units is 10 seconds, so at
    // 25 pictures a second this gives 250. The result is kept for later calls.
    if (m_nFrames <= 0) m_nFrames = std::llround(static_cast<double>(Duration()) * 1e-7 * m_dFrameRate);
    return m_nFrames;
  }

  HRESULT Run() override {
    if (gst_element_set_state(m_pPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return kE_FAIL;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRunning = true;
    return kS_OK;
  }

  HRESULT Pause() override { return Hold(); }
  // Stopping holds the pipeline where it is, without rewinding, so Run continues from the same
  // place.
  HRESULT Stop() override { return Hold(); }

  HRESULT GetState() override {
    GstState state;
    GstState pending;
    // A zero timeout makes this a poll: a state change still under way is reported as intermediate
    // instead of being waited for.
    const GstStateChangeReturn r = gst_element_get_state(m_pPipeline, &state, &pending, 0);
    return r == GST_STATE_CHANGE_ASYNC ? kVFW_S_STATE_INTERMEDIATE : r == GST_STATE_CHANGE_FAILURE ? kE_FAIL : kS_OK;
  }

  HRESULT SetPosition(int64_t position) override {
    const int64_t duration = Duration();
    if (position < 0) position = 0;
    // An unknown duration is 0 and sets no upper limit.
    if (duration > 0 && position > duration) position = duration;
    return SeekTo(position * 100, m_dRate);
  }

  HRESULT GetPosition(int64_t* position) override {
    *position = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Held, the position is that of the picture shown.
      if (!m_bRunning && m_shownPosition >= 0) {
        *position = m_shownPosition / 100;
        return kS_OK;
      }
    }
    // Reached while running, or when no shown position is recorded, as after a failed seek.
    gint64 ns = 0;
    if (!gst_element_query_position(m_pPipeline, GST_FORMAT_TIME, &ns) || ns < 0) return kE_FAIL;
    *position = ns / 100;
    return kS_OK;
  }

  HRESULT Step(int64_t frames) override {
    if (!HasVideo() || frames == 0) return frames == 0 ? kS_OK : kE_NOINTERFACE;
    HRESULT hr = Hold();
    if (hr != kS_OK) return hr;
    if (frames > 0) {
      // Steps forward by counting buffers at normal rate. The flush shows the new picture without
      // waiting for the old one, and Take then records its stream time as the position.
      if (!gst_element_send_event(m_pPipeline, gst_event_new_step(GST_FORMAT_BUFFERS, static_cast<guint64>(frames),
                                                                   1.0, TRUE, FALSE)))
        return kE_FAIL;
      gst_element_get_state(m_pPipeline, nullptr, nullptr, kStateTimeout);
      return kS_OK;
    }
    int64_t now = 0;
    GetPosition(&now);
    const double perFrame = 1e7 / m_dFrameRate;
    // Going back means seeking, as the step event only counts forward. At 25 pictures a second a
    // picture lasts 400,000 units, so from 20,000,000 (picture 50) a step of -1 seeks to picture
    // 49 at 19,600,000. Steps before the start stop at picture 0.
    const int64_t frame = std::llround(static_cast<double>(now) / perFrame) + frames;
    return SetPosition(std::llround(static_cast<double>(std::max<int64_t>(frame, 0)) * perFrame));
  }

  HRESULT SetRate(double rate) override {
    // Written as a negation so that NaN is refused as well as zero and negative rates.
    if (!(rate > 0) || !std::isfinite(rate)) return kE_INVALIDARG;
    int64_t now = 0;
    GetPosition(&now);
    // GStreamer changes the rate through a seek, so this seeks to the current position. m_dRate
    // changes only on success, so later seeks by SetPosition keep the rate really in force.
    HRESULT hr = SeekTo(now * 100, rate);
    if (hr == kS_OK) m_dRate = rate;
    return hr == kE_FAIL ? kE_INVALIDARG : hr;
  }

  HRESULT GetRate(double* rate) override {
    *rate = m_dRate;
    return kS_OK;
  }

  HRESULT SetVolume(long volume) override {
    if (!m_bAudio) return kE_NOTIMPL;
    if (volume > 0) volume = 0;
    if (volume < -10000) volume = -10000;
    m_nVolume = volume;
    const bool mute = volume <= kVolumeSilent;
    // Volume is in hundredths of a decibel, from -10000 to 0, and playbin wants a linear factor: 0
    // gives 1.0, -2000 gives 0.1 and -600 about 0.5.
    g_object_set(m_pPipeline, "mute", mute ? TRUE : FALSE, "volume", mute ? 0.0 : std::pow(10.0, volume / 2000.0),
                 nullptr);
    return kS_OK;
  }

  HRESULT GetVolume(long* volume) override {
    if (!m_bAudio) return kE_NOTIMPL;
    *volume = m_nVolume;
    return kS_OK;
  }

  void SetOutput(VideoOutput* output) override {
    // Take presents under this same lock, so once this returns, no picture is still being drawn to
    // the previous output.
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_pOutput = output;
    // A paused pipeline sends no new picture, so the kept one is shown at once to fill the new
    // output.
    if (output != nullptr && m_pLastSample != nullptr) Present(output, m_pLastSample);
  }

  HRESULT GetCurrentImage(std::vector<uint32_t>& pixels, int* width, int* height) override {
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (!HasVideo()) return kE_NOINTERFACE;
    if (m_pLastSample == nullptr) return kE_FAIL;
    GstVideoInfo info;
    GstVideoFrame frame;
    GstCaps* caps = gst_sample_get_caps(m_pLastSample);
    GstBuffer* buffer = gst_sample_get_buffer(m_pLastSample);
    if (caps == nullptr || buffer == nullptr || !gst_video_info_from_caps(&info, caps) ||
        !gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
      return kE_FAIL;
    const int w = GST_VIDEO_FRAME_WIDTH(&frame);
    const int h = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    pixels.resize(static_cast<size_t>(w) * h);
    // Rows are copied one by one because the stride may exceed width times four; the result has no
    // padding between rows.
    for (int y = 0; y < h; ++y)
      std::memcpy(&pixels[static_cast<size_t>(y) * w], data + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * 4);
    gst_video_frame_unmap(&frame);
    *width = w;
    *height = h;
    return kS_OK;
  }

  VideoGraphTimings Timings() {
    std::lock_guard<std::mutex> lock(m_frameMutex);
    return m_timings;
  }

 private:
  HRESULT Failure(bool* sinkFailed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    *sinkFailed = m_bSinkFailed;
    return m_openError != kS_OK ? m_openError : kE_FAIL;
  }

  HRESULT Hold() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Cleared before the pause, so GetPosition goes back to the shown picture's time; Run sets
      // it only after the change to playing is accepted.
      m_bRunning = false;
    }
    if (gst_element_set_state(m_pPipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return kE_FAIL;
    gst_element_get_state(m_pPipeline, nullptr, nullptr, kStateTimeout);
    return kS_OK;
  }

  HRESULT SeekTo(gint64 ns, double rate) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Cleared before the seek so that a picture arriving during it can be told from the one
      // shown before.
      m_shownPosition = -1;
    }
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek(m_pPipeline, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, ns, GST_SEEK_TYPE_NONE, -1))
      return kE_FAIL;
    gst_element_get_state(m_pPipeline, nullptr, nullptr, kStateTimeout);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A picture taken during the wait has already written its own stream time, which may differ
    // from the target; the target is recorded only if none did.
    if (m_shownPosition < 0) m_shownPosition = ns;
    return kS_OK;
  }

  // Start calls this with m_mutex held, so nothing here may lock it again. The signal returns a
  // reference to the pad, released below on the way out.
  void ReadVideoFormat() {
    GstPad* pad = nullptr;
    g_signal_emit_by_name(m_pPipeline, "get-video-pad", 0, &pad);
    if (pad == nullptr) return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // The container's count of frames when it gives one.
    gint64 frames = 0;
    // For raw video the default format counts pictures, so this is a number of frames, not a time.
    if (gst_pad_peer_query_duration(pad, GST_FORMAT_DEFAULT, &frames) && frames > 0) m_nFrames = frames;
    gst_object_unref(pad);
    if (caps == nullptr) return;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    gint width = 0;
    gint height = 0;
    if (s != nullptr && gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height) &&
        width > 0 && height > 0) {
      m_size = SIZE{width, height};
      gint rateN = 0;
      gint rateD = 1;
      // A rate of 0/1 marks a variable one and leaves m_dFrameRate at 0. A rate of 30000/1001
      // becomes about 29.97.
      if (gst_structure_get_fraction(s, "framerate", &rateN, &rateD) && rateN > 0 && rateD > 0)
        m_dFrameRate = static_cast<double>(rateN) / rateD;
    }
    gst_caps_unref(caps);
  }

  // Runs on whichever thread posted the message, so it needs no main loop but must lock the shared
  // fields. Events are queued outside m_mutex.
  static GstBusSyncReply OnBus(GstBus*, GstMessage* msg, gpointer data) {
    auto* self = static_cast<GstGraph*>(data);
    switch (GST_MESSAGE_TYPE(msg)) {
      case GST_MESSAGE_ASYNC_DONE: {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_bPrerolled = true;
        self->m_changed.notify_all();
        break;
      }
      case GST_MESSAGE_EOS:
        self->QueueEvent(kEC_COMPLETE, 0);
        break;
      case GST_MESSAGE_ELEMENT: {
        const GstStructure* s = gst_message_get_structure(msg);
        if (s != nullptr && gst_structure_has_name(s, "missing-plugin")) {
          std::lock_guard<std::mutex> lock(self->m_mutex);
          self->m_bMissing = true;
        }
        break;
      }
      case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(msg, &error, nullptr);
        const HRESULT hr = ResultOf(error);
        if (error != nullptr) g_error_free(error);
        bool open = false;
        {
          std::lock_guard<std::mutex> lock(self->m_mutex);
          open = self->m_bOpen;
          // Only the first error is kept, since later ones during an open are often just its
          // consequences.
          if (!open && self->m_openError == kS_OK) {
            self->m_openError = hr;
            GstObject* src = GST_MESSAGE_SRC(msg);
            // The automatic sink is a bin around the real one, so the error may come from an
            // element inside it; the ancestor check catches that case.
            self->m_bSinkFailed = src != nullptr && self->m_pAudioSink != nullptr &&
                                  (src == GST_OBJECT(self->m_pAudioSink) ||
                                   gst_object_has_as_ancestor(src, GST_OBJECT(self->m_pAudioSink)));
            self->m_changed.notify_all();
          }
        }
        if (open) self->QueueEvent(kEC_ERRORABORT, hr);
        break;
      }
      default:
        break;
    }
    return GST_BUS_DROP;
  }

  static void Present(VideoOutput* output, GstSample* sample) { PresentVideoSample(output, sample); }

  // Takes ownership of the sample, which replaces the last one and is released by the next call or
  // the destructor. Runs on a streaming thread.
  void Take(GstSample* sample, bool preroll) {
    if (sample == nullptr) return;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstSegment* segment = gst_sample_get_segment(sample);
    gint64 streamTime = -1;
    gint64 lateness = 0;
    bool timed = false;
    if (buffer != nullptr && segment != nullptr && GST_BUFFER_PTS_IS_VALID(buffer)) {
      streamTime = static_cast<gint64>(gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer)));
      GstClock* clock = gst_element_get_clock(m_pPipeline);
      if (!preroll && clock != nullptr) {
        const GstClockTime running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        const GstClockTime base = gst_element_get_base_time(m_pPipeline);
        // A picture is due at base time plus running time. With base 100 s, running 2 s and the
        // clock at 102.05 s, it is 50 ms late and counts against the 40 ms limit; a negative value
        // means early. Preroll pictures are left out, as they are not shown against a running
        // clock.
        lateness = static_cast<gint64>(gst_clock_get_time(clock)) - static_cast<gint64>(base + running);
        timed = true;
      }
      if (clock != nullptr) gst_object_unref(clock);
    }
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (m_pOutput != nullptr) Present(m_pOutput, sample);
    if (m_pLastSample != nullptr) gst_sample_unref(m_pLastSample);
    m_pLastSample = sample;
    if (streamTime >= 0) {
      std::lock_guard<std::mutex> position(m_mutex);
      m_shownPosition = streamTime;
    }
    if (timed) {
      ++m_timings.frames;
      if (lateness > m_timings.worstLateness) m_timings.worstLateness = lateness;
      if (lateness > kLateLimit) ++m_timings.late;
    }
  }

  static GstFlowReturn OnPreroll(GstAppSink* sink, gpointer self) {
    static_cast<GstGraph*>(self)->Take(gst_app_sink_pull_preroll(sink), true);
    return GST_FLOW_OK;
  }
  static GstFlowReturn OnSample(GstAppSink* sink, gpointer self) {
    static_cast<GstGraph*>(self)->Take(gst_app_sink_pull_sample(sink), false);
    return GST_FLOW_OK;
  }

  GstElement* m_pPipeline = nullptr;
  GstElement* m_pAudioSink = nullptr;  // owned by the pipeline
  GstBus* m_pBus = nullptr;

  std::mutex m_mutex;  // below, against the bus and streaming threads
  std::condition_variable m_changed;
  bool m_bPrerolled = false;
  bool m_bOpen = false;
  bool m_bMissing = false;
  bool m_bSinkFailed = false;
  bool m_bRunning = false;
  HRESULT m_openError = kS_OK;
  gint64 m_shownPosition = -1;  // nanoseconds, the stream time of the picture shown

  // The fields from here to m_nVolume are not touched by the bus or streaming callbacks, so the
  // playback calls use them without a lock.
  bool m_bAudio = false;
  SIZE m_size{0, 0};
  double m_dFrameRate = 0.0;
  int64_t m_duration = 0;
  int64_t m_nFrames = 0;
  double m_dRate = 1.0;
  long m_nVolume = 0;

  std::mutex m_frameMutex;  // the output, the last picture and the timings
  VideoOutput* m_pOutput = nullptr;
  GstSample* m_pLastSample = nullptr;
  VideoGraphTimings m_timings;
};

// Discards the sound; with sync it does so at the pace of the clock, so a silent medium still
// lasts its real time.
GstElement* MakeFakeSink(bool sync) {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (sink != nullptr) g_object_set(sink, "sync", sync ? TRUE : FALSE, nullptr);
  return sink;
}

}  // namespace

bool GStreamerVideoGraphs::Available() { return StartGStreamer(); }

std::unique_ptr<VideoGraph> GStreamerVideoGraphs::Open(const std::string& unixPath, HRESULT* hr) {
  *hr = kE_FAIL;
  if (!StartGStreamer()) return nullptr;
  const bool sync = m_sinks != Sinks::Unsynchronised;
  // Tries the system sink first when it was asked for, then a fake one. For the other choices both
  // entries are false, and the break below ends the loop after one attempt.
  for (bool system : {m_sinks == Sinks::System, false}) {
    GstElement* sink = system ? gst_element_factory_make("autoaudiosink", nullptr) : MakeFakeSink(sync);
    if (sink == nullptr) sink = MakeFakeSink(sync);
    if (sink == nullptr) return nullptr;
    auto graph = std::make_unique<GstGraph>();
    bool sinkFailed = false;
    *hr = graph->Start(unixPath, sink, sync, &sinkFailed);
    // Success codes are zero or positive, so a partial render also returns its graph. A failed
    // graph is destroyed at the end of the pass, before the next pipeline is built.
    if (*hr >= 0) return graph;
    // Without a sound device the medium still plays, silently.
    if (!sinkFailed || !system) break;
  }
  return nullptr;
}

VideoGraphTimings GetVideoGraphTimings(VideoGraph& graph) {
  // A graph of another kind yields default timings.
  auto* gst = dynamic_cast<GstGraph*>(&graph);
  return gst != nullptr ? gst->Timings() : VideoGraphTimings();
}

}  // namespace platform
