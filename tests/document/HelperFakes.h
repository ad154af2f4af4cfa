// Stand-ins for the media layer's helpers and the player window, for the tests of
// visibility, timers and page starts: each records what the page asks of it in one
// shared log as short lines ("show browser 0", "pause 1", "mci open a.avi ..."). And
// the fixture of those tests: a document of one page read back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/ObjectHelpers.h"
#include "document/PageManager.h"
#include "document/RenderTestUtil.h"
#include "document/TimerIds.h"
#include "support/TestDocumentHost.h"

namespace helperfakes {

using Log = std::vector<std::string>;

// Gives the edges in the order left, top, right, bottom, so a rectangle from (1, 2) to (30, 40)
// logs as "1,2,30,40". The move and create lines of the fakes below use it.
inline std::string Str(const RECT& r) {
  std::ostringstream s;
  s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  return s.str();
}

// Timer ids as the log shows them: a timer object's own ids as "own:" and the
// document id they come from.
inline std::string TimerName(UINT id) {
  // The base itself counts as an object's own id: base + 7 logs as "own:7" and the base as
  // "own:0". Taking the base off keeps its value out of the expected lines.
  if (id >= doctimers::kTimerObjectBase) return "own:" + std::to_string(id - doctimers::kTimerObjectBase);
  return std::to_string(id);
}

// The player window, finding objects through the page manager and logging timers.
struct Player : testsupport::TestPlayerWindow {
  // Until Build sets pm there is no document to search, so a lookup finds nothing instead of going
  // through a null pointer.
  CPageObject* FindObject(const std::string& name, BOOL) override { return pm ? pm->FindObject(name) : nullptr; }
  // With the default empty prefix the path comes back unchanged. A test that sets a prefix can
  // tell from a logged path whether it was expanded.
  std::string ExpandPathMacros(const std::string& path) override { return macroPrefix + path; }
  // No timer is started, so nothing fires by itself; the log line is the sole effect.
  void SetTimer(UINT id, UINT ms) override { log.push_back("set " + TimerName(id) + " " + std::to_string(ms)); }
  void KillTimer(UINT id) override { log.push_back("kill " + TimerName(id)); }
  void TakeFocus() override { log.push_back("focus"); }
  // The log since the last call.
  Log Take() {
    // Swapping moves the lines out and leaves the member empty but in place, so a pointer to it
    // stays good and the next call returns just what was logged since.
    Log out;
    out.swap(log);
    return out;
  }
  // Borrowed from the fixture, which must set it again whenever it builds another document.
  CPageManager* pm = nullptr;
  // What path-macro expansion puts before a path.
  std::string macroPrefix;
  // A vector of the player's own, apart from the log the fakes get by pointer. The order between a
  // timer line here and a helper's line there cannot be read from the two.
  Log log;
};

struct FakeGif : IGifDecoder {
  explicit FakeGif(std::vector<int> delays) : m_delays(std::move(delays)) {}
  void SetOption(int) override {}
  void DrawFrame(HDC, int, int, int, COLORREF, BOOL) override {}
  int GetFrameDelay(int frame) const override {
    // The range is checked before the cast, since a negative frame would turn into a huge index.
    // With delays {100, 50}, frame 1 gives 50, and frames -1 and 2 give 0.
    return frame >= 0 && frame < int(m_delays.size()) ? m_delays[size_t(frame)] : 0;
  }
  std::vector<int> m_delays;
};

struct FakeEffect : IEffectGenerator {
  explicit FakeEffect(Log* log, std::string name) : m_pLog(log), m_strName(std::move(name)) {}
  // Writes through the pointer while being destroyed, so the log must outlive the effect. The line
  // shows when its owner let it go.
  ~FakeEffect() override { m_pLog->push_back("delete effect " + m_strName); }
  void DrawFrame(HDC, const RECT&) override {}
  void Step() override { m_pLog->push_back("step " + m_strName); }
  Log* m_pLog;
  std::string m_strName;
};

struct FakeField : ITextField {
  FakeField(Log* log, std::string name, bool focus = false)
      : m_pLog(log), m_strName(std::move(name)), m_bFocus(focus) {}
  void SetColors(COLORREF, COLORREF) override {}
  void SetFlags(int, int) override {}
  void SetInputKind(int) override {}
  // Typed keys and characters go to the log alone; the field keeps no text.
  std::string GetText() const override { return ""; }
  void SetRect(const RECT&) override {}
  void Draw(HDC) override {}
  int GetWidth() const override { return 0; }
  // Follows the last SetFocus or KillFocus on this field. Focusing one fake does not blur another,
  // so a "blur" line means that the code under test asked for it.
  BOOL HasFocus() const override { return m_bFocus; }
  void KillFocus() override {
    m_bFocus = false;
    m_pLog->push_back("blur " + m_strName);
  }
  void SetFocus() override {
    m_bFocus = true;
    m_pLog->push_back("focus " + m_strName);
  }
  void SelectAll() override { m_pLog->push_back("select " + m_strName); }
  void OnKeyDown(UINT key) override { m_pLog->push_back("key " + m_strName + " " + std::to_string(key)); }
  void OnChar(UINT ch) override { m_pLog->push_back("char " + m_strName + " " + std::to_string(ch)); }
  void OnMouseMove(int, int) override {}
  void OnLButtonDown(int, int) override {}
  void OnLButtonUp(int, int) override {}
  Log* m_pLog;
  std::string m_strName;
  bool m_bFocus;
};

// A hosted window of any kind; its log names it by the kind of window it stands for.
template <class Base>
struct FakeWindow : Base {
  FakeWindow(Log* log, std::string name) : m_pLog(log), m_strName(std::move(name)) {}
  ~FakeWindow() override { m_pLog->push_back("destroy " + m_strName); }
  // Counts as having a window from construction on, with no separate creation step.
  BOOL HasWindow() const override { return TRUE; }
  // The region's shape is not logged, just the offset that comes with it.
  void SetVisibleRegion(HRGN, int left, int top) override {
    m_pLog->push_back("region " + m_strName + " " + std::to_string(left) + "," + std::to_string(top));
  }
  // BOOL is an integer, so TRUE prints as "1" and FALSE as "0"; expected lines must use the
  // digits.
  void Show(BOOL bShow) override { m_pLog->push_back("show " + m_strName + " " + std::to_string(bShow)); }
  void Move(const RECT& r) override { m_pLog->push_back("move " + m_strName + " " + Str(r)); }
  Log* m_pLog;
  std::string m_strName;
};

struct FakeApp : FakeWindow<IEmbeddedAppWindow> {
  using FakeWindow::FakeWindow;
  void EndProgram(BOOL bClose) override { m_pLog->push_back(bClose ? "close program" : "kill program"); }
};

struct FakeListBox : FakeWindow<IListBoxWindow> {
  // The fixed name makes the inherited lines read "show list 1" or "destroy list", while layout,
  // scroll and repaint lines carry no name.
  FakeListBox(Log* log, BOOL hidden) : FakeWindow(log, "list"), m_bBarHidden(hidden) {}
  BOOL IsScrollBarHidden() const override { return m_bBarHidden; }
  void LayoutColumns() override { m_pLog->push_back("layout"); }
  void ScrollBy(int dx, int dy) override {
    m_pLog->push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
  }
  void Repaint() override { m_pLog->push_back("repaint"); }
  BOOL m_bBarHidden;
};

// The state given at construction stays until a test writes m_nState; Pause changes the paused
// flag and leaves the state alone.
struct FakeVideo : FakeWindow<IVideoWindow> {
  FakeVideo(Log* log, int state, BOOL paused) : FakeWindow(log, "video"), m_nState(state), m_bPaused(paused) {}
  BOOL ShowsStill() const override { return FALSE; }
  BOOL GetShapeRegion(HRGN) const override { return FALSE; }
  // Closing is logged but does not destroy the window, so "video close" and "destroy video" are
  // separate lines whose order a test can check.
  void BeginClose() override { m_pLog->push_back("video close"); }
  int GetState() const override { return m_nState; }
  BOOL IsPaused() const override { return m_bPaused; }
  void Pause(BOOL bPause) override {
    m_bPaused = bPause;
    m_pLog->push_back("pause " + std::to_string(bPause));
  }
  int m_nState;
  BOOL m_bPaused;
};

struct FakePanorama : IPanoramaWindow {
  explicit FakePanorama(Log* log, BOOL created) : m_pLog(log), m_bCreated(created) {}
  ~FakePanorama() override { m_pLog->push_back("destroy panorama"); }
  void SetHotspot(const std::string& name, int x, int width) override {
    m_pLog->push_back("hotspot " + name + " " + std::to_string(x) + " " + std::to_string(width));
  }
  // The attempt is logged whatever the result, and the result is fixed at construction, so a test
  // can follow the path where the window could not be made.
  BOOL Create(HWND, const RECT& r) override {
    m_pLog->push_back("create panorama " + Str(r));
    return m_bCreated;
  }
  void Load(const std::string& path, int fov, int warp, int param4) override {
    m_pLog->push_back("load " + path + " " + std::to_string(fov) + " " + std::to_string(warp) + " " +
                      std::to_string(param4));
  }
  void Show(BOOL bShow) override { m_pLog->push_back("show panorama " + std::to_string(bShow)); }
  Log* m_pLog;
  BOOL m_bCreated;
};

struct FakePlugin : IPluginHost {
  explicit FakePlugin(BOOL loaded) : m_bLoaded(loaded) {}
  BOOL IsLoaded() const override { return m_bLoaded; }
  std::string GetDllPath() const override { return "x.dll"; }
  void Draw(HDC, int, int, int, int) override {}
  BOOL m_bLoaded;
};

// The media layer's factory for the tests, installed while it lives.
struct FakeFactory : IObjectHelperFactory {
  // Installs itself as the current factory, so it must exist before the page asks for a helper.
  explicit FakeFactory(Log* log) : m_pLog(log) { SetObjectHelperFactory(this); }
  // Puts back no factory rather than an earlier one. Two of these must not overlap, or the first
  // to go leaves the other uninstalled.
  ~FakeFactory() override { SetObjectHelperFactory(nullptr); }
  std::unique_ptr<IScrollTextBox> CreateScrollTextBox() override { return nullptr; }
  std::unique_ptr<ITextField> CreateTextField(const std::string&) override { return nullptr; }
  std::unique_ptr<IEffectGenerator> CreateEffect(const EffectSetup&) override { return nullptr; }
  std::unique_ptr<IEmbeddedAppWindow> CreateEmbeddedApp(CPageObject& o, IPlayerWindow*) override {
    // The object's name appears in the creation line alone; later lines go by kind. An object "b1"
    // gives "create browser b1" and then "show browser 1".
    m_pLog->push_back("create app " + o.m_strName);
    return std::make_unique<FakeApp>(m_pLog, "app");
  }
  std::unique_ptr<IHostedWindow> CreateBrowser(CPageObject& o, IPlayerWindow*) override {
    m_pLog->push_back("create browser " + o.m_strName);
    return std::make_unique<FakeWindow<IHostedWindow>>(m_pLog, "browser");
  }
  std::unique_ptr<IHostedWindow> CreateFlash(CPageObject& o, IPlayerWindow*) override {
    m_pLog->push_back("create flash " + o.m_strName);
    return std::make_unique<FakeWindow<IHostedWindow>>(m_pLog, "flash");
  }
  std::unique_ptr<IListBoxWindow> CreateListBox(CPageObject& o, IPlayerWindow*) override {
    m_pLog->push_back("create list " + o.m_strName);
    // A list box made here reports its scroll bar as shown; a hidden bar takes a FakeListBox built
    // by the test.
    return std::make_unique<FakeListBox>(m_pLog, FALSE);
  }
  std::unique_ptr<IPanoramaWindow> CreatePanorama() override {
    m_pLog->push_back("new panorama");
    // The flag is read as the panorama is made, so a test must clear it beforehand. "new panorama"
    // marks this step and "create panorama" the later window creation.
    return std::make_unique<FakePanorama>(m_pLog, m_bPanoramaCreates);
  }
  std::unique_ptr<IPluginHost> CreatePluginHost(CPageObject& o, IPlayerWindow*) override {
    m_pLog->push_back("plugin " + o.m_strName);
    // The object's text picks the outcome: "good.dll" loads, and any other text gives a host that
    // exists but reports itself as not loaded.
    return std::make_unique<FakePlugin>(o.m_strText == "good.dll");
  }
  void SendMciString(const std::string& command) override { m_pLog->push_back("mci " + command); }
  Log* m_pLog;
  BOOL m_bPanoramaCreates = TRUE;
};

// A document of one page with the objects given, its player window, and a log for the
// helpers that outlives the pages whose helpers write to it when they go.
class OnePageTest : public testing::Test {
 protected:
  void Build(std::vector<docwriter::ObjectRecord> objects) {
    pm = rendertest::Load(rendertest::OnePage(std::move(objects)));
    // Both borrowed pointers are renewed after the load, because a second Build frees the manager
    // they pointed to.
    player.pm = pm.get();
    page = pm->GetCurrentPage();
  }
  CPageObject& Obj(const std::string& name) {
    CPageObject* o = page->FindObject(name, FALSE);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }

  // Members are destroyed in reverse order, pm before player and log. Declared below pm, the log
  // would be gone when the helpers write their last lines.
  Log log;
  Player player;
  std::unique_ptr<CPageManager> pm;
  CPage* page = nullptr;
};

}  // namespace helperfakes
