/*
 * Plays a media file in a child window, or in a topmost full-screen window, through a graph that
 * delivers its pictures to m_output. Create makes the window and hands it to the output; Load
 * opens a file and leaves it cued, and Play, Pause, Stop and Seek work on the graph from there.
 * Graph events and new pictures come back as window messages to one procedure that serves both
 * windows. Actions sent to the player window may delete this object, so Load and PerformEndMode
 * keep a copy of the shared alive flag and test it afterwards.
 */
#include "media/VideoWindow.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentHost.h"
#include "document/PageObject.h"
#include "document/RecordReader.h"
#include "document/ShapeRegion.h"
#include "document/TimerIds.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowShape.h"

namespace {

constexpr char kClassName[] = "ZvrVideoWindow";
constexpr char kFullScreenClass[] = "ZvrVideoFullScreen";
// A picture arrived (posted by the output, at most one in the queue).
constexpr UINT kFrameMessage = WM_USER + 1;
// The full-screen window lost the activation.
constexpr UINT kFullScreenLost = WM_USER + 2;
constexpr UINT kVideoTimePeriod = 500;
// Show waits this long at most for the graph to settle, in steps of 100 ms.
constexpr int kShowWaitSteps = 50;
constexpr DWORD kShowWaitStep = 100;
// The media-info name is cut at this many characters.
constexpr size_t kMaxInfoName = 256;
// A still picture no larger than the document's own pictures may be.
constexpr int kMaxStillSide = 32767;
// Graph times count units of 100 ns, so 10000 of them make a millisecond.
constexpr uint64_t kUnitsPerMs = 10000;

// The static local registers both classes once. They start with DefWindowProc; the real procedure
// is installed after creation, when the window's user data can point to its object.
void RegisterClasses() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = kClassName;
    RegisterClass(&wc);
    wc.lpszClassName = kFullScreenClass;
    RegisterClass(&wc);
    return true;
  }();
  (void)registered;
}

// Limits the product to half the 64-bit range, which leaves Seek room to add the current position
// without overflow.
int64_t SatMul(int64_t a, int64_t b) {
  const long double p = static_cast<long double>(a) * b;
  if (p > static_cast<long double>(INT64_MAX / 2)) return INT64_MAX / 2;
  if (p < static_cast<long double>(INT64_MIN / 2)) return INT64_MIN / 2;
  return a * b;
}

}  // namespace

CVideoWnd::CVideoWnd(CPageObject* pObject, IPlayerWindow* pPlayer, const Settings& settings)
    : m_pObject(pObject), m_pPlayerWnd(pPlayer) {
  m_bMute = settings.bMute;
  m_bLoop = settings.bLoop;
  m_dRate = settings.dRate;
  // Modes 0 to 3 are kept and any other value becomes 4, the mode in which the player window is
  // told of loading, starting and ending through actions 5, 6 and 8.
  m_nEndMode = settings.nEndMode >= 0 && settings.nEndMode <= 3 ? settings.nEndMode : 4;
}

CVideoWnd::~CVideoWnd() {
  *m_pAlive = false;
  // Full screen is left first, while the child window still exists to take the output back.
  if (m_bFullScreen) LeaveFullScreen(false);
  ReleaseGraph();
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
    // Detached before it is destroyed, so the messages that DestroyWindow sends no longer reach
    // this object.
    SetWindowLongPtr(m_hWnd, GWLP_USERDATA, 0);
    SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc));
    DestroyWindow(m_hWnd);
  }
  if (m_hShape != nullptr) DeleteObject(m_hShape);
  if (m_hVisible != nullptr) DeleteObject(m_hVisible);
}

BOOL CVideoWnd::Create(HWND parent, const RECT& rect) {
  RegisterClasses();
  m_rcWindow = rect;
  // The difference is taken in 64 bits, and a reversed rectangle gives 0 instead of a negative
  // size.
  const int width = std::max<int64_t>(0, int64_t(rect.right) - rect.left);
  const int height = std::max<int64_t>(0, int64_t(rect.bottom) - rect.top);
  m_hWnd = CreateWindowEx(0, kClassName, "", WS_CHILD | WS_CLIPSIBLINGS, rect.left, rect.top, width, height, parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(kControlId)), nullptr, nullptr);
  if (m_hWnd == nullptr) return FALSE;
  // The pointer is stored before the procedure is installed, so Proc finds its object from the
  // first message on.
  SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CVideoWnd::Proc));
  m_output.SetWindow(m_hWnd, kFrameMessage);
  m_nState = kNoFile;
  return TRUE;
}

BOOL CVideoWnd::HasWindow() const { return m_hWnd != nullptr && IsWindow(m_hWnd) ? TRUE : FALSE; }

void CVideoWnd::SetVisibleRegion(HRGN region, int left, int top) {
  if (!HasWindow() || region == nullptr) return;
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(copy, region, nullptr, RGN_COPY);
  // Moves the region from coordinates based at left and top to those of the window. With left 100
  // and the window at 130 it shifts by -30.
  OffsetRgn(copy, left - m_rcWindow.left, top - m_rcWindow.top);
  // An unchanged region ends here, which spares the repaint that SetWindowRgn would cause.
  if (m_hVisible != nullptr && EqualRgn(copy, m_hVisible)) {
    DeleteObject(copy);
    return;
  }
  // A separate copy is kept for the next comparison, since the one passed on belongs to the
  // window. CombineRgn needs an existing region as its target.
  if (m_hVisible == nullptr) m_hVisible = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(m_hVisible, copy, nullptr, RGN_COPY);
  // The window owns the region it is given.
  if (!SetWindowRgn(m_hWnd, copy, TRUE)) DeleteObject(copy);
}

void CVideoWnd::Move(const RECT& rect) { SetRect(rect); }

void CVideoWnd::SetRect(const RECT& rect) {
  m_rcWindow = rect;
  if (!HasWindow()) return;
  SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, std::max<int64_t>(0, int64_t(rect.right) - rect.left),
               std::max<int64_t>(0, int64_t(rect.bottom) - rect.top),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

BOOL CVideoWnd::ShowsStill() const {
  return m_nState == kNoFile || m_nState == kCued || m_nState == kClosing ? TRUE : FALSE;
}

BOOL CVideoWnd::GetShapeRegion(HRGN region) const {
  if (m_hShape == nullptr || region == nullptr) return FALSE;
  return CombineRgn(region, m_hShape, nullptr, RGN_COPY) != ERROR ? TRUE : FALSE;
}

HRESULT CVideoWnd::CheckResult(HRESULT hr) {
  // S_FALSE counts as success and is not reported. The result is passed through, so callers can
  // still test it for failure.
  if (hr != platform::kS_OK && hr != platform::kS_FALSE && m_pPlayerWnd) m_pPlayerWnd->ReportMediaError(hr);
  return hr;
}

void CVideoWnd::ReleaseGraph() {
  if (!m_pGraph) return;
  // Events first, so that nothing of this graph reaches the window afterwards.
  m_pGraph->SetNotifyWindow(nullptr, 0);
  // The graph was given a pointer to m_output, so it is taken back before the graph goes.
  m_pGraph->SetOutput(nullptr);
  m_pGraph.reset();
  m_output.Clear();
}

// Returns E_FAIL when no file is chosen, the path cannot be resolved or it names a folder; the
// earlier video then stays loaded. A file that fails to open is reported through CheckResult and
// returns 0 with the state kNoFile.
int CVideoWnd::Load(const std::string& path, BOOL bGrab) {
  std::string file = path;
  if (file.empty()) {
    // "Open Video": the player window asks the user.
    file = m_pPlayerWnd ? m_pPlayerWnd->ChooseVideoFile() : std::string();
    if (file.empty()) return platform::kE_FAIL;
  }
  const std::optional<std::string> unixPath = platform::ResolveWindowsPath(file);
  if (!unixPath || platform::WindowsFolderExists(file)) return platform::kE_FAIL;
  m_strFile = file;
  if (m_pGraph) {
    // The old video is hidden and the player window updated before its graph is released.
    ShowWindowCommand(SW_HIDE);
    if (m_pPlayerWnd) m_pPlayerWnd->UpdateNow();
    ReleaseGraph();
  }
  m_bAudioOnly = FALSE;
  m_bFrameFormat = m_bMediaTimeFormat = FALSE;
  HRESULT hr = platform::kE_FAIL;
  m_pGraph = platform::CurrentVideoGraphs().Open(*unixPath, &hr);
  CheckResult(hr);
  if (!m_pGraph) {
    m_nState = kNoFile;
    return 0;
  }
  m_bAudioOnly = m_pGraph->HasVideo() ? FALSE : TRUE;
  m_bMediaTimeFormat = TRUE;
  if (!m_bAudioOnly) {
    // Sound alone tells no events: it plays until it is stopped.
    m_pGraph->SetNotifyWindow(m_hWnd, WM_GRAPH_NOTIFY);
    m_pGraph->SetOutput(&m_output);
    // Zeros ask for no particular size: the window's rectangle is used, or the video's own size if
    // that is empty.
    SetSize(0, 0);
    CheckResult(m_pGraph->SetRate(m_dRate));
    m_bFrameFormat = m_pGraph->FrameRate() > 0 ? TRUE : FALSE;
  }
  // A frame format chosen for an earlier file falls back to milliseconds when this one has no
  // frame rate.
  if (m_bFrames && !m_bFrameFormat) m_bFrames = FALSE;
  ReadDuration();
  if (m_bMute) CheckResult(m_pGraph->SetVolume(platform::kVolumeSilent));
  m_bEventsOn = FALSE;
  Cue();
  if (bGrab) GrabStillImage();
  m_nState = kCued;
  if (m_pPlayerWnd) m_pPlayerWnd->KillTimer(doctimers::kVideoTime);
  if (m_nEndMode == 4 && m_pPlayerWnd) {
    // The local copy outlives this object. If action 5 deleted it, no member may be touched any
    // more.
    std::shared_ptr<bool> alive = m_pAlive;
    m_pPlayerWnd->PerformVideoAction(5, m_pObject);
    if (!*alive) return 0;
  }
  m_bEventsOn = TRUE;
  return 0;
}

// Pauses the graph but leaves m_nState alone, so Seek can still tell that the video was playing
// and run it again.
void CVideoWnd::Cue() {
  if (m_pGraph) CheckResult(m_pGraph->Pause());
}

void CVideoWnd::ReadDuration() {
  m_nDurationMs = 0;
  m_nFrames = 0;
  m_dSecPerFrame = 0;
  if (!m_pGraph) return;
  m_nFrames = m_bFrameFormat ? m_pGraph->FrameCount() : 0;
  // The cast keeps the division signed. A duration of 100000000 units gives 10000 ms, and with 250
  // frames that makes 0.04 seconds a frame.
  m_nDurationMs = m_pGraph->Duration() / static_cast<int64_t>(kUnitsPerMs);
  if (m_nFrames > 0) m_dSecPerFrame = m_nDurationMs * 0.001 / static_cast<double>(m_nFrames);
}

void CVideoWnd::SetSize(int width, int height) {
  if (!m_pGraph || m_bAudioOnly) return;
  int64_t w = int64_t(m_rcWindow.right) - m_rcWindow.left;
  int64_t h = int64_t(m_rcWindow.bottom) - m_rcWindow.top;
  if (w <= 0 || h <= 0) {
    const SIZE own = m_pGraph->VideoSize();
    w = own.cx;
    h = own.cy;
  }
  // A nonzero argument replaces its side only; the other keeps the value found above.
  if (width != 0) w = width;
  if (height != 0) h = height;
  w = std::clamp<int64_t>(w, 0, doclimits::kMaxCoord);
  h = std::clamp<int64_t>(h, 0, doclimits::kMaxCoord);
  if (m_pObject) {
    HRGN shape = nullptr;
    const ImageSlot& mask = m_pObject->m_images[2];
    if (mask.IsComplete()) shape = RegionFromPixels(mask.m_bits.data(), mask.m_nWidth, mask.m_nHeight, 3, 0, 127);
    // Without a usable mask the shape is the full rectangle.
    if (shape == nullptr) shape = CreateRectRgn(0, 0, static_cast<int>(w), static_cast<int>(h));
    if (m_hShape != nullptr) DeleteObject(m_hShape);
    m_hShape = shape;
  }
  SetRect(RECT{m_rcWindow.left, m_rcWindow.top, static_cast<LONG>(std::min<int64_t>(m_rcWindow.left + w, doclimits::kMaxCoord)),
               static_cast<LONG>(std::min<int64_t>(m_rcWindow.top + h, doclimits::kMaxCoord))});
}

SIZE CVideoWnd::GetWindowSize() const {
  if (m_bAudioOnly) return SIZE{0, 0};
  return SIZE{static_cast<LONG>(int64_t(m_rcWindow.right) - m_rcWindow.left),
              static_cast<LONG>(int64_t(m_rcWindow.bottom) - m_rcWindow.top)};
}

void CVideoWnd::ShowWindowCommand(int nCmdShow) {
  if (!HasWindow()) return;
  // Sound alone, or no graph, keeps the window hidden whatever command was asked for.
  if (m_bAudioOnly || !m_pGraph) {
    ShowWindow(m_hWnd, SW_HIDE);
    return;
  }
  if (nCmdShow == SW_SHOW) {
    // Holds up the caller while the graph is still changing state, for at most 50 times 100 ms, or
    // 5 seconds.
    for (int i = 0; i < kShowWaitSteps && m_pGraph->GetState() == platform::kVFW_S_STATE_INTERMEDIATE; ++i)
      Sleep(kShowWaitStep);
  }
  ShowWindow(m_hWnd, nCmdShow);
}

void CVideoWnd::Play() {
  if (!m_pGraph) return;
  // Any other state is ignored, so an ended video has to go through Stop or a new Load before it
  // plays again.
  if (m_nState != kStopped && m_nState != kCued && m_nState != kPaused) return;
  // Read before the state is overwritten: resuming from a pause must not send action 6 again.
  const bool newStart = m_nState != kPaused;
  CheckResult(m_pGraph->Run());
  m_nState = kPlaying;
  if (m_pPlayerWnd) m_pPlayerWnd->SetTimer(doctimers::kVideoTime, kVideoTimePeriod);
  if (m_nEndMode == 4 && m_bEventsOn && newStart && m_pPlayerWnd) m_pPlayerWnd->PerformVideoAction(6, m_pObject);
}

void CVideoWnd::Pause(BOOL bPause) {
  if (!m_pGraph) return;
  if (bPause) {
    // The state changes only when the graph accepted the call; a negative result means failure.
    if (CheckResult(m_pGraph->Pause()) >= 0) m_nState = kPaused;
  } else {
    if (CheckResult(m_pGraph->Run()) >= 0) m_nState = kPlaying;
  }
}

void CVideoWnd::TogglePause() { Pause(m_nState == kPaused ? FALSE : TRUE); }

void CVideoWnd::Stop() {
  if (!m_pGraph) return;
  // A cued video stays cued, so ShowsStill goes on returning TRUE for it.
  if (m_nState != kCued) m_nState = kStopped;
  CheckResult(m_pGraph->Stop());
  // Rewinding and cueing after the stop leaves the graph paused at the beginning.
  CheckResult(m_pGraph->SetPosition(0));
  Cue();
  if (m_pPlayerWnd) m_pPlayerWnd->KillTimer(doctimers::kVideoTime);
}

// 100-ns units of one step of the time format (a millisecond or a frame).
int64_t CVideoWnd::FrameUnits() const {
  if (!m_bFrames || !m_pGraph || m_pGraph->FrameRate() <= 0) return kUnitsPerMs;
  // At 25 frames a second a step is 400000 units. Without a usable frame rate the line above
  // returns a millisecond and avoids a division by zero.
  return std::llround(1e7 / m_pGraph->FrameRate());
}

void CVideoWnd::Seek(int64_t value, BOOL bRelative, BOOL bStep) {
  if (!m_pGraph) return;
  if (bStep) {
    // One frame each way in either format: in media time a frame's duration.
    m_nState = kPaused;
    CheckResult(m_pGraph->Step(value));
    return;
  }
  // In frames at 25 a second, 10 gives 4000000 units; in milliseconds, 1500 gives 15000000.
  int64_t target = SatMul(value, FrameUnits());
  if (bRelative) {
    int64_t now = 0;
    CheckResult(m_pGraph->GetPosition(&now));
    target = now + target;
  }
  if (target < 0) target = 0;
  CheckResult(m_pGraph->SetPosition(target));
  Cue();
  if (m_nState == kPlaying) CheckResult(m_pGraph->Run());
}

void CVideoWnd::SetRate(double rate) {
  if (!m_pGraph) return;
  // Only an accepted rate is remembered, and Load applies it to the next video.
  if (CheckResult(m_pGraph->SetRate(rate)) >= 0) m_dRate = rate;
}

void CVideoWnd::ChangeRate(double delta) {
  if (!m_pGraph || delta == 0) return;
  double now = 0;
  m_pGraph->GetRate(&now);
  SetRate(now + delta);
}

double CVideoWnd::GetRate() const {
  double rate = 0;
  if (m_pGraph) m_pGraph->GetRate(&rate);
  return rate;
}

void CVideoWnd::SetTimeFormat(BOOL bFrames) {
  // A format the loaded file does not offer is ignored and the current one stays.
  if (bFrames ? !m_bFrameFormat : !m_bMediaTimeFormat) return;
  m_bFrames = bFrames;
}

void CVideoWnd::SetMute(BOOL bOn) {
  if (!m_pGraph) return;
  long volume = 0;
  if (m_pGraph->GetVolume(&volume) < 0) return;  // no sound to silence
  if (CheckResult(m_pGraph->SetVolume(bOn ? platform::kVolumeSilent : 0)) >= 0) {
    // Remembered for the next Load, which silences the new graph too. Switching the sound on sets
    // volume 0, not an earlier level.
    m_bMute = bOn;
    m_nVolume = bOn ? platform::kVolumeSilent : 0;
  }
}

void CVideoWnd::SetFullScreen(BOOL bOn) {
  if (m_bAudioOnly || !m_pGraph) return;
  if (bOn && !m_bFullScreen) {
    RegisterClasses();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    m_hFullScreen = CreateWindowEx(WS_EX_TOPMOST, kFullScreenClass, "", WS_POPUP, 0, 0, width, height, nullptr,
                                   nullptr, nullptr, nullptr);
    if (m_hFullScreen == nullptr) return;
    SetWindowLongPtr(m_hFullScreen, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtr(m_hFullScreen, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CVideoWnd::Proc));
    if (m_pPlayerWnd) m_pPlayerWnd->CountFullScreenVideo(1);
    // Set before the window is shown, so that messages sent by the calls below already find full
    // screen in force.
    m_bFullScreen = TRUE;
    // From here on the output announces its pictures to the full-screen window; the graph itself
    // is not restarted.
    m_output.SetWindow(m_hFullScreen, kFrameMessage);
    ShowWindow(m_hFullScreen, SW_SHOW);
    SetForegroundWindow(m_hFullScreen);
    InvalidateRect(m_hFullScreen, nullptr, FALSE);
  } else if (!bOn && m_bFullScreen) {
    LeaveFullScreen(false);
  }
}

void CVideoWnd::LeaveFullScreen(bool bLost) {
  if (!m_bFullScreen) return;
  // Cleared first, so a nested call during the steps below returns at once.
  m_bFullScreen = FALSE;
  if (m_pPlayerWnd) m_pPlayerWnd->CountFullScreenVideo(-1);
  m_output.SetWindow(m_hWnd, kFrameMessage);
  HWND full = m_hFullScreen;
  m_hFullScreen = nullptr;
  if (full != nullptr && IsWindow(full)) {
    SetWindowLongPtr(full, GWLP_USERDATA, 0);
    SetWindowLongPtr(full, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc));
    DestroyWindow(full);
  }
  // When the activation was lost, another window has it, and the player must not take the
  // foreground back.
  if (!bLost && m_pPlayerWnd) {
    if (HWND player = m_pPlayerWnd->GetWindowHandle()) SetForegroundWindow(player);
    m_pPlayerWnd->UpdateNow();
  }
  if (HasWindow()) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CVideoWnd::BeginClose() {
  m_nState = kClosing;
  // With events off, a video that ends during closing no longer runs its end mode.
  m_bEventsOn = FALSE;
}

BOOL CVideoWnd::GetMediaInfo(VideoInfo& info) {
  if (!m_pGraph) return FALSE;
  std::string name = m_strFile;
  // Strips folder and extension: "C:\clips\intro.avi" gives "intro". Only the last dot counts, so
  // "a.b.avi" gives "a.b".
  const size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() > kMaxInfoName) name.resize(kMaxInfoName);
  info.strName = name;
  info.nSeconds = static_cast<DWORD>(std::clamp<int64_t>(m_nDurationMs / 1000, 0, UINT32_MAX));
  info.nFrames = static_cast<DWORD>(std::clamp<int64_t>(m_nFrames, 0, UINT32_MAX));
  return TRUE;
}

BOOL CVideoWnd::GetPosition(VideoInfo& info) {
  if (!m_pGraph) return FALSE;
  int64_t now = 0;
  if (m_pGraph->GetPosition(&now) < 0) return FALSE;
  if (m_bFrames) {
    info.nSeconds = 0;
    info.nFrames = static_cast<DWORD>(std::clamp<int64_t>(now / FrameUnits(), 0, UINT32_MAX));
    // A frame's start may lie a fraction of a unit before its time.
    const int64_t next = (now + FrameUnits() / 2) / FrameUnits();
    if (next > static_cast<int64_t>(info.nFrames)) info.nFrames = static_cast<DWORD>(std::min<int64_t>(next, UINT32_MAX));
  } else {
    info.nSeconds = static_cast<DWORD>(std::clamp<int64_t>(now / 10000000, 0, UINT32_MAX));
    info.nFrames = 0;
  }
  return TRUE;
}

void CVideoWnd::GrabStillImage() {
  if (!m_pGraph || m_bAudioOnly || !m_pObject) return;
  if (m_nState != kPaused) Cue();
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  if (m_pGraph->GetCurrentImage(pixels, &width, &height) < 0) return;
  // These tests come before the slot is touched, so a refused picture leaves the earlier still in
  // place.
  if (width <= 0 || height <= 0 || width > kMaxStillSide || height > kMaxStillSide ||
      static_cast<uint64_t>(width) * height * 3 > docread::kPictureLimit ||
      pixels.size() < static_cast<size_t>(width) * height)
    return;
  ImageSlot& slot = m_pObject->m_images[0];
  slot.m_bits.resize(static_cast<size_t>(width) * height * 3);
  BYTE* out = slot.m_bits.data();
  for (uint32_t p : pixels) {
    *out++ = static_cast<BYTE>(p >> 16);  // red
    *out++ = static_cast<BYTE>(p >> 8);
    *out++ = static_cast<BYTE>(p);
  }
  slot.m_nWidth = width;
  slot.m_nHeight = height;
}

void CVideoWnd::OnGraphEvent() {
  if (!m_pGraph) return;
  long code = 0;
  long param = 0;
  // Takes all waiting events and tests the graph again each round, since handling one calls out to
  // the player window.
  while (m_pGraph && m_pGraph->GetEvent(&code, &param)) {
    if (code == platform::kEC_COMPLETE) {
      // A looping video restarts here and never becomes kEnded, so its end mode does not run.
      if (m_bLoop) {
        CheckResult(m_pGraph->SetPosition(0));
        CheckResult(m_pGraph->Run());
        continue;
      }
      // End modes 1 to 3 give up full screen; modes 0 and 4 keep it.
      if (!m_bAudioOnly && m_nEndMode >= 1 && m_nEndMode <= 3) SetFullScreen(FALSE);
      CheckResult(m_pGraph->Stop());
      m_nState = kEnded;
    } else if (code == platform::kEC_ERRORABORT) {
      // The file went away or broke while it played: reported, and held where it is.
      CheckResult(param != 0 ? static_cast<HRESULT>(param) : platform::kE_FAIL);
      m_pGraph->Stop();
      if (m_nState == kPlaying) m_nState = kStopped;
    } else if (code == platform::kEC_FULLSCREEN_LOST) {
      LeaveFullScreen(true);
    }
  }
  // Left until the queue is empty, because the end mode may delete this object and nothing may use
  // it afterwards.
  if (m_nState == kEnded && m_bEventsOn) PerformEndMode();
}

BOOL CVideoWnd::PerformEndMode() {
  std::shared_ptr<bool> alive = m_pAlive;
  switch (m_nEndMode) {
    case 0:
      Cue();  // the last frame stays
      break;
    case 1:
      // Mode 1 goes back to the start and waits there as stopped, so Play can start it again.
      CheckResult(m_pGraph->SetPosition(0));
      Cue();
      if (m_pPlayerWnd) m_pPlayerWnd->KillTimer(doctimers::kVideoTime);
      m_nState = kStopped;
      break;
    case 2:
      Cue();
      if (m_pObject) m_pObject->VideoCommand(4, m_pPlayerWnd, nullptr);
      break;
    case 3:
      ShowWindowCommand(SW_HIDE);
      if (m_pPlayerWnd) {
        m_pPlayerWnd->UpdateNow();
        m_pPlayerWnd->PerformVideoAction(3, m_pObject);
      }
      break;
    default:
      if (m_pPlayerWnd) m_pPlayerWnd->PerformVideoAction(8, m_pObject);
      break;
  }
  // Reads only the local copy, which stays valid when the action has deleted the object. FALSE
  // tells the caller that it is gone.
  return *alive ? TRUE : FALSE;
}

void CVideoWnd::Paint(HWND hWnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hWnd, &ps);
  if (hdc == nullptr) return;
  RECT client;
  GetClientRect(hWnd, &client);
  const BOOL painted = hWnd == m_hFullScreen ? m_output.PaintFitted(hdc, client) : m_output.Paint(hdc, client);
  // Without a picture the area is filled black, as WM_ERASEBKGND paints nothing.
  if (!painted) FillRect(hdc, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(hWnd, &ps);
}

LRESULT CVideoWnd::Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CVideoWnd*>(GetWindowLongPtr(hWnd, GWLP_USERDATA));
  // No object is attached before Create has stored the pointer or after the window was detached,
  // so default handling applies.
  if (self == nullptr) return DefWindowProc(hWnd, message, wParam, lParam);
  return self->WindowProc(hWnd, message, wParam, lParam);
}

LRESULT CVideoWnd::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GRAPH_NOTIFY:
      OnGraphEvent();  // may delete this window
      return 0;
    case kFrameMessage:
      // Tells the output that its message was taken, then repaints whichever window shows the
      // picture now.
      m_output.Posted();
      InvalidateRect(m_bFullScreen && m_hFullScreen != nullptr ? m_hFullScreen : m_hWnd, nullptr, FALSE);
      return 0;
    case kFullScreenLost:
      LeaveFullScreen(true);
      return 0;
    case WM_PAINT:
      Paint(hWnd);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, which avoids a flash between two pictures.
      return 1;
    case WM_ACTIVATE:
      // The full-screen window lost the activation to another window.
      if (hWnd == m_hFullScreen && LOWORD(wParam) == WA_INACTIVE) PostMessage(m_hWnd, kFullScreenLost, 0, 0);
      return 0;
    case WM_LBUTTONUP:
      if (m_bFullScreen) {
        // The release leaves full screen and is no click on the page.
        LeaveFullScreen(false);
        if (m_pPlayerWnd) m_pPlayerWnd->ForgetPressedObject();
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // Swallowed here, so these presses get no default handling.
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
      // Keys of the full-screen picture are the player window's.
      if (hWnd == m_hFullScreen && m_pPlayerWnd) {
        if (HWND player = m_pPlayerWnd->GetWindowHandle()) return SendMessage(player, message, wParam, lParam);
      }
      break;
    default:
      break;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}
