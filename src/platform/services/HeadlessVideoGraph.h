// The video service of tests and of every run without a real one: graphs that play on
// the platform's clock (the virtual clock when headless), make no sound and record
// every call. A file's media is the one set for its path, else the default below; an
// empty file is of no type a graph knows. Pictures are solid grey, the frame's number
// (modulo 256) in each of blue, green and red, so that a test reads which frame shows.
// The end of the media is reached only when a test calls Complete.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/services/VideoGraph.h"

namespace platform {

class HeadlessVideoGraph;

class HeadlessVideoGraphs : public VideoGraphService {
 public:
  struct Media {
    int64_t duration = 100000000;  // 10 s
    SIZE size{320, 240};           // 0, 0: audio only
    double frameRate = 25.0;
    bool audio = true;
    HRESULT openResult = kS_OK;
  };

  std::unique_ptr<VideoGraph> Open(const std::string& unixPath, HRESULT* hr) override;

  // Forgets the record, the media and the graphs.
  void Reset();
  // The graph opened last, while it lives; null otherwise.
  HeadlessVideoGraph* Last() const { return m_pLast; }

  std::map<std::string, Media> m_media;  // by Unix path
  Media m_default;
  // "open <path>", then the graphs' calls ("run", "pause", "stop", "position 250000",
  // "step -1", "rate 2", "volume -8000", "close").
  std::vector<std::string> m_calls;

 private:
  friend class HeadlessVideoGraph;
  HeadlessVideoGraph* m_pLast = nullptr;
};

class HeadlessVideoGraph : public VideoGraph {
 public:
  HeadlessVideoGraph(HeadlessVideoGraphs& owner, const HeadlessVideoGraphs::Media& media);
  ~HeadlessVideoGraph() override;

  bool HasVideo() const override { return m_media.size.cx > 0 && m_media.size.cy > 0; }
  SIZE VideoSize() const override { return HasVideo() ? m_media.size : SIZE{0, 0}; }
  bool HasAudio() const override { return m_media.audio; }
  int64_t Duration() override { return m_media.duration; }
  int64_t FrameCount() override;
  double FrameRate() const override { return HasVideo() ? m_media.frameRate : 0.0; }
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState() override { return kS_OK; }
  HRESULT SetPosition(int64_t position) override;
  HRESULT GetPosition(int64_t* position) override;
  HRESULT Step(int64_t frames) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;
  HRESULT SetVolume(long volume) override;
  HRESULT GetVolume(long* volume) override;
  void SetOutput(VideoOutput* output) override;
  HRESULT GetCurrentImage(std::vector<uint32_t>& pixels, int* width, int* height) override;

  // The media's end: the position goes there and EC_COMPLETE is queued.
  void Complete();
  // An error while playing (EC_ERRORABORT with hr).
  void Fail(HRESULT hr);
  bool IsRunning() const { return m_bRunning; }
  long Volume() const { return m_nVolume; }

 private:
  int64_t Now() const;
  void Hold();
  void Show();
  void Record(const std::string& call);

  HeadlessVideoGraphs& m_owner;
  HeadlessVideoGraphs::Media m_media;
  bool m_bRunning = false;
  int64_t m_position = 0;  // while held; while running, at m_nStartTick
  DWORD m_nStartTick = 0;
  double m_dRate = 1.0;
  long m_nVolume = 0;
  VideoOutput* m_pOutput = nullptr;
};

// The service CurrentVideoGraphs gives while none is installed; the headless platform's
// reset resets it.
HeadlessVideoGraphs& DefaultVideoGraphs();

}  // namespace platform
