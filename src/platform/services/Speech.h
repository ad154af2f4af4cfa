// The speech service behind the speech commands: an engine that speaks text, with
// attributes for its pitch and speed. The default one is headless: a recording engine
// that a test configures (installed or not, whether it can be made); the windowing
// backend installs the real one on espeak-ng.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Pitch in hertz (47..200 reach the engine) and speed in words per minute (30..449).
class TtsAttributes {
 public:
  virtual ~TtsAttributes() = default;
  virtual int Pitch() = 0;
  virtual void SetPitch(int hertz) = 0;
  virtual int Speed() = 0;
  virtual void SetSpeed(int wordsPerMinute) = 0;
};

class TtsEngine {
 public:
  virtual ~TtsEngine() = default;
  // Queues Windows-1252 plain text; returns at once. Texts are spoken in order.
  virtual void Speak(const std::string& text) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Cuts the text being spoken short and drops the queued ones.
  virtual void Reset() = 0;
  // The attributes interface, or null when the engine has none.
  virtual std::unique_ptr<TtsAttributes> Attributes() = 0;
};

class Speech {
 public:
  virtual ~Speech() = default;
  // The file whose presence marks an installed engine (empty: none can be).
  virtual std::string EngineFilePath() = 0;
  bool EngineInstalled();
  // The engine with its default voice and its sound output open, or null.
  virtual std::unique_ptr<TtsEngine> CreateEngine() = 0;
  // The small window that stands over `owner` while the engine starts: shown and
  // painted at once, then destroyed.
  virtual void ShowWaitWindow(void* owner) = 0;
  virtual void DestroyWaitWindow() = 0;
};

// The service in use: the default headless one until another is installed.
Speech& CurrentSpeech();
// Installs `speech` (not owned; it must outlive its use). Null restores the default.
void SetSpeech(Speech* speech);

// The headless service: records every call in `m_log`, shared by the engines and
// attributes it makes ("create", "speak <text>", "pause", "resume", "reset",
// "pitch <n>", "speed <n>", "release engine", "release attributes", "wait shown",
// "wait destroyed").
class HeadlessSpeech : public Speech {
 public:
  std::string EngineFilePath() override { return m_engineFile; }
  std::unique_ptr<TtsEngine> CreateEngine() override;
  void ShowWaitWindow(void* owner) override;
  void DestroyWaitWindow() override;

  std::string m_engineFile;
  bool m_canCreate = false;
  bool m_hasAttributes = true;
  // The wait window's lines as painted, in order.
  std::vector<std::string> m_waitLines;
  std::shared_ptr<std::vector<std::string>> m_log = std::make_shared<std::vector<std::string>>();
};

// espeak-ng: the engine file is its phoneme table in the data folder it uses
// (ESPEAK_DATA_PATH, else its own). Samples (16-bit mono, 22,050 Hz) go to `sink` when
// one is given, else to the system's sound output through GStreamer.
class EspeakSpeech : public Speech {
 public:
  using Sink = std::function<void(const short* samples, int count)>;
  explicit EspeakSpeech(Sink sink = nullptr) : m_sink(std::move(sink)) {}
  std::string EngineFilePath() override;
  std::unique_ptr<TtsEngine> CreateEngine() override;
  void ShowWaitWindow(void*) override {}
  void DestroyWaitWindow() override {}

  // The espeak-ng rate and word gap for a speed, and its pitch for a pitch in hertz.
  static void MapSpeed(int wordsPerMinute, int& rate, int& wordGap);
  static int MapPitch(int hertz);

 private:
  Sink m_sink;
};

}  // namespace platform
