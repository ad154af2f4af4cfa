/*
 * Plays media files for MCI commands through GStreamer's playbin. OpenDevice picks an audio sink
 * and lets GstDevice::Start preroll the file; after that, commands act on the pipeline while a
 * watch thread reads the bus for ends, loops and errors, and streaming threads hand over pictures
 * through Take. m_mutex guards the play state between commands and watch, m_frameMutex the window
 * and the last picture. Play posts a numbered message on the bus, by which the watch tells the end
 * of the current play from one left over.
 */
#include "platform/services/GStreamerMci.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/services/GStreamerFrames.h"
#include "platform/services/MciVideoWindow.h"

namespace platform {

namespace {

// How long an open waits for the file's first pictures and sound before it gives up
// (a large sound font takes seconds to load), and a state change for its end.
constexpr GstClockTime kOpenTimeout = 20 * GST_SECOND;
constexpr GstClockTime kStateTimeout = 3 * GST_SECOND;
// A "play ... wait" gives up this long after the range should have ended.
constexpr auto kWaitSlack = std::chrono::seconds(5);

// playbin's flags: pictures, sound, volume in software (no subtitles, no visualisation).
constexpr guint kPlayVideo = 0x1;
constexpr guint kPlayAudio = 0x2;
constexpr guint kPlaySoftVolume = 0x10;

// Messages of our own on a device's bus: the end of the device, and the start of a play
// (the ends of plays before it, still in the queue, are not this play's).
constexpr char kQuitMessage[] = "zvr-mci-quit";
constexpr char kPlayMessage[] = "zvr-mci-play";

// stat follows symbolic links, so a link to a regular file counts, while a folder or a missing
// path does not.
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StartGStreamer() {
  // The static runs the initialisation once, even with several threads calling; a failure is
  // remembered as well and not tried again.
  static const bool started = [] {
    GError* error = nullptr;
    bool ok = gst_init_check(nullptr, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    return ok;
  }();
  return started;
}

// Rounds down to whole milliseconds (1,999,999 ns gives 1) and turns zero and negative values into
// 0.
uint64_t ToMs(gint64 ns) { return ns > 0 ? static_cast<uint64_t>(ns / GST_MSECOND) : 0; }
gint64 ToNs(uint64_t ms) { return static_cast<gint64>(ms) * static_cast<gint64>(GST_MSECOND); }

// Sets `element`'s property when it has one (GStreamer versions differ).
void SetIfPresent(GstElement* element, const char* property, const GValue* value) {
  // GObject logs a warning when a property the class lacks is set, hence the look-up first.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), property) != nullptr)
    g_object_set_property(G_OBJECT(element), property, value);
}

// One open medium. Start must succeed before any command is given, and the object must stay at its
// address, because the watch thread and the picture callbacks hold `this`.
class GstDevice : public MciDevice {
 public:
  ~GstDevice() override {
    if (m_pBus != nullptr) {
      // The watch blocks on the bus without a timeout, so only this message ends it. It is joined
      // before the pipeline is released, since it seeks and pauses that pipeline. After a failed
      // Start there is no thread to join.
      gst_bus_post(m_pBus, gst_message_new_application(nullptr, gst_structure_new_empty(kQuitMessage)));
      if (m_watch.joinable()) m_watch.join();
    }
    if (m_pPipeline != nullptr) {
      // Going to NULL stops the streaming threads, so no callback reaches Take afterwards. It is
      // done before m_frameMutex is taken, as a thread still inside Take needs that mutex to
      // finish.
      gst_element_set_state(m_pPipeline, GST_STATE_NULL);
      gst_object_unref(m_pPipeline);
    }
    if (m_pBus != nullptr) gst_object_unref(m_pBus);
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (m_pLastSample != nullptr) gst_sample_unref(m_pLastSample);
  }

  // Builds the pipeline and waits until it has prerolled; false when the file does not
  // play (or the audio sink fails: `sinkFailed` then tells so).
  bool Start(const MciOpenRequest& request, GstElement* audioSink, bool* sinkFailed) {
    *sinkFailed = false;
    // For other device types the video flag stays off, so playbin leaves any pictures in the file
    // alone.
    const bool video = request.type == MciDeviceType::MpegVideo || request.type == MciDeviceType::AviVideo;
    m_pPipeline = gst_element_factory_make("playbin", nullptr);
    if (m_pPipeline == nullptr) {
      // Start takes over the sink even when it fails. The sink arrives with a floating reference,
      // so it is claimed and then dropped, which frees it.
      gst_object_unref(gst_object_ref_sink(audioSink));
      return false;
    }
    // Turns the floating reference into one of our own, the one the destructor releases.
    gst_object_ref_sink(m_pPipeline);
    gchar* uri = gst_filename_to_uri(request.unixPath.c_str(), nullptr);
    if (uri == nullptr) {
      gst_object_unref(gst_object_ref_sink(audioSink));
      return false;
    }
    g_object_set(m_pPipeline, "uri", uri, "flags", (video ? kPlayVideo : 0u) | kPlayAudio | kPlaySoftVolume,
                 "audio-sink", audioSink, nullptr);
    g_free(uri);
    if (video) {
      GstElement* sink = gst_element_factory_make("appsink", nullptr);
      if (sink != nullptr) {
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
        // BGRx keeps the whole picture in one plane, which is all that PresentVideoSample passes
        // on. With two buffers at most and dropping allowed, a slow window loses old pictures
        // instead of holding up the pipeline.
        g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 2u, "drop", TRUE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_preroll = &GstDevice::OnPreroll;
        callbacks.new_sample = &GstDevice::OnSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        g_object_set(m_pPipeline, "video-sink", sink, nullptr);
      }
    }
    g_signal_connect(m_pPipeline, "element-setup", G_CALLBACK(&GstDevice::OnElementSetup), nullptr);
    m_pBus = gst_element_get_bus(m_pPipeline);

    // PAUSED makes the pipeline preroll in the background; ASYNC_DONE on the bus then tells that
    // the sinks have their first data.
    if (gst_element_set_state(m_pPipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
    bool ready = false;
    for (;;) {
      // The watch thread does not run yet, so nothing else reads the bus here. Messages of other
      // types are dropped on the way, and a null result means that kOpenTimeout has passed.
      GstMessage* msg = gst_bus_timed_pop_filtered(
          m_pBus, kOpenTimeout, static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
      if (msg == nullptr) break;
      if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
        GstObject* src = GST_MESSAGE_SRC(msg);
        GstElement* sink = nullptr;
        // The error may come from an element inside the sink, as autoaudiosink is a bin around the
        // real one, so ancestors are checked too. `src` belongs to the message, which is therefore
        // released only after the check.
        g_object_get(m_pPipeline, "audio-sink", &sink, nullptr);
        *sinkFailed = sink != nullptr && src != nullptr &&
                      (src == GST_OBJECT(sink) || gst_object_has_as_ancestor(src, GST_OBJECT(sink)));
        if (sink != nullptr) gst_object_unref(sink);
        gst_message_unref(msg);
        break;
      }
      gst_message_unref(msg);
      ready = true;
      break;
    }
    if (!ready) return false;
    gint audio = 0;
    gint pictures = 0;
    g_object_get(m_pPipeline, "n-audio", &audio, "n-video", &pictures, nullptr);
    // A file that prerolls but has neither sound nor pictures is refused.
    if (audio <= 0 && pictures <= 0) return false;
    if (pictures > 0) ReadVideoFormat();
    // Started last, so that a failed open has no thread and the video fields are complete before a
    // second thread exists.
    m_watch = std::thread([this] { Watch(); });
    return true;
  }

  Mode GetMode() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mode;
  }

  uint64_t Length() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return LengthLocked();
  }

  uint64_t Position() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return PositionLocked();
  }

  // The rate and the two values below are written only during Start, so they are read without a
  // lock.
  double FrameRate() override { return m_dRate; }
  bool HasVideo() override { return m_bVideo; }
  SIZE VideoSize() override { return m_size; }

  bool Play(std::optional<uint64_t> from, std::optional<uint64_t> to, bool repeat) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without `from` the play goes on from the present position, which after a finished play is
    // the end of its range.
    const uint64_t start = from ? *from : PositionLocked();
    GstSeekFlags flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE |
                                                   (repeat ? GST_SEEK_FLAG_SEGMENT : 0));
    // The start of the play goes on the bus before the seek: the source may push a short
    // range to its end, and post its segment-done, before the seek call has returned. A
    // play that goes on is held first, so that no end of it can follow the start.
    if (m_mode == Mode::Playing && !Hold()) return false;
    // If the end of play 1 is still queued when play 2 starts, the watch meets it with m_nPlay at
    // 2 and m_nPlaySeen at 1 and ignores it.
    ++m_nPlay;
    gst_bus_post(m_pBus, gst_message_new_application(
                             nullptr, gst_structure_new(kPlayMessage, "play", G_TYPE_UINT, m_nPlay, nullptr)));
    m_from = start;
    m_to = to;
    m_bRepeat = repeat;
    m_bAtEnd = false;
    if (!SeekLocked(flags, start, to)) {
      // Whatever played before is over by now, so anyone in WaitForEnd is woken.
      m_mode = Mode::Stopped;
      m_changed.notify_all();
      return false;
    }
    if (gst_element_set_state(m_pPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return false;
    m_mode = Mode::Playing;
    return true;
  }

  void WaitForEnd() override {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A repeating play has no end to wait for, so the call returns at once.
    if (m_mode != Mode::Playing || m_bRepeat) return;
    const uint64_t end = m_to ? *m_to : LengthLocked();
    const uint64_t position = PositionLocked();
    const auto left = std::chrono::milliseconds(end > position ? end - position : 0);
    // At position 2000 in a range ending at 5000 this waits at most 3 + 5 seconds. The wait
    // releases m_mutex, without which the watch could not set the mode that ends it.
    m_changed.wait_for(lock, left + kWaitSlack, [this] { return m_mode != Mode::Playing; });
  }

  bool Pause() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Hold()) return false;
    m_mode = Mode::Paused;
    return true;
  }

  bool Resume() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (gst_element_set_state(m_pPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return false;
    m_mode = Mode::Playing;
    return true;
  }

  bool Stop() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A device that has failed stays NotReady; stopping it succeeds and changes nothing.
    if (m_mode == Mode::NotReady) return true;
    if (m_mode == Mode::Playing || m_mode == Mode::Paused) {
      m_lastPosition = PositionLocked();
      if (!Hold()) return false;
    }
    m_mode = Mode::Stopped;
    m_changed.notify_all();
    return true;
  }

  bool Seek(uint64_t position) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mode == Mode::Playing && !Hold()) return false;
    if (!SeekLocked(static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), position,
                    std::nullopt))
      return false;
    // A flushing seek prerolls anew, so this gives the new position up to kStateTimeout to take
    // effect.
    gst_element_get_state(m_pPipeline, nullptr, nullptr, kStateTimeout);
    m_bAtEnd = false;
    m_lastPosition = position;
    // Stopped also makes the watch ignore an end still queued from the play before; an earlier
    // error is not covered up.
    if (m_mode != Mode::NotReady) m_mode = Mode::Stopped;
    m_changed.notify_all();
    return true;
  }

  // MCI volume 1000 is playbin's 1.0, so 500 gives 0.5.
  void SetVolume(int volume) override { g_object_set(m_pPipeline, "volume", volume / 1000.0, nullptr); }
  void SetMute(bool mute) override { g_object_set(m_pPipeline, "mute", mute ? TRUE : FALSE, nullptr); }

  void SetVideoWindow(MciVideoWindow* window) override {
    // Present runs under the same mutex, so once this returns no streaming thread is still drawing
    // to the previous window.
    std::lock_guard<std::mutex> lock(m_frameMutex);
    m_pWindow = window;
    // A paused or stopped medium sends no new picture, so the last one is shown in the new window
    // at once.
    if (window != nullptr && m_pLastSample != nullptr) Present(window, m_pLastSample);
  }

 private:
  // The caller holds m_mutex, as for the other Locked methods. When the query fails or gives 0,
  // the last known length is returned.
  uint64_t LengthLocked() {
    gint64 ns = 0;
    if (gst_element_query_duration(m_pPipeline, GST_FORMAT_TIME, &ns) && ns > 0) m_length = ToMs(ns);
    return m_length;
  }

  uint64_t PositionLocked() {
    // After a natural end the position is exactly the end of the range, whatever the pipeline
    // would report.
    if (m_bAtEnd) return m_to ? *m_to : LengthLocked();
    gint64 ns = 0;
    if (gst_element_query_position(m_pPipeline, GST_FORMAT_TIME, &ns) && ns >= 0) m_lastPosition = ToMs(ns);
    const uint64_t length = LengthLocked();
    // Never beyond the length, once that is known; a failed query falls back to the last position
    // read.
    return length > 0 && m_lastPosition > length ? length : m_lastPosition;
  }

  bool SeekLocked(GstSeekFlags flags, uint64_t start, std::optional<uint64_t> stop) {
    // A stop of -1 means the end of the medium, and it also clears the stop that an earlier range
    // left behind.
    return gst_element_seek(m_pPipeline, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, ToNs(start),
                            GST_SEEK_TYPE_SET, stop ? ToNs(*stop) : -1);
  }

  // Pauses and waits until playback has really halted. Only an immediate refusal counts as
  // failure; a change still under way after kStateTimeout does not.
  bool Hold() {
    if (gst_element_set_state(m_pPipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
    gst_element_get_state(m_pPipeline, nullptr, nullptr, kStateTimeout);
    return true;
  }

  void ReadVideoFormat() {
    GstPad* pad = nullptr;
    // Asks for the pad of the first video stream; it comes with a reference that must be dropped.
    g_signal_emit_by_name(m_pPipeline, "get-video-pad", 0, &pad);
    if (pad == nullptr) return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    if (caps == nullptr) return;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    gint width = 0;
    gint height = 0;
    if (s != nullptr && gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height) &&
        width > 0 && height > 0) {
      gint parN = 1;
      gint parD = 1;
      // The size is the one to show, with square pixels: 720x576 at a pixel aspect of 16/15
      // becomes 768x576. The product is taken in 64 bits so that it cannot overflow.
      if (gst_structure_get_fraction(s, "pixel-aspect-ratio", &parN, &parD) && parN > 0 && parD > 0)
        width = static_cast<gint>(static_cast<gint64>(width) * parN / parD);
      m_bVideo = true;
      m_size = SIZE{width, height};
      gint rateN = 0;
      gint rateD = 1;
      // 30000/1001 gives about 29.97. A stream of variable rate carries 0/1 and leaves m_dRate at
      // 0.
      if (gst_structure_get_fraction(s, "framerate", &rateN, &rateD) && rateN > 0 && rateD > 0)
        m_dRate = static_cast<double>(rateN) / rateD;
    }
    gst_caps_unref(caps);
  }

  // The device's own thread: the ends of plays, loops and errors as they come.
  void Watch() {
    const GstMessageType types = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_SEGMENT_DONE |
                                                             GST_MESSAGE_ERROR | GST_MESSAGE_APPLICATION);
    for (;;) {
      GstMessage* msg = gst_bus_timed_pop_filtered(m_pBus, GST_CLOCK_TIME_NONE, types);
      if (msg == nullptr) continue;
      const GstMessageType type = GST_MESSAGE_TYPE(msg);
      if (type == GST_MESSAGE_APPLICATION) {
        const GstStructure* s = gst_message_get_structure(msg);
        // Read before the message is released, since the structure belongs to it.
        const bool quit = s != nullptr && gst_structure_has_name(s, kQuitMessage);
        guint play = 0;
        if (s != nullptr && gst_structure_has_name(s, kPlayMessage) && gst_structure_get_uint(s, "play", &play)) {
          std::lock_guard<std::mutex> lock(m_mutex);
          m_nPlaySeen = play;
        }
        gst_message_unref(msg);
        if (quit) return;
        continue;
      }
      gst_message_unref(msg);
      // Locked only after the message has been taken, so that commands can hold m_mutex while the
      // watch waits.
      std::lock_guard<std::mutex> lock(m_mutex);
      if (type == GST_MESSAGE_ERROR) {
        // Errors are not matched to a play number: any of them makes the device NotReady and wakes
        // whoever waits for the end.
        m_mode = Mode::NotReady;
      } else if (type == GST_MESSAGE_SEGMENT_DONE) {
        // The source has pushed the whole range, which has not been heard yet; a paused
        // loop also queues its next round now, or it would never come.
        if (m_bRepeat && m_nPlaySeen == m_nPlay && (m_mode == Mode::Playing || m_mode == Mode::Paused)) {
          // Round again without a flush, so that the loop has no gap.
          GstSeekFlags flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_SEGMENT | GST_SEEK_FLAG_ACCURATE);
          // Queues the same range again: a loop from 1000 to 3000 goes back to 1000, not to the
          // start of the file.
          SeekLocked(flags, m_from, m_to);
        }
        // The mode has not changed, so nobody is woken.
        continue;
      } else if (m_mode == Mode::Playing && m_nPlaySeen == m_nPlay) {
        // Makes PositionLocked report the end of the range. The pipeline is only paused, which
        // keeps it ready for the next seek or play.
        m_bAtEnd = true;
        m_mode = Mode::Stopped;
        gst_element_set_state(m_pPipeline, GST_STATE_PAUSED);
      } else {
        continue;
      }
      m_changed.notify_all();
    }
  }

  static void Present(MciVideoWindow* window, GstSample* sample) { PresentVideoSample(window, sample); }

  // Owns the sample it is given: it is kept for a window set later and released when the next one
  // comes or the device ends. A null sample leaves the last picture in place.
  void Take(GstSample* sample) {
    if (sample == nullptr) return;
    std::lock_guard<std::mutex> lock(m_frameMutex);
    if (m_pWindow != nullptr) Present(m_pWindow, sample);
    if (m_pLastSample != nullptr) gst_sample_unref(m_pLastSample);
    m_pLastSample = sample;
  }

  // Like OnSample, this runs on a streaming thread. The preroll picture is what a window shows
  // before any play.
  static GstFlowReturn OnPreroll(GstAppSink* sink, gpointer self) {
    static_cast<GstDevice*>(self)->Take(gst_app_sink_pull_preroll(sink));
    return GST_FLOW_OK;
  }
  static GstFlowReturn OnSample(GstAppSink* sink, gpointer self) {
    static_cast<GstDevice*>(self)->Take(gst_app_sink_pull_sample(sink));
    return GST_FLOW_OK;
  }

  // MIDI is rendered with the system's General MIDI sound font.
  static void OnElementSetup(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    // The signal comes for every element that playbin sets up, and only the one made by the
    // "fluiddec" factory needs a font. An element not made by a factory has none to ask.
    if (factory == nullptr || g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fluiddec") != 0)
      return;
    // Looked up once per process, so a font installed later is not noticed.
    static const std::string font = GStreamerMci::SoundFont();
    if (font.empty()) return;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_STRING);
    g_value_set_string(&value, font.c_str());
    SetIfPresent(element, "soundfont", &value);
    g_value_unset(&value);
  }

  GstElement* m_pPipeline = nullptr;
  GstBus* m_pBus = nullptr;
  std::thread m_watch;

  std::mutex m_mutex;  // the play state below, against the watch thread
  std::condition_variable m_changed;
  Mode m_mode = Mode::Stopped;
  bool m_bAtEnd = false;
  bool m_bRepeat = false;
  uint64_t m_from = 0;
  std::optional<uint64_t> m_to;
  uint64_t m_length = 0;
  uint64_t m_lastPosition = 0;
  guint m_nPlay = 0;      // plays started
  guint m_nPlaySeen = 0;  // the last play whose start the watch has seen

  bool m_bVideo = false;
  SIZE m_size{0, 0};
  double m_dRate = 0.0;

  std::mutex m_frameMutex;  // the window and the last picture, against the streaming threads
  MciVideoWindow* m_pWindow = nullptr;
  GstSample* m_pLastSample = nullptr;
};

GstElement* MakeFakeSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  // With sync the sink takes sound at the speed of the clock; without it a silent medium would
  // rush to its end.
  if (sink != nullptr) g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

// audioconvert ! audio/x-raw,format=S16LE ! wavenc ! filesink, as one bin.
GstElement* MakeWavSink(const std::string& path) {
  GstElement* bin = gst_bin_new(nullptr);
  GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  GstElement* encode = gst_element_factory_make("wavenc", nullptr);
  GstElement* file = gst_element_factory_make("filesink", nullptr);
  if (convert == nullptr || filter == nullptr || encode == nullptr || file == nullptr) {
    // Until the bin takes them the elements have floating references, so each is claimed and
    // dropped to free it.
    for (GstElement* e : {convert, filter, encode, file})
      if (e != nullptr) gst_object_unref(gst_object_ref_sink(e));
    gst_object_unref(gst_object_ref_sink(bin));
    return nullptr;
  }
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  g_object_set(file, "location", path.c_str(), nullptr);
  gst_bin_add_many(GST_BIN(bin), convert, filter, encode, file, nullptr);
  gst_element_link_many(convert, filter, encode, file, nullptr);
  GstPad* pad = gst_element_get_static_pad(convert, "sink");
  // The ghost pad gives the bin a sink pad of its own that leads to audioconvert, so playbin can
  // link to it as to a single sink.
  gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
  gst_object_unref(pad);
  return bin;
}

}  // namespace

GStreamerMci::GStreamerMci(AudioOutput output, std::string wavFolder)
    : m_output(output), m_wavFolder(std::move(wavFolder)) {}

GStreamerMci::~GStreamerMci() { CloseAll(); }

bool GStreamerMci::Available() { return StartGStreamer(); }

// The folder counts before the name: TimGM6mb.sf2 in the first folder wins over FluidR3_GM.sf2 in
// the second. Empty when none is found, and then the synthesiser keeps its own setting.
std::string GStreamerMci::SoundFont() {
  // The fuller font first when it is installed.
  for (const char* folder : {"/usr/share/sounds/sf2/", "/usr/share/soundfonts/"})
    for (const char* name : {"FluidR3_GM.sf2", "TimGM6mb.sf2", "default-GM.sf2"}) {
      std::string path = std::string(folder) + name;
      if (IsRegularFile(path)) return path;
    }
  return std::string();
}

std::unique_ptr<MciDevice> GStreamerMci::OpenDevice(const MciOpenRequest& request, MCIERROR* error) {
  *error = MCIERR_INVALID_FILE;
  if (!StartGStreamer()) {
    *error = MCIERR_HARDWARE;
    return nullptr;
  }
  // Counts attempts, not successes, so a failed open leaves a gap in the numbers of the WAV files.
  const unsigned number = ++m_nOpened;
  // The second round is reached only when the system's sound output fails, and it then uses a fake
  // sink. For any other failure the loop stops after the first.
  for (AudioOutput output : {m_output, AudioOutput::Synchronised}) {
    GstElement* sink = output == AudioOutput::System ? gst_element_factory_make("autoaudiosink", nullptr)
                       : output == AudioOutput::WavFiles
                           ? MakeWavSink(m_wavFolder + "/mci-" + std::to_string(number) + ".wav")
                           : MakeFakeSink();
    if (sink == nullptr) sink = MakeFakeSink();
    if (sink == nullptr) return nullptr;
    // A new device for each round, since a pipeline whose sink failed is not used again; the
    // failed one is destroyed at the end of its round.
    auto device = std::make_unique<GstDevice>();
    bool sinkFailed = false;
    if (device->Start(request, sink, &sinkFailed)) return device;
    // Without a sound device the medium still plays, silently.
    if (!sinkFailed || output != AudioOutput::System) break;
  }
  return nullptr;
}

}  // namespace platform
