// The video playing service: a graph plays one media file, shows its pictures through a
// VideoOutput into a window of ours and tells its end and its errors as events posted to
// a notify window. Times are in 100-ns units. Results are HRESULT values of the graph's
// own model (the table below); a graph never touches a window from its own threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

typedef int32_t HRESULT;

namespace platform {

// Result codes.
inline constexpr HRESULT kS_OK = 0;
inline constexpr HRESULT kS_FALSE = 1;
inline constexpr HRESULT kE_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT kE_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT kE_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT kE_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT kVFW_E_UNKNOWN_FILE_TYPE = static_cast<HRESULT>(0x80040240u);
inline constexpr HRESULT kVFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);
inline constexpr HRESULT kVFW_S_PARTIAL_RENDER = 0x00040242;
inline constexpr HRESULT kVFW_S_STATE_INTERMEDIATE = 0x00040237;

// Graph events.
inline constexpr long kEC_COMPLETE = 0x01;
inline constexpr long kEC_ERRORABORT = 0x03;
inline constexpr long kEC_FULLSCREEN_LOST = 0x12;

// The volume that counts as silence, in hundredths of a decibel; 0 is full volume.
inline constexpr long kVolumeSilent = -8000;

// The newest picture of a video and the window that shows it. Any thread hands in
// pictures; the window is asked to repaint through a posted message (at most one in
// the queue), and paints on its own thread, the picture stretched to the rectangle.
class VideoOutput {
 public:
  // `window` gets `message` (wParam and lParam 0) when a new picture arrived.
  void SetWindow(HWND window, UINT message);
  // 32-bit pixels in the byte order B, G, R, x, rows top down.
  void Present(const uint8_t* pixels, int width, int height, int stride);
  // The window took the message: the next picture may post again.
  void Posted() { m_bPosted = false; }
  // Stretches the picture into the rectangle of hdc; FALSE when there is none yet.
  BOOL Paint(HDC hdc, const RECT& rect);
  // Fits the picture into the rectangle keeping its aspect, black around it.
  BOOL PaintFitted(HDC hdc, const RECT& rect);
  // The picture's size; 0, 0 before the first.
  SIZE PictureSize();
  // Pictures presented and pictures painted so far.
  unsigned Presented() const { return m_nPresented; }
  unsigned Painted() const { return m_nPainted; }
  void Clear();

 private:
  std::mutex m_mutex;
  std::vector<uint32_t> m_pixels;
  int m_nWidth = 0;
  int m_nHeight = 0;
  HWND m_hWnd = nullptr;
  UINT m_nMessage = 0;
  bool m_bPosted = false;
  bool m_bFresh = false;
  unsigned m_nPresented = 0;
  unsigned m_nPainted = 0;
};

class VideoGraph {
 public:
  virtual ~VideoGraph() = default;

  // A video stream with a size; its size (0, 0 without one).
  virtual bool HasVideo() const = 0;
  virtual SIZE VideoSize() const = 0;
  virtual bool HasAudio() const = 0;
  // The length in 100-ns units; the count of frames and their rate (0 without video).
  virtual int64_t Duration() = 0;
  virtual int64_t FrameCount() = 0;
  virtual double FrameRate() const = 0;

  // Run plays; Pause holds on the current frame (shown); Stop holds too, the graph's
  // stopped state being a held one here.
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  // kVFW_S_STATE_INTERMEDIATE while a change of state is under way.
  virtual HRESULT GetState() = 0;
  // Accurate, flushing seeks.
  virtual HRESULT SetPosition(int64_t position) = 0;
  virtual HRESULT GetPosition(int64_t* position) = 0;
  // Frames forward (n > 0) or back (n < 0) from the current one, held there.
  virtual HRESULT Step(int64_t frames) = 0;
  // A refused rate (0 and below included) is kE_INVALIDARG and the rate stays.
  virtual HRESULT SetRate(double rate) = 0;
  virtual HRESULT GetRate(double* rate) = 0;
  // Hundredths of a decibel, kVolumeSilent and below silent; kE_NOTIMPL without audio.
  virtual HRESULT SetVolume(long volume) = 0;
  virtual HRESULT GetVolume(long* volume) = 0;

  // Where the pictures go (null: nowhere).
  virtual void SetOutput(VideoOutput* output) = 0;
  // The current picture as 32-bit B, G, R, x pixels, rows top down.
  virtual HRESULT GetCurrentImage(std::vector<uint32_t>& pixels, int* width, int* height) = 0;

  // Events are queued and `message` posted to `window` for each; null stops posting.
  void SetNotifyWindow(HWND window, UINT message);
  // The next queued event; false when there is none. `param` is the event's HRESULT for
  // kEC_ERRORABORT.
  bool GetEvent(long* code, long* param);

 protected:
  // Any thread.
  void QueueEvent(long code, long param);

 private:
  std::mutex m_eventMutex;
  std::vector<std::pair<long, long>> m_events;
  HWND m_hNotify = nullptr;
  UINT m_nNotifyMessage = 0;
};

class VideoGraphService {
 public:
  virtual ~VideoGraphService() = default;
  // Builds the graph of a file (a Unix path). *hr gets kS_OK, kVFW_S_PARTIAL_RENDER when
  // some streams do not play, or the failure; null on failure.
  virtual std::unique_ptr<VideoGraph> Open(const std::string& unixPath, HRESULT* hr) = 0;
};

// The service in use: the recording one of HeadlessVideoGraph.h until another is
// installed. Null restores it.
VideoGraphService& CurrentVideoGraphs();
void SetVideoGraphs(VideoGraphService* service);

}  // namespace platform
