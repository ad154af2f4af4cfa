#include "document/PageObject.h"

#include <cstring>

#include "document/LoadBudget.h"
#include "platform/framework/Profile.h"

CPageObject::CPageObject() {
  // An object made while a document loads counts against the load's budget.
  CLoadBudget::ChargeBlock(sizeof(CPageObject));
  LoadDefaultFont(m_logFont);
}

CPageObject::~CPageObject() {
  FreeImages();
  DestroyScrollBars();
}

void CPageObject::LoadDefaultFont(LOGFONT& lf) {
  lf = LOGFONT{};
  lf.lfHeight = platform::GetProfileInt("Font", "Height", 20);
  lf.lfWidth = platform::GetProfileInt("Font", "Width", 0);
  lf.lfEscapement = platform::GetProfileInt("Font", "Escape", 0);
  lf.lfOrientation = platform::GetProfileInt("Font", "Orient", 0);
  lf.lfWeight = platform::GetProfileInt("Font", "Weight", 400);
  lf.lfItalic = static_cast<BYTE>(platform::GetProfileInt("Font", "Italic", 0));
  lf.lfPitchAndFamily = 32;
  // The face-name field holds 31 characters and the terminator; a longer name
  // in the profile is cut there.
  const std::string face = platform::GetProfileString("Font", "Name", "Arial");
  const size_t n = face.size() < LF_FACESIZE - 1 ? face.size() : LF_FACESIZE - 1;
  std::memcpy(lf.lfFaceName, face.data(), n);
  lf.lfFaceName[n] = '\0';
}

void CPageObject::FreeImages() {
  for (auto& slot : m_images) slot.Free();
}

void CPageObject::SaveMask() {
  const ImageSlot& mask = m_images[2];
  if (!mask.HasBuffer() || mask.m_nWidth == 0 || mask.m_nHeight == 0) return;
  m_images[3] = mask;
}
