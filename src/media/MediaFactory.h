// The media layer's maker of the helpers that object kinds draw, play and show
// windows through. The application object installs the one factory before any
// document is read; objects of a kind whose maker gives nothing draw without it.
#pragma once

#include <memory>
#include <string>

#include "document/ObjectHelpers.h"

class CMediaFactory final : public IObjectHelperFactory {
 public:
  std::unique_ptr<IScrollTextBox> CreateScrollTextBox() override;
  std::unique_ptr<ITextField> CreateTextField(const std::string& text) override;
  std::unique_ptr<IEffectGenerator> CreateEffect(const EffectSetup& setup) override;
  // GifDecoder.cpp
  std::unique_ptr<IGifDecoder> CreateGifDecoder() override;
  // PanoramaWnd.cpp
  std::unique_ptr<IPanoramaWindow> CreatePanorama() override;
  std::unique_ptr<IVideoWindow> CreateVideoWindow(CPageObject& object, IPlayerWindow* player) override;
  // BrowserOb.cpp's window, made in MediaFactory.cpp
  std::unique_ptr<IHostedWindow> CreateBrowser(CPageObject& object, IPlayerWindow* player) override;
  // PluginHost.cpp
  std::unique_ptr<IPluginHost> CreatePluginHost(CPageObject& object, IPlayerWindow* player) override;
};

// Installs the process's factory in the page model (again after a test removed it).
void InstallMediaFactory();
