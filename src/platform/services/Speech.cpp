/*
 * Implements speech in two forms: an engine that only logs its calls, and one that speaks through
 * espeak-ng. For the latter, callers put texts in a queue in a shared state, and a single worker
 * thread takes them out and synthesises one at a time. espeak-ng hands the samples to a callback
 * on the way, which passes them to the caller's sink or into a GStreamer pipeline. The library and
 * the sound output must be ready before the engine is built, since its constructor starts the
 * worker.
 */
#include "platform/services/Speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/services/ServiceSlot.h"
#include "platform/win32/CodePage.h"

namespace platform {

namespace {

using Slot = ServiceSlot<Speech, HeadlessSpeech>;

// ---- the recording engine

class RecordingAttributes : public TtsAttributes {
 public:
  explicit RecordingAttributes(std::shared_ptr<std::vector<std::string>> log) : m_log(std::move(log)) {}
  ~RecordingAttributes() override { m_log->push_back("release attributes"); }
  int Pitch() override { return m_pitch; }
  void SetPitch(int hertz) override {
    m_pitch = hertz;
    m_log->push_back("pitch " + std::to_string(hertz));
  }
  int Speed() override { return m_speed; }
  void SetSpeed(int wordsPerMinute) override {
    m_speed = wordsPerMinute;
    m_log->push_back("speed " + std::to_string(wordsPerMinute));
  }

 private:
  // Shared with the service and the engine, so the release entry can still be written after either
  // of them is gone.
  std::shared_ptr<std::vector<std::string>> m_log;
  int m_pitch = 100;
  int m_speed = 175;
};

class RecordingEngine : public TtsEngine {
 public:
  RecordingEngine(std::shared_ptr<std::vector<std::string>> log, bool attributes)
      : m_log(std::move(log)), m_attributes(attributes) {}
  ~RecordingEngine() override { m_log->push_back("release engine"); }
  void Speak(const std::string& text) override { m_log->push_back("speak " + text); }
  void Pause() override { m_log->push_back("pause"); }
  void Resume() override { m_log->push_back("resume"); }
  void Reset() override { m_log->push_back("reset"); }
  std::unique_ptr<TtsAttributes> Attributes() override {
    // Lets a test play an engine without pitch and speed control; callers must handle the null.
    if (!m_attributes) return nullptr;
    return std::make_unique<RecordingAttributes>(m_log);
  }

 private:
  std::shared_ptr<std::vector<std::string>> m_log;
  bool m_attributes;
};

// ---- espeak-ng

constexpr int kSampleRate = 22050;

// What the engine and its attributes share with the worker thread.
struct EspeakState {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> queue;  // UTF-8 texts still to speak
  // Set by Reset and read by the synthesis callback to break off the current text; cleared when
  // the worker takes the next one.
  bool resetting = false;
  // Asks the worker to end, which it does only once the queue is empty.
  bool stopping = false;
  int pitchHz = 0;
  int speedWpm = 175;
  EspeakSpeech::Sink sink;
  GstElement* pipeline = nullptr;
  GstElement* source = nullptr;
  // Running total that gives each buffer its start time; it carries on from one text to the next.
  guint64 samplesPushed = 0;

  void Push(const short* samples, int count) {
    // A sink takes the samples in place of the pipeline, which is not opened in that case.
    if (sink) {
      sink(samples, count);
      return;
    }
    if (source == nullptr) return;
    const gsize bytes = static_cast<gsize>(count) * sizeof(short);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(buffer, 0, samples, bytes);
    // The time follows from the samples already pushed: after 11025 of them the next buffer starts
    // at 0.5 s. The scaling helper keeps the large product from overflowing 64 bits.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(samplesPushed, GST_SECOND, kSampleRate);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(static_cast<guint64>(count), GST_SECOND, kSampleRate);
    samplesPushed += static_cast<guint64>(count);
    // The push takes over the buffer's reference, so it is not released here.
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
  }
};

// espeak-ng calls this during espeak_Synth with blocks of samples; returning 1 stops the synthesis
// and 0 lets it go on. The state arrives as the user data given to espeak_Synth.
int SynthCallback(short* wav, int count, espeak_EVENT* events) {
  auto* state = static_cast<EspeakState*>(events != nullptr ? events->user_data : nullptr);
  if (state == nullptr) return 0;
  {
    // The lock covers only the flag: it is released before Push, so a slow sink does not hold up
    // Speak or Reset.
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->resetting) return 1;
  }
  // espeak-ng marks the end of synthesis with a null wav, which carries no samples.
  if (wav != nullptr && count > 0) state->Push(wav, count);
  return 0;
}

class EspeakAttributes : public TtsAttributes {
 public:
  explicit EspeakAttributes(std::shared_ptr<EspeakState> state) : m_state(std::move(state)) {}
  int Pitch() override { return m_state->pitchHz; }
  void SetPitch(int hertz) override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Takes effect with the next text taken from the queue, as the worker reads the pitch once for
    // each text.
    m_state->pitchHz = hertz;
  }
  int Speed() override { return m_state->speedWpm; }
  void SetSpeed(int wordsPerMinute) override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->speedWpm = wordsPerMinute;
  }

 private:
  // Shared ownership keeps the settings valid even if the attributes outlive the engine.
  std::shared_ptr<EspeakState> m_state;
};

class EspeakEngine : public TtsEngine {
 public:
  explicit EspeakEngine(std::shared_ptr<EspeakState> state) : m_state(std::move(state)) {
    m_worker = std::thread([this] { Work(); });
  }
  // The texts already given are finished before the engine goes.
  ~EspeakEngine() override {
    {
      std::lock_guard<std::mutex> lock(m_state->mutex);
      m_state->stopping = true;
    }
    m_state->wake.notify_all();
    // The worker must be finished before the pipeline is taken down, because its callback still
    // pushes into the source.
    m_worker.join();
    if (m_state->pipeline != nullptr) {
      // Marks the end of the samples, so that the sound still buffered can play out before the
      // teardown.
      gst_app_src_end_of_stream(GST_APP_SRC(m_state->source));
      GstBus* bus = gst_element_get_bus(m_state->pipeline);
      // Returns at the end of the sound or on an error, and gives up after 30 seconds so that a
      // stalled output cannot block the destructor forever.
      GstMessage* done = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                                    static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
      if (done != nullptr) gst_message_unref(done);
      gst_object_unref(bus);
      // GStreamer requires an element to be in the NULL state before its last reference goes.
      gst_element_set_state(m_state->pipeline, GST_STATE_NULL);
      gst_object_unref(m_state->source);
      gst_object_unref(m_state->pipeline);
      m_state->pipeline = m_state->source = nullptr;
    }
  }
  void Speak(const std::string& text) override {
    {
      std::lock_guard<std::mutex> lock(m_state->mutex);
      // Converted here because the worker tells espeak-ng that the text is UTF-8.
      m_state->queue.push_back(Cp1252ToUtf8(text));
    }
    m_state->wake.notify_all();
  }
  // espeak-ng's own output cannot pause: the sound pipeline does.
  void Pause() override {
    if (m_state->pipeline != nullptr) gst_element_set_state(m_state->pipeline, GST_STATE_PAUSED);
  }
  void Resume() override {
    if (m_state->pipeline != nullptr) gst_element_set_state(m_state->pipeline, GST_STATE_PLAYING);
  }
  void Reset() override {
    {
      // Emptying the queue and raising the flag under one lock keeps the worker from taking an old
      // text between the two.
      std::lock_guard<std::mutex> lock(m_state->mutex);
      m_state->queue.clear();
      m_state->resetting = true;
    }
    m_state->wake.notify_all();
    if (m_state->pipeline != nullptr) {
      // Flushes sound already handed to the pipeline, which clearing the queue cannot reach. FALSE
      // keeps the running time, in line with the sample count, which is not reset either.
      gst_element_send_event(m_state->pipeline, gst_event_new_flush_start());
      gst_element_send_event(m_state->pipeline, gst_event_new_flush_stop(FALSE));
    }
  }
  std::unique_ptr<TtsAttributes> Attributes() override { return std::make_unique<EspeakAttributes>(m_state); }

 private:
  void Work() {
    for (;;) {
      std::string text;
      int pitch = 0, speed = 0;
      {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        // The predicate guards against spurious wakeups, and against the wakeup from Reset, which
        // leaves the queue empty.
        m_state->wake.wait(lock, [&] { return m_state->stopping || !m_state->queue.empty(); });
        // An empty queue here means stopping is set; while texts remain they are spoken first.
        if (m_state->queue.empty()) return;
        text = std::move(m_state->queue.front());
        m_state->queue.pop_front();
        // The previous espeak_Synth has returned by now, as this same thread ran it, so a reset
        // meant for the old text cannot be lost.
        m_state->resetting = false;
        pitch = m_state->pitchHz;
        speed = m_state->speedWpm;
      }
      int rate = 0, gap = 0;
      EspeakSpeech::MapSpeed(speed, rate, gap);
      espeak_SetParameter(espeakRATE, rate, 0);
      espeak_SetParameter(espeakWORDGAP, gap, 0);
      espeak_SetParameter(espeakPITCH, EspeakSpeech::MapPitch(pitch), 0);
      // Blocks until the text is synthesised or the callback stops it. The length includes the
      // terminating zero. The raw state pointer stays valid because the engine holds its share
      // until this thread is joined.
      espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE, nullptr,
                   m_state.get());
    }
  }

  std::shared_ptr<EspeakState> m_state;
  std::thread m_worker;
};

// The sound output: appsrc ! audioconvert ! audioresample ! autoaudiosink.
bool OpenSoundOutput(EspeakState& state) {
  if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
  GError* error = nullptr;
  // The caps must agree with what Push delivers: 16-bit mono samples at kSampleRate.
  GstElement* pipeline = gst_parse_launch(
      "appsrc name=speech format=time is-live=false "
      "caps=audio/x-raw,format=S16LE,rate=22050,channels=1,layout=interleaved "
      "! audioconvert ! audioresample ! autoaudiosink",
      &error);
  // GStreamer may report a recoverable error and still return a pipeline, so the pointer decides
  // and the error is just freed.
  if (error != nullptr) g_error_free(error);
  if (pipeline == nullptr) return false;
  state.pipeline = pipeline;
  // This returns a reference of its own, released separately from the pipeline's.
  state.source = gst_bin_get_by_name(GST_BIN(pipeline), "speech");
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (state.source != nullptr) gst_object_unref(state.source);
    gst_object_unref(pipeline);
    state.pipeline = state.source = nullptr;
    return false;
  }
  return true;
}

}  // namespace

Speech& CurrentSpeech() { return Slot::Current(); }

void SetSpeech(Speech* speech) { Slot::Install(speech); }

bool Speech::EngineInstalled() {
  const std::string path = EngineFilePath();
  std::error_code error;
  // With the error code, a path that cannot be examined counts as not installed instead of
  // throwing.
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::unique_ptr<TtsEngine> HeadlessSpeech::CreateEngine() {
  // Logged before the check, so a refused creation leaves an entry too.
  m_log->push_back("create");
  if (!m_canCreate) return nullptr;
  return std::make_unique<RecordingEngine>(m_log, m_hasAttributes);
}

void HeadlessSpeech::ShowWaitWindow(void*) {
  m_log->push_back("wait shown");
  m_waitLines = {"Starting Text-To-Speech Engine.", "Please Wait..."};
}

void HeadlessSpeech::DestroyWaitWindow() { m_log->push_back("wait destroyed"); }

std::string EspeakSpeech::EngineFilePath() {
  // The folder espeak-ng would initialise from: ESPEAK_DATA_PATH, else its own.
  espeak_ng_InitializePath(nullptr);
  const char* data = nullptr;
  espeak_Info(&data);
  if (data == nullptr || *data == '\0') return {};
  return std::string(data) + "/phontab";
}

std::unique_ptr<TtsEngine> EspeakSpeech::CreateEngine() {
  if (!EngineInstalled()) return nullptr;
  // espeak-ng is initialised once for the process: a second start after its end hangs
  // in its own threads, so it is never ended.
  static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
  // The rate is fixed in the caps and the timestamps, so another one is refused. A failed start
  // gives a negative value and ends here as well, on later calls too, since the result is kept.
  if (rate != kSampleRate) return nullptr;
  if (espeak_SetVoiceByName("en") != EE_OK) return nullptr;
  // These settings belong to the whole library and an earlier engine may have changed them; they
  // are put back before being read below as the new engine's defaults.
  espeak_SetParameter(espeakRATE, espeakRATE_NORMAL, 0);
  // Pitch 50 becomes 47 + (50 * 153 + 50) / 100 = 124 Hz in the state, and MapPitch turns 124 back
  // into 50.
  espeak_SetParameter(espeakPITCH, 50, 0);
  espeak_SetParameter(espeakWORDGAP, 0, 0);
  espeak_SetSynthCallback(SynthCallback);
  auto state = std::make_shared<EspeakState>();
  state->sink = m_sink;
  // espeak-ng's default pitch, in hertz.
  state->pitchHz = 47 + (espeak_GetParameter(espeakPITCH, 1) * 153 + 50) / 100;
  state->speedWpm = espeak_GetParameter(espeakRATE, 1);
  if (!m_sink && !OpenSoundOutput(*state)) return nullptr;
  return std::make_unique<EspeakEngine>(std::move(state));
}

// From 80 words a minute up the speed passes through unchanged. At 40, a word should take 1500 ms;
// the missing 750 ms are 20.8 units of gap, rounded to 21.
void EspeakSpeech::MapSpeed(int wordsPerMinute, int& rate, int& wordGap) {
  if (wordsPerMinute >= 80) {
    rate = wordsPerMinute;
    wordGap = 0;
    return;
  }
  // espeak-ng goes no slower than 80 words a minute: the pauses between words make up
  // the rest of each word's time. At that rate a word takes 750 ms and one unit of word
  // gap measures about 36 ms.
  rate = 80;
  // Zero and negative speeds count as 1, which avoids a division by zero.
  const double v = std::max(wordsPerMinute, 1);
  wordGap = std::max(0, static_cast<int>(std::lround((80.0 / v - 1.0) * 750.0 / 36.0)));
}

// Linear from 47 Hz at 0 to 200 Hz at 100; values outside that range are not clamped here.
int EspeakSpeech::MapPitch(int hertz) { return static_cast<int>(std::lround((hertz - 47) * 100.0 / 153.0)); }

}  // namespace platform
