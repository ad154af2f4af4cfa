// The window that animates a page change: a hidden child over the player window's client
// area. The player captures the old picture before the switch and the new page after
// it; the window then shows the frames of the effect on its own timer and hides itself
// at the end (or at a click), so that the player window, visible again, shows the new
// page. Types 1 to 17 are built in; type 18 hands the frames to a transition plug-in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/DIBSection.h"
#include "platform/framework/Wnd.h"
#include "platform/services/SharedLibrary.h"
#include "platform/win32/Types.h"

// Control id of the transition window and its step timer.
inline constexpr UINT IDC_TRANSITION_WND = 123456;
inline constexpr UINT_PTR IDT_TRANSITION_STEP = 1;

class CTransitionWnd : public CWnd {
 public:
  // The wipe, the blits and the cross-fade are stepped; the others run on progress.
  enum Type {
    TRANSITION_WIPE = 1,
    TRANSITION_FROM_TOP = 2,
    TRANSITION_CROSS_FADE = 12,
    TRANSITION_BURN = 13,
    TRANSITION_SCATTER = 14,
    TRANSITION_SCATTER_TURNED = 15,
    TRANSITION_CURL = 16,
    TRANSITION_CURL_BACK = 17,
    TRANSITION_PLUGIN = 18,
  };
  // Samples of the curl's quarter circle.
  static constexpr int kCurlSamples = 250;
  // The largest table of the progress effects, in bytes: a window whose burn grid or
  // scatter tables would need more runs no transition.
  static constexpr uint64_t kMaxTableBytes = uint64_t{1} << 30;

  CTransitionWnd();
  ~CTransitionWnd() override;

  // A child (control id IDC_TRANSITION_WND) over the rectangle, hidden at once.
  BOOL Create(const RECT& rect, CWnd* pParent);

  // The old picture: the first width x height pixels of what the window shows, into the
  // old picture and the output.
  void CaptureBefore(HWND hWndSource, int width, int height);
  // The new picture from a context that holds it at (0, 0).
  void CaptureAfter(HDC hdc);
  // The mask, its size and the mask settings of the page being left (copied: the page
  // may be gone before the first tick), the plug-in file and the folder it is looked for in.
  void SetMask(const std::vector<BYTE>& mask, int width, int height, int stretch, int invert);
  void SetPlugin(const std::string& file, const std::string& folder);

  // Shows the window and starts the effect; FALSE (nothing shown) when its tables cannot
  // be had.
  BOOL Start(int duration, int type);
  // Ends the transition at once: the timer goes, the window hides.
  void Stop();
  bool IsRunning() const { return m_bRunning != 0; }

  // The effects, for the timer and for tests: the tables of a progress effect (FALSE
  // when they cannot be had), step k = S - R of a stepped one, the frame at progress p.
  BOOL PrepareEffect();
  void StepEffect();
  void RenderFrame(double progress);
  void FreeBuffers();
  // Loads the plug-in as the search goes: the file in the folder when it names no
  // folder, else under its own path, then its name in the folder and in the folder's
  // Plugins; hands it the buffers, the size and the sub-type. TRUE when one was loaded.
  BOOL LoadPlugin(const std::string& file, const std::string& folder);
  // The Unix path of the loaded plug-in, empty when none is loaded.
  const std::string& PluginPath() const { return m_plugin.Path(); }

  // The old picture, the new one and the frame shown: W x H pixels B, G, R and a fourth
  // byte, the bottom row first.
  CDIBSection m_dibBefore, m_dibAfter, m_dibOutput;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nType = 0;
  // S and R of a stepped transition; the timer's interval.
  int m_nSteps = 20;
  int m_nStepsLeft = 0;
  int m_nInterval = 25;
  BYTE m_bRunning = 0;
  // Progress and its step per tick of a progress transition; the ticks so far.
  double m_dProgress = 0;
  double m_dStep = 0;
  int m_nProgressTicks = 0;
  std::vector<BYTE> m_mask;
  int m_nMaskWidth = 0;
  int m_nMaskHeight = 0;
  int m_nMaskStretch = 1;
  int m_bMaskInvert = 1;
  std::string m_strPluginFile;
  std::string m_strPluginFolder;
  // The burn's noise field (W x H) and range; the scatter's target rows and columns.
  std::vector<int> m_noise;
  std::vector<int> m_table2;
  int m_nNoiseMin = 0;
  int m_nNoiseMax = 0;
  // The curl's circle offsets, its shading as a factor and as the bytes it makes of
  // each colour value, and the position A of its line.
  std::vector<int> m_curlX, m_curlY;
  std::vector<float> m_shade;
  std::vector<BYTE> m_shadeBytes;
  int m_nCurlPos = 0;

 protected:
  void OnPaint() override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnLButtonDown(UINT nFlags, POINT point) override;

 private:
  void End();
  void StepWipe(int threshold);
  void BurnNoise();
  void RenderBurn(double progress);
  void RenderScatter(double progress);
  void RenderCurl(double progress);

  platform::SharedLibrary m_plugin;
  using NextFn = void (*)(float);
  NextFn m_pfnNext = nullptr;
  // The burn's grid while it is built.
  std::vector<int> m_grid;
};
