// The helpers that some object kinds draw and take the mouse through: the scrolling
// text box, the input field, the animated-effect generator, the plug-in host, the GIF
// decoder, the video window and the hosted windows (embedded programs, web pages,
// Flash movies, list boxes, the panorama). They are built by the media layer, which
// sits above the page model; the page model owns them through these interfaces only.
// The helpers that an object makes come from the factory that the media layer
// installs; without one those objects draw nothing and have no windows.
//
// The operations that the page's visibility, timers and moves use have defaults that
// do nothing, so that a helper written for drawing alone need not know them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

struct ImageSlot;
class CListBoxItems;
class CPageObject;
class IPlayerWindow;

// Kind 15: a text box with its own arrows and thumb in a 15-pixel column on the right.
class IScrollTextBox {
 public:
  virtual ~IScrollTextBox() = default;
  virtual void SetText(const std::string& text) = 0;
  // Alignment 0 to 3, the box's top-left corner and its size (the text area and the
  // arrow column together are the object's rectangle).
  virtual void Layout(int alignment, int x, int y, int width, int height) = 0;
  // Draws with the font, colour and modes selected into hdc; param is the object's
  // second parameter.
  virtual void Draw(HDC hdc, int param) = 0;
  // The thumb's position value; a drag translates the pointer by it.
  virtual int GetPosition() const = 0;
  // A press at the point relative to the box's top-left corner, or (-1, -1) for a
  // release; TRUE when a drag begins.
  virtual BOOL Press(int x, int y) = 0;
  // The thumb dragged to y relative to the box's top; TRUE when the text moved.
  virtual BOOL Drag(int y) = 0;
  // The arrow repeat: while an arrow is held, the first visible line moves one line
  // towards it.
  virtual void StepHeldArrow() {}
  // True while a press holds an arrow, which repeats on the scrolling timer.
  virtual BOOL IsArrowHeld() const { return FALSE; }
};

// Kind 22: an editable text field bound to variables.
class ITextField {
 public:
  virtual ~ITextField() = default;
  virtual void SetColors(COLORREF text, COLORREF background) = 0;
  virtual void SetFlags(int flag1, int flag2) = 0;
  // 0 any text, 1 whole numbers, 2 real numbers.
  virtual void SetInputKind(int kind) = 0;
  virtual std::string GetText() const = 0;
  virtual void SetRect(const RECT& rect) = 0;
  // Draws with the font and mode selected into hdc.
  virtual void Draw(HDC hdc) = 0;
  // The width the field took in its last drawing.
  virtual int GetWidth() const = 0;
  virtual BOOL HasFocus() const = 0;
  virtual void KillFocus() = 0;
  virtual void OnMouseMove(int x, int y) = 0;
  virtual void OnLButtonDown(int x, int y) = 0;
  virtual void OnLButtonUp(int x, int y) = 0;
  virtual void SetFocus() {}
  virtual void SelectAll() {}
  // A key pressed (a virtual-key code) and a character typed.
  virtual void OnKeyDown(UINT /*key*/) {}
  virtual void OnChar(UINT /*ch*/) {}
  // The width of the window the field is drawn in: a growing field stops taking
  // characters once its right edge passes it less 10 pixels.
  virtual void SetClientWidth(int /*width*/) {}
};

// Kind 20: what an animated effect is made with on its first drawing.
struct EffectSetup {
  int nWidth = 0;
  int nHeight = 0;
  COLORREF clr1 = 0;
  COLORREF clr2 = 0;
  int nValue = 0;
  // Three colours, each red, green, blue.
  BYTE triples[3][3] = {};
  // The source picture, or null.
  const ImageSlot* pSource = nullptr;
  int nType = 0;
};

class IEffectGenerator {
 public:
  virtual ~IEffectGenerator() = default;
  // Draws the current frame into the rectangle.
  virtual void DrawFrame(HDC hdc, const RECT& rect) = 0;
  // Computes the next frame.
  virtual void Step() {}
};

// Kind 21: the host of an object plug-in DLL.
class IPluginHost {
 public:
  virtual ~IPluginHost() = default;
  virtual BOOL IsLoaded() const = 0;
  // The DLL's file name as the object gave it, path macros expanded.
  virtual std::string GetDllPath() const = 0;
  virtual void Draw(HDC hdc, int left, int top, int width, int height) = 0;
  // Above 0 the plug-in takes presses and releases of either button, above 1 moves too;
  // the points are relative to the object's top-left corner.
  virtual int GetCaptureMouse() const { return 0; }
  virtual void MouseDown(int /*x*/, int /*y*/) {}
  virtual void MouseUp(int /*x*/, int /*y*/) {}
  virtual void MouseMove(int /*x*/, int /*y*/) {}
  virtual void RMouseDown(int /*x*/, int /*y*/) {}
  virtual void RMouseUp(int /*x*/, int /*y*/) {}
  // The plug-in's number and file text (0 and empty when it has neither).
  virtual void SetData(int /*value*/) {}
  virtual int GetData() { return 0; }
  virtual void SetFile(const std::string& /*text*/) {}
  virtual std::string GetFile() { return {}; }
  // Calls the plug-in's own export of that name without arguments, when it has one.
  virtual void CallExport(const std::string& /*name*/) {}
};

// Kind 16: the decoder of an animated GIF.
class IGifDecoder {
 public:
  virtual ~IGifDecoder() = default;
  virtual void SetOption(int option) = 0;
  // Composes frame `frame` and draws it with its top-left corner at (x, y), leaving out
  // the key colour when bUseKey is set.
  virtual void DrawFrame(HDC hdc, int frame, int x, int y, COLORREF key, BOOL bUseKey) = 0;
  // The delay of a frame in hundredths of a second as the file gives it (10 for a frame
  // of an animation that gives none), at least 1; 0 when there is no such frame.
  virtual int GetFrameDelay(int /*frame*/) const { return 0; }
  // Decodes the object's GIF bytes (kept by the decoder); FALSE leaves it without frames.
  virtual BOOL Load(std::vector<BYTE> /*bytes*/) { return FALSE; }
  virtual int GetFrameCount() const { return 0; }
};

// A child window of the player window that an object owns: it shows only the part of
// its object that no object drawn above covers.
class IHostedWindow {
 public:
  virtual ~IHostedWindow() = default;
  virtual BOOL HasWindow() const = 0;
  // The region is in the object's own coordinates; left and top place the object.
  // The window keeps its region when the new one equals it. The region stays the caller's.
  virtual void SetVisibleRegion(HRGN region, int left, int top) = 0;
  virtual void Show(BOOL /*bShow*/) {}
  // Moves the window over the rectangle (client coordinates of the player window)
  // without activating it or changing its place in the z order.
  virtual void Move(const RECT& /*rect*/) {}
};

// Kind 24: the window that holds another program's window.
class IEmbeddedAppWindow : public IHostedWindow {
 public:
  // Ends the program: asked to close (bClose), else killed.
  virtual void EndProgram(BOOL /*bClose*/) {}
};

// Kind 29: the list box window.
class IListBoxWindow : public IHostedWindow {
 public:
  // True when the list box hides its vertical scroll bar by being wider than its
  // object by the bar's width (and 2 pixels), so that the bar lies outside it.
  virtual BOOL IsScrollBarHidden() const { return FALSE; }
  // Lays the columns out again for the window's width.
  virtual void LayoutColumns() {}
  // Scrolls the list by whole items and columns.
  virtual void ScrollBy(int /*dx*/, int /*dy*/) {}
  virtual void Repaint() {}
  // The list's own window, which may hold the keyboard focus; null while there is none.
  virtual HWND GetListWindow() const { return nullptr; }
  // The items and rows the window shows, which the list commands change; null without.
  virtual CListBoxItems* GetItemStore() { return nullptr; }
  // The colours of the store were changed: the window takes them and repaints.
  virtual void ApplyColors() {}
  // The store's drop flag was changed.
  virtual void UpdateDropAcceptance() {}
};

// Kind 18: the panorama viewer, one window for the whole document.
class IPanoramaWindow {
 public:
  virtual ~IPanoramaWindow() = default;
  // The hotspot: its name (the object's hover target), its x and its width.
  virtual void SetHotspot(const std::string& /*name*/, int /*x*/, int /*width*/) {}
  // Makes the window over the rectangle in the parent; FALSE when it cannot.
  virtual BOOL Create(HWND /*parent*/, const RECT& /*rect*/) { return FALSE; }
  // Loads the panorama picture (a Windows path) with its field of view, horizontal
  // warp and the object's fourth parameter.
  virtual void Load(const std::string& /*path*/, int /*fov*/, int /*warpX*/, int /*param4*/) {}
  virtual void Show(BOOL /*bShow*/) {}
};

// What a video window tells of its media: the file's name without folder and
// extension, and a length or position in whole seconds and in frames.
struct VideoInfo {
  std::string strName;
  DWORD nSeconds = 0;
  DWORD nFrames = 0;
};

// Kind 12: the video window: a child window of the player window over the object's
// rectangle that plays one media file.
class IVideoWindow : public IHostedWindow {
 public:
  // Playback states.
  enum PlaybackState { kStopped = 0, kPaused = 1, kPlaying = 2, kEnded = 3, kNoFile = 4, kCued = 5, kClosing = 6 };
  // True in the states that show no picture of the video (created without a file;
  // loaded and cued; closing): the object's still picture is drawn then.
  virtual BOOL ShowsStill() const = 0;
  // Copies the window's shape into region (window coordinates); FALSE when it has none.
  virtual BOOL GetShapeRegion(HRGN region) const = 0;
  // The playing state as the page's showing and hiding looks at it: kVideoIdle before
  // a file plays and after closing; kVideoEnded (the cued state) is kept paused.
  static constexpr int kVideoIdle = 0;
  static constexpr int kVideoEnded = 5;
  virtual int GetState() const { return kVideoIdle; }
  virtual BOOL IsPaused() const { return FALSE; }
  // Pauses (TRUE) or resumes (FALSE).
  virtual void Pause(BOOL /*bPause*/) {}
  // The playback state (PlaybackState), and whether the media's playing graph exists.
  // A window that says nothing of it has no file.
  virtual int GetPlaybackState() const { return kNoFile; }
  virtual BOOL HasGraph() const { return FALSE; }
  // The media's name, length in seconds and frame count; FALSE when it has none.
  virtual BOOL GetMediaInfo(VideoInfo& /*info*/) { return FALSE; }
  // The playing position: seconds in the media-time format (frames 0), the frame in the
  // frame format (seconds 0); FALSE otherwise.
  virtual BOOL GetPosition(VideoInfo& /*info*/) { return FALSE; }
  // The playback settings that scripts read (getvideoparam): full-screen mode, looping,
  // muted sound, and whether the seeking time format is media time or frames.
  virtual BOOL IsFullScreen() const { return FALSE; }
  virtual BOOL IsLooping() const { return FALSE; }
  virtual BOOL IsMuted() const { return FALSE; }
  virtual BOOL UsesMediaTime() const { return FALSE; }
  virtual BOOL UsesFrameTime() const { return FALSE; }

  // Loads a file (a Windows path; empty: the user chooses one), taking its first
  // frame as the object's picture with bGrab. 0, or a failure (a missing file, a
  // cancelled choice).
  virtual int Load(const std::string& /*path*/, BOOL /*bGrab*/) { return -1; }
  // True when the media shows pictures (not sound only, a graph built).
  virtual BOOL HasPicture() const { return FALSE; }
  virtual void Play() {}
  // Pauses a playing video, resumes a paused one.
  virtual void TogglePause() {}
  // Stops and rewinds.
  virtual void Stop() {}
  // Holds on the frame shown, the state kept.
  virtual void StopWhenReady() {}
  // To a position or by an amount, in milliseconds or frames as the time format is;
  // bStep steps by frames and holds.
  virtual void Seek(int64_t /*value*/, BOOL /*bRelative*/, BOOL /*bStep*/) {}
  virtual void SetRate(double /*rate*/) {}
  virtual void ChangeRate(double /*delta*/) {}
  virtual double GetRate() const { return 0.0; }
  // 0 keeps a side (the video's own when the window has no size yet).
  virtual void SetSize(int /*width*/, int /*height*/) {}
  virtual SIZE GetWindowSize() const { return SIZE{0, 0}; }
  virtual void SetFullScreen(BOOL /*bOn*/) {}
  virtual void SetLoop(BOOL /*bOn*/) {}
  virtual void SetMute(BOOL /*bOn*/) {}
  // TRUE seeks in frames, FALSE in media time (milliseconds).
  virtual void SetTimeFormat(BOOL /*bFrames*/) {}
  // The window's rectangle in the player window.
  virtual RECT GetRect() const { return RECT{0, 0, 0, 0}; }
  virtual void SetRect(const RECT& /*rect*/) {}
  // What the end of the media does: 0 to 3 as the object asks, 4 its end script.
  virtual int GetEndMode() const { return 0; }
  // The window is about to go: nothing is played or reported from now on.
  virtual void BeginClose() {}
};

// Makes the helpers that objects create on their first drawing.
class IObjectHelperFactory {
 public:
  virtual ~IObjectHelperFactory() = default;
  virtual std::unique_ptr<IScrollTextBox> CreateScrollTextBox() = 0;
  virtual std::unique_ptr<ITextField> CreateTextField(const std::string& text) = 0;
  // Made, initialised with the effect type and stepped once.
  virtual std::unique_ptr<IEffectGenerator> CreateEffect(const EffectSetup& setup) = 0;

  // The windows of kinds 24, 25, 27 and 29, made for the object (from its fields) as
  // children of the player window, when the object is first shown; null when none
  // can be made.
  virtual std::unique_ptr<IEmbeddedAppWindow> CreateEmbeddedApp(CPageObject& /*object*/, IPlayerWindow* /*player*/) {
    return nullptr;
  }
  virtual std::unique_ptr<IHostedWindow> CreateBrowser(CPageObject& /*object*/, IPlayerWindow* /*player*/) {
    return nullptr;
  }
  virtual std::unique_ptr<IHostedWindow> CreateFlash(CPageObject& /*object*/, IPlayerWindow* /*player*/) {
    return nullptr;
  }
  virtual std::unique_ptr<IListBoxWindow> CreateListBox(CPageObject& /*object*/, IPlayerWindow* /*player*/) {
    return nullptr;
  }
  virtual std::unique_ptr<IPanoramaWindow> CreatePanorama() { return nullptr; }
  // The decoder of an animated GIF, made while the object record is read.
  virtual std::unique_ptr<IGifDecoder> CreateGifDecoder() { return nullptr; }
  // The video window of a kind-12 object, a child of the player window over the
  // object's rectangle, with the object's sound, loop, rate and end settings; null when
  // none can be made.
  virtual std::unique_ptr<IVideoWindow> CreateVideoWindow(CPageObject& /*object*/, IPlayerWindow* /*player*/) {
    return nullptr;
  }
  // The host of a plug-in object (kind 21), its DLL loaded and set up from the object
  // once the document has been read; a host whose DLL did not load stays, unloaded.
  virtual std::unique_ptr<IPluginHost> CreatePluginHost(CPageObject& /*object*/, IPlayerWindow* /*player*/) {
    return nullptr;
  }
  // Sends one command string to the system's media control interface; its answer is
  // not used.
  virtual void SendMciString(const std::string& command);
};

// Installs the factory (not owned); null removes it.
void SetObjectHelperFactory(IObjectHelperFactory* factory);
IObjectHelperFactory* GetObjectHelperFactory();
