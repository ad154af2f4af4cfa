// One object on a page, of whatever kind: the kind code chooses its behaviour.
// This holds the object's data and reads its record from the document.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/ImageSlot.h"
#include "document/MetaFile.h"
#include "document/ObjectKind.h"
#include "platform/win32/Types.h"
#include "script/Script.h"

class CArchive;

class CPageObject {
 public:
  CPageObject();
  virtual ~CPageObject();
  CPageObject(const CPageObject&) = delete;
  CPageObject& operator=(const CPageObject&) = delete;

  // Reads one object record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);

  // Pieces of the record.
  void ReadImages(CArchive& ar);
  // Reads an encoded picture block into a slot whose width and height were read before it.
  void ReadImageBlock(CArchive& ar, ImageSlot& slot);
  void ReadZlibImage(CArchive& ar, ImageSlot& slot);
  void ReadJpegImage(CArchive& ar, ImageSlot& slot);
  void SerializePolygons(CArchive& ar);

  // Frees the four picture slots and zeroes their sizes.
  void FreeImages();
  // Copies slot 2 into slot 3 when slot 2 holds a picture of non-zero size.
  void SaveMask();

  // Fills a LOGFONT with the default object font of the profile section "Font".
  static void LoadDefaultFont(LOGFONT& lf);

  int m_nKind = 0;
  std::string m_strName;
  RECT m_rect{0, 0, 0, 0};
  std::string m_strText;
  int m_nParam1 = 0, m_nParam2 = 0, m_nParam3 = 0, m_nParam4 = 0, m_nParam5 = 0;
  std::string m_strHoverTarget;
  std::string m_strClickTarget;
  std::string m_strSecondTarget;
  int m_nSecondAction = 0;
  int m_bHidden = 0;
  int m_bHiddenInitially = 0;
  int m_nFlag1 = 0, m_nFlag2 = 0, m_nFlag3 = 0;
  int m_bDrawn = 1;
  std::array<ImageSlot, 4> m_images;
  POINT m_ptHoverOffset{0, 0};
  POINT m_ptPressedOffset{0, 0};
  COLORREF m_clr1 = 0xFFFFFF, m_clr2 = 0, m_clr3 = 0xFFFFFF;
  LOGFONT m_logFont{};
  SIZE m_sizeBase{0, 0};
  std::vector<POINT> m_ptsBase;
  std::vector<POINT> m_ptsPolygon;
  int m_nAction = 0;
  std::array<std::string, 5> m_strActionParam;
  int m_nMouseState = 0;
  int m_nHoverAction = 0;
  int m_nClickAction = 0;
  int m_nOption1 = 0, m_nOption2 = 0, m_nOption3 = 0, m_nOption4 = 0, m_nOption5 = 0, m_nOption6 = 0;
  double m_dOpacity = 0.5;
  int m_bUseMask = 0;
  COLORREF m_clr4 = 0;
  std::vector<std::string> m_members;
  double m_dFadeLevel = 0;
  double m_dSavedOpacity = 0;
  int m_bFading = 0;
  POINT m_ptDrawOffset{0, 0};
  BYTE m_bDragScroll = 1;
  BYTE m_bZoomed = 1;
  COLORREF m_clrBackground = 0xC0C0C0;
  BYTE m_bCentered = 0;
  BYTE m_bStretched = 1;
  POINT m_ptView{0, 0};
  BYTE m_bKeepAspect = 0;
  BYTE m_bScrollBars = 1;
  SIZE m_sizeCurrent{0, 0};
  BYTE m_bOpaque = 0;
  int m_nZoom = 100;
  double m_dAngle = 0;
  BYTE m_bNaturalKnown = 1;
  POINT m_ptOrigin{0, 0};
  std::string m_strTooltip;
  int m_bHasTooltip = 0;
  int m_bCopy = 0;
  int m_bClickable = 0;
  int m_nTimerId = 10;
  std::array<CScript, 6> m_scripts;
  // The picture of a metafile object, when its record carries one.
  std::unique_ptr<CMMetaFile> m_pMetafile;
  // The GIF file of an animated GIF as the record carries it (a 4-byte prefix,
  // then the file), for the decoder.
  std::vector<BYTE> m_gifData;

 private:
  void ReadRawSlot(CArchive& ar, ImageSlot& slot);
  void ApplyVersionFixups(int version);
};
