#include "media/MediaFactory.h"

std::unique_ptr<IScrollTextBox> CMediaFactory::CreateScrollTextBox() { return nullptr; }

std::unique_ptr<ITextField> CMediaFactory::CreateTextField(const std::string&) { return nullptr; }

std::unique_ptr<IEffectGenerator> CMediaFactory::CreateEffect(const EffectSetup&) { return nullptr; }

void InstallMediaFactory() {
  static CMediaFactory factory;
  SetObjectHelperFactory(&factory);
}
