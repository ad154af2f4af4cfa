#include "media/MediaFactory.h"

#include "media/GifDecoder.h"

std::unique_ptr<IScrollTextBox> CMediaFactory::CreateScrollTextBox() { return nullptr; }

std::unique_ptr<ITextField> CMediaFactory::CreateTextField(const std::string&) { return nullptr; }

std::unique_ptr<IEffectGenerator> CMediaFactory::CreateEffect(const EffectSetup&) { return nullptr; }

std::unique_ptr<IGifDecoder> CMediaFactory::CreateGifDecoder() { return std::make_unique<CGifDecoder>(); }

void InstallMediaFactory() {
  static CMediaFactory factory;
  SetObjectHelperFactory(&factory);
}
