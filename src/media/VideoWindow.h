// The video window: a child window of the player window over a video object's
// rectangle that plays one media file through the platform's video graph. It seeks in
// frames or in media time, sets the rate, the volume and full screen, turns the graph's
// end into the object's end mode and can take the first frame as the object's still
// picture. Every graph failure that matters goes to CBK_Error through the player
// window. The window lives on the user-interface thread; the graph's threads only post.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "document/ObjectHelpers.h"
#include "platform/services/VideoGraph.h"

class CVideoWnd final : public IVideoWindow {
 public:
  // The child window's control id, and the message of the graph's events.
  static constexpr int kControlId = 1234567;
  static constexpr UINT WM_GRAPH_NOTIFY = 0x8C7;

  // What the object asks of its window.
  struct Settings {
    BOOL bMute = FALSE;
    BOOL bLoop = FALSE;
    double dRate = 1.0;
    int nEndMode = 0;  // 0 to 3, any other is made 4
  };

  CVideoWnd(CPageObject* pObject, IPlayerWindow* pPlayer, const Settings& settings);
  ~CVideoWnd() override;
  CVideoWnd(const CVideoWnd&) = delete;
  CVideoWnd& operator=(const CVideoWnd&) = delete;

  // Makes the (hidden) child window of `parent` over `rect`; state kNoFile.
  BOOL Create(HWND parent, const RECT& rect);
  HWND GetSafeHwnd() const { return m_hWnd; }

  // IHostedWindow
  BOOL HasWindow() const override;
  void SetVisibleRegion(HRGN region, int left, int top) override;
  void Show(BOOL bShow) override { ShowWindowCommand(bShow ? 5 : 0); }
  void Move(const RECT& rect) override;

  // IVideoWindow
  BOOL ShowsStill() const override;
  BOOL GetShapeRegion(HRGN region) const override;
  int GetState() const override { return m_nState; }
  BOOL IsPaused() const override { return m_nState == kPaused ? TRUE : FALSE; }
  void Pause(BOOL bPause) override;
  int GetPlaybackState() const override { return m_nState; }
  BOOL HasGraph() const override { return m_pGraph ? TRUE : FALSE; }
  BOOL GetMediaInfo(VideoInfo& info) override;
  BOOL GetPosition(VideoInfo& info) override;
  int Load(const std::string& path, BOOL bGrab) override;
  BOOL HasPicture() const override { return m_pGraph && !m_bAudioOnly ? TRUE : FALSE; }
  void Play() override;
  void TogglePause() override;
  void Stop() override;
  void StopWhenReady() override { Cue(); }
  void Seek(int64_t value, BOOL bRelative, BOOL bStep) override;
  void SetRate(double rate) override;
  void ChangeRate(double delta) override;
  double GetRate() const override;
  void SetSize(int width, int height) override;
  SIZE GetWindowSize() const override;
  void SetFullScreen(BOOL bOn) override;
  BOOL IsFullScreen() const override { return m_bFullScreen; }
  void SetLoop(BOOL bOn) override { m_bLoop = bOn; }
  void SetMute(BOOL bOn) override;
  void SetTimeFormat(BOOL bFrames) override;
  RECT GetRect() const override { return m_rcWindow; }
  void SetRect(const RECT& rect) override;
  int GetEndMode() const override { return m_nEndMode; }
  void BeginClose() override;

  // Shows (a show command of ShowWindow) once the graph has settled, at most 5 s.
  void ShowWindowCommand(int nCmdShow);
  BOOL IsMuted() const override { return m_bMute; }
  BOOL IsLooping() const override { return m_bLoop; }
  BOOL IsFrameFormat() const { return m_bFrames; }
  // The time format seeks use: frames, else media time.
  BOOL UsesMediaTime() const override { return m_bFrames ? FALSE : TRUE; }
  BOOL UsesFrameTime() const override { return m_bFrames; }
  const std::string& GetFile() const { return m_strFile; }
  // The graph's events, as WM_GRAPH_NOTIFY handles them.
  void OnGraphEvent();
  // The pictures shown so far (for tests and measurements).
  platform::VideoOutput& Output() { return m_output; }
  platform::VideoGraph* Graph() { return m_pGraph.get(); }
  HWND GetFullScreenWindow() const { return m_hFullScreen; }

 private:
  static LRESULT Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HWND hWnd);
  void ReleaseGraph();
  void ReadDuration();
  void Cue();
  void GrabStillImage();
  HRESULT CheckResult(HRESULT hr);
  void LeaveFullScreen(bool bLost);
  // Performs the end mode; FALSE when that deleted the window.
  BOOL PerformEndMode();
  int64_t FrameUnits() const;

  CPageObject* m_pObject;
  IPlayerWindow* m_pPlayerWnd;
  HWND m_hWnd = nullptr;
  HWND m_hFullScreen = nullptr;
  RECT m_rcWindow{0, 0, 0, 0};
  HRGN m_hShape = nullptr;
  HRGN m_hVisible = nullptr;  // the last visible region set, window coordinates
  // The whole path, however long.
  std::string m_strFile;
  BOOL m_bAudioOnly = FALSE;
  BOOL m_bFrameFormat = FALSE;
  BOOL m_bMediaTimeFormat = FALSE;
  BOOL m_bFullScreen = FALSE;
  BOOL m_bMute = FALSE;
  BOOL m_bLoop = FALSE;
  BOOL m_bFrames = FALSE;  // the time format: frames, else media time
  int m_nState = kNoFile;
  double m_dRate = 1.0;
  long m_nVolume = 0;
  int64_t m_nDurationMs = 0;
  int64_t m_nFrames = 0;
  double m_dSecPerFrame = 0.0;
  int m_nEndMode = 0;
  BOOL m_bEventsOn = TRUE;
  std::unique_ptr<platform::VideoGraph> m_pGraph;
  platform::VideoOutput m_output;
  // Cleared when the window goes, for the code that ran an end action meanwhile.
  std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
