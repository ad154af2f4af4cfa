/*
 * Builds the concrete media objects and hands them out as owning pointers to interfaces, so
 * callers need not know the classes behind them. InstallMediaFactory registers the one factory and
 * has to run before anything asks for a helper through it. The effect, video and browser makers
 * copy settings from the document into the new object before starting it, and return null when
 * their input or the window's creation fails.
 */
#include "media/MediaFactory.h"

#include <new>

#include "document/ImageSlot.h"
#include "media/BrowserOb.h"
#include "media/EffectGenerator.h"
#include "media/GifDecoder.h"
#include "media/PanoramaWnd.h"
#include "media/ScrollTextBox.h"
#include "media/TextField.h"
#include "document/DocumentHost.h"
#include "document/PageObject.h"
#include "media/VideoWindow.h"

std::unique_ptr<IScrollTextBox> CMediaFactory::CreateScrollTextBox() { return std::make_unique<CScrollTextBox>(); }

std::unique_ptr<ITextField> CMediaFactory::CreateTextField(const std::string& text) {
  return std::make_unique<CTextField>(text);
}

std::unique_ptr<IEffectGenerator> CMediaFactory::CreateEffect(const EffectSetup& setup) {
  // The sizes come from the document: a frame of no pixels makes no effect.
  if (setup.nWidth <= 0 || setup.nHeight <= 0) return nullptr;
  // InitEffect runs only after the sizes, colours, parameters and picture are in place, and one
  // step follows before the caller gets the effect.
  try {
    auto effect = std::make_unique<CEffectGenerator>();
    effect->m_nWidth = setup.nWidth;
    effect->m_nHeight = setup.nHeight;
    effect->m_clr1 = setup.clr1;
    effect->m_clr2 = setup.clr2;
    effect->m_nPalette = setup.nValue;
    // Flattens three triples into nine parameters in order: i = 5 reads triples[1][2].
    for (int i = 0; i < 9; ++i) effect->m_nParam[i] = setup.triples[i / 3][i % 3];
    // Without a complete source the effect is still made, just with no picture set.
    if (setup.pSource && setup.pSource->IsComplete())
      effect->SetPicture(setup.pSource->m_bits.data(), setup.pSource->m_nWidth, setup.pSource->m_nHeight);
    effect->InitEffect(setup.nType);
    effect->StepEffect();
    return effect;
  } catch (const std::bad_alloc&) {
    // Running out of memory looks to the caller like an empty frame size: null, with the partly
    // built effect already freed.
    return nullptr;
  }
}

std::unique_ptr<IGifDecoder> CMediaFactory::CreateGifDecoder() { return std::make_unique<CGifDecoder>(); }

std::unique_ptr<IPanoramaWindow> CMediaFactory::CreatePanorama() { return std::make_unique<CPanoramaWnd>(); }

std::unique_ptr<IVideoWindow> CMediaFactory::CreateVideoWindow(CPageObject& object, IPlayerWindow* player) {
  if (player == nullptr) return nullptr;
  CVideoWnd::Settings settings;
  // Only the value 1 turns mute or loop on, whereas the browser's flags below accept any nonzero
  // value.
  settings.bMute = object.m_nOption4 == 1 ? TRUE : FALSE;
  settings.bLoop = object.m_nOption5 == 1 ? TRUE : FALSE;
  // The option is in thousandths, so 1500 gives a rate of 1.5.
  settings.dRate = object.m_nOption6 * 0.001;
  settings.nEndMode = object.m_nOption3;
  auto window = std::make_unique<CVideoWnd>(&object, player, settings);
  if (!window->Create(player->GetWindowHandle(), object.m_rect)) return nullptr;
  return window;
}

std::unique_ptr<IHostedWindow> CMediaFactory::CreateBrowser(CPageObject& object, IPlayerWindow* player) {
  if (player == nullptr) return nullptr;
  auto browser = std::make_unique<CBrowserOb>();
  browser->m_crStatusBar = object.m_clr2;
  browser->m_crProgress = object.m_clr3;
  browser->m_bStatusBar = object.m_nFlag1 != 0 ? TRUE : FALSE;
  browser->m_bNoContextMenu = object.m_nFlag2 != 0 ? TRUE : FALSE;
  browser->m_bHideScrollBar = object.m_nFlag3 != 0 ? TRUE : FALSE;
  browser->m_bHideBorder = object.m_nParam1 != 0 ? TRUE : FALSE;
  const RECT& r = object.m_rect;
  if (!browser->Create(r.left, r.top, r.right, r.bottom, player)) return nullptr;
  // The browser stays hidden while navigation is started, and is shown afterwards even when there
  // is no address to open.
  browser->Show(FALSE);
  if (!object.m_strText.empty()) browser->Navigate(player->ExpandPathMacros(object.m_strText));
  browser->Show(TRUE);
  return browser;
}

void InstallMediaFactory() {
  // Static, so the registered pointer stays valid after this function returns; a second call
  // registers the same object.
  static CMediaFactory factory;
  SetObjectHelperFactory(&factory);
}
