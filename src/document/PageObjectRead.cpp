// Reading a page object's record, with the fix-ups that bring older versions
// to the current meaning of the fields.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "document/DocumentHost.h"
#include "document/Limits.h"
#include "document/LoadBudget.h"
#include "document/PageObject.h"
#include "document/RecordReader.h"
#include "platform/framework/Archive.h"

namespace {

constexpr char kRawTooLarge[] = "ERROR 0: This file cannot be loaded!";
constexpr char kCorrupted[] = "This file is corrupted";
constexpr char kBadFormat[] = "Error 1001: Corrupted File";
constexpr char kUncompressFailed[] = "Uncompress failed";

// The numbers are read from the record by ReadImageBlock, so a value already in use must keep its
// meaning.
enum ImageBlockFormat { BLOCK_ZLIB = 0, BLOCK_JPEG = 1, BLOCK_RAW = 2 };

BYTE ReadFlagByte(CArchive& ar) {
  BYTE b;
  ar >> b;
  return b ? 1 : 0;
}

}  // namespace

// Works for loading alone: a storing archive returns at once with nothing written. The fields
// carry no tags, so the reads must keep their order and version tests, or what follows is taken
// from the wrong place.
void CPageObject::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  const int v = GetDocVersion();
  // With this cleared, the next EnsureOrigin starts the angle, the current size and the origin
  // afresh from the loaded picture.
  m_bNaturalKnown = 0;

  for (auto& param : m_strActionParam) ar >> param;
  m_nAction = ar.ReadInt();
  int kind = ar.ReadInt();
  // A negative number is a marker with the real kind behind it: -1 then 5 gives kind 5 and
  // hasFirstScripts true. The scripts it announces come much later in the record.
  const bool hasFirstScripts = kind < 0;
  if (hasFirstScripts) kind = ar.ReadInt();
  m_nKind = kind;
  m_rect.left = ar.ReadInt();
  m_rect.top = ar.ReadInt();
  m_rect.right = ar.ReadInt();
  m_rect.bottom = ar.ReadInt();
  ar >> m_strName;
  m_nParam1 = ar.ReadInt();
  m_nParam2 = ar.ReadInt();
  m_nParam3 = ar.ReadInt();
  m_nParam4 = ar.ReadInt();
  m_nParam5 = ar.ReadInt();
  ar >> m_strHoverTarget >> m_strClickTarget;
  m_nHoverAction = ar.ReadInt();
  m_nClickAction = ar.ReadInt();
  if (v > 1) {
    ar >> m_strSecondTarget;
    m_nSecondAction = ar.ReadInt();
  }
  m_bClickable = ar.ReadInt();
  m_bCopy = ar.ReadInt();
  // The kind has to be set by now, as ReadImages chooses by it. A nonzero m_bCopy means that the
  // record has no image fields, so the slots are left alone.
  if (m_bCopy == 0) ReadImages(ar);
  SerializePolygons(ar);

  m_bHidden = ar.ReadInt();
  m_bHiddenInitially = ar.ReadInt();
  m_bDrawn = ar.ReadInt();
  m_nOption1 = ar.ReadInt();
  m_nOption2 = ar.ReadInt();
  m_nOption3 = ar.ReadInt();
  m_nOption4 = ar.ReadInt();
  m_nOption5 = ar.ReadInt();
  m_nOption6 = ar.ReadInt();
  ar >> m_dOpacity;
  m_bUseMask = ar.ReadInt();
  m_clr4 = static_cast<COLORREF>(ar.ReadInt());
  ar >> m_strText;

  m_members.clear();
  const int32_t members = ar.ReadInt();
  docread::CheckCount(ar, members, 1);
  // The count is held against a fixed bound before the loop, and each name is charged as it
  // arrives instead of after the loop.
  CLoadBudget::CheckBound(members, doclimits::kMaxGroupMembers);
  for (int32_t i = 0; i < members; ++i) {
    m_members.push_back(ar.ReadString());
    CLoadBudget::Charge(sizeof(std::string) + docread::HeapBytes(m_members.back()));
  }

  m_logFont.lfHeight = ar.ReadInt();
  m_logFont.lfWidth = ar.ReadInt();
  m_logFont.lfEscapement = ar.ReadInt();
  m_logFont.lfOrientation = ar.ReadInt();
  m_logFont.lfWeight = ar.ReadInt();
  ar >> m_logFont.lfItalic >> m_logFont.lfUnderline >> m_logFont.lfStrikeOut >> m_logFont.lfCharSet >>
      m_logFont.lfOutPrecision >> m_logFont.lfClipPrecision >> m_logFont.lfQuality >> m_logFont.lfPitchAndFamily;
  const std::string face = ar.ReadString();
  if (face.size() < LF_FACESIZE) {  // a name that does not fit leaves the profile's face name
    std::memset(m_logFont.lfFaceName, 0, LF_FACESIZE);
    std::memcpy(m_logFont.lfFaceName, face.data(), face.size());
  }

  if (ar.ReadInt() != 0) {
    CLoadBudget::ChargeBlock(sizeof(CMMetaFile));
    m_pMetafile = std::make_unique<CMMetaFile>();
    m_pMetafile->Serialize(ar);
  }
  // The marker alone is not enough: up to version 3 no scripts are read for it, and trying to
  // would shift the rest of the record.
  if (hasFirstScripts && v > 3)
    for (int i = 0; i < 3; ++i) docread::ReadScript(ar, m_scripts[i]);
  if (v > 6 && m_nKind == OBJ_ANIMATED_GIF) {
    m_nTimerId = ar.ReadInt();
    const int32_t length = ar.ReadInt();
    m_pGif.reset();
    if (length > 0) {
      docread::CheckBytes(ar, length);
      CLoadBudget::ChargeBlock(static_cast<uint64_t>(length));
      // The bytes are taken from the archive even when there is no factory, since the tooltip and
      // later fields start right after them.
      std::vector<BYTE> bytes = docread::ReadBytes(ar, length);
      // The decoder keeps the bytes; without one they are not kept.
      if (IObjectHelperFactory* factory = GetObjectHelperFactory()) m_pGif = factory->CreateGifDecoder();
      if (m_pGif) m_pGif->Load(std::move(bytes));
    }
  }
  if (v > 11) {
    m_bHasTooltip = ar.ReadInt();
    if (m_bHasTooltip) ar >> m_strTooltip;
  }
  if (v > 14) {
    docread::ReadScript(ar, m_scripts[3]);
    docread::ReadScript(ar, m_scripts[4]);
  }
  if (v > 15) docread::ReadScript(ar, m_scripts[5]);
  if (v > 22) {
    m_bStretched = ReadFlagByte(ar);
    m_ptView.x = ar.ReadInt();
    m_ptView.y = ar.ReadInt();
    m_bScrollBars = ReadFlagByte(ar);
    m_bDragScroll = ReadFlagByte(ar);
    m_bZoomed = ReadFlagByte(ar);
    m_nZoom = ar.ReadInt();
    m_bKeepAspect = ReadFlagByte(ar);
    m_bOpaque = ReadFlagByte(ar);
    m_clrBackground = static_cast<COLORREF>(ar.ReadInt());
  }
  if (v > 23) m_bCentered = ReadFlagByte(ar);

  // Comes after the last read because the fix-ups use the kind, images, scripts and view fields
  // together.
  ApplyVersionFixups(v);
  CLoadBudget::Charge(StringBytes());
}

uint64_t CPageObject::StringBytes() const {
  uint64_t bytes = docread::HeapBytes(m_strName) + docread::HeapBytes(m_strText) +
                   docread::HeapBytes(m_strHoverTarget) + docread::HeapBytes(m_strClickTarget) +
                   docread::HeapBytes(m_strSecondTarget) + docread::HeapBytes(m_strTooltip);
  for (const std::string& param : m_strActionParam) bytes += docread::HeapBytes(param);
  return bytes;
}

// The tests are independent, so an old record passes through all that fit it, from the lowest
// version up. A version 21 video with a mask, for example, meets both the first block and the
// last.
void CPageObject::ApplyVersionFixups(int v) {
  if (v < 22 && m_nKind == OBJ_VIDEO) {
    m_nOption6 = m_nParam4;
    m_nOption5 = m_nParam2;
    m_nOption4 = m_nParam1;
    // m_bUseMask is read for its old meaning before the next line gives it the new one. Likewise
    // m_nParam1 is copied before it is cleared, and script 1 before it is emptied.
    m_nOption2 = m_bUseMask;
    m_bUseMask = m_images[2].HasBuffer() ? 1 : 0;
    m_dOpacity = 1.0;
    m_nParam1 = 0;
    m_scripts[3].CopyFrom(m_scripts[1]);
    m_scripts[1].RemoveAll();
  }
  if (v < 24 && m_nKind == OBJ_PUSH_BUTTON) {
    m_clr3 = 0x800000;
    m_clr4 = 0xFFFFFF;
  }
  if (v < 25 && m_nKind == OBJ_LIST_BOX) m_nOption6 = 1;
  // Edges at the ends of the int range stay there rather than wrap around.
  auto move = [](LONG& edge, int d) {
    edge = static_cast<LONG>(std::clamp<int64_t>(int64_t(edge) + d, INT32_MIN, INT32_MAX));
  };
  // Together with the next block, edges 10, 10, 110, 60 become 14, 14, 106, 56 and then 14, 14,
  // 107, 57. A version 25 line takes only the second step.
  if (v < 25 && m_nKind == OBJ_LINE) {
    move(m_rect.left, 4);
    move(m_rect.top, 4);
    move(m_rect.right, -4);
    move(m_rect.bottom, -4);
  }
  if (v < 26 && m_nKind == OBJ_LINE) {
    move(m_rect.right, 1);
    move(m_rect.bottom, 1);
  }
  if (v < 27 && m_nKind == OBJ_VIDEO && m_images[2].HasBuffer()) {
    SaveMask();
    CLoadBudget::Charge(docread::HeapBytes(m_images[3].m_bits));
    // The still and its mask fitted to the object again, as the view asks.
    ReapplyView();
    CLoadBudget::Charge(docread::HeapBytes(m_images[1].m_bits) + docread::HeapBytes(m_images[2].m_bits));
    // Can wait until here: Serialize cleared m_bNaturalKnown, so the refit runs at angle 0, where
    // Transform takes the mask from slot 3 whatever this flag says.
    m_bUseMask = 1;
  }
}

void CPageObject::ReadImages(CArchive& ar) {
  const int v = GetDocVersion();
  m_nFlag1 = ar.ReadInt();
  m_nFlag2 = ar.ReadInt();
  m_nFlag3 = ar.ReadInt();
  m_clr1 = static_cast<COLORREF>(ar.ReadInt());
  m_clr2 = static_cast<COLORREF>(ar.ReadInt());
  m_clr3 = static_cast<COLORREF>(ar.ReadInt());

  for (int i = 0; i < 3; ++i) {
    ImageSlot& slot = m_images[i];
    // A zero here means that no picture follows, and the slot keeps what it held.
    if (ar.ReadInt() != 0) {
      slot.Free();
      int32_t width = ar.ReadInt();
      const bool encoded = width == docread::kEncodedMarker;
      if (encoded) width = ar.ReadInt();
      const int32_t height = ar.ReadInt();
      // Set before the pixels are read, because ReadRawSlot and ReadZlibImage work out the
      // expected size from them.
      slot.m_nWidth = width;
      slot.m_nHeight = height;
      if (encoded)
        ReadImageBlock(ar, slot);
      else
        ReadRawSlot(ar, slot);
    }
    if (i == 2 && v < 23 && m_nKind == OBJ_VIDEO && slot.HasBuffer()) {
      // Old video masks hold one byte a pixel, in the opposite sense; widen them
      // to three bytes from the last pixel back so no source byte is overwritten early.
      const size_t pixels = static_cast<size_t>(slot.m_nWidth) * static_cast<size_t>(slot.m_nHeight);
      if (slot.m_bits.size() >= pixels * 3) {
        // With 4 pixels, p = 3 fills bytes 9 to 11 from byte 3, and p = 0 comes last. A source
        // byte of 0 becomes 255, 255, 255.
        for (size_t p = pixels; p-- > 0;) {
          const BYTE value = static_cast<BYTE>(255 - slot.m_bits[p]);
          slot.m_bits[3 * p] = slot.m_bits[3 * p + 1] = slot.m_bits[3 * p + 2] = value;
        }
      }
    }
  }

  m_ptHoverOffset.x = ar.ReadInt();
  m_ptHoverOffset.y = ar.ReadInt();
  m_ptPressedOffset.x = ar.ReadInt();
  m_ptPressedOffset.y = ar.ReadInt();
  for (int i = 0; i < 3; ++i) (void)ar.ReadString();
  for (int i = 0; i < 6; ++i) (void)ar.ReadInt();

  if (v > 20) {
    ImageSlot& saved = m_images[3];
    if (ar.ReadInt() != 0) {
      saved.Free();
      saved.m_nWidth = ar.ReadInt();
      saved.m_nHeight = ar.ReadInt();
      ReadImageBlock(ar, saved);
    }
  } else if (m_nKind == OBJ_PICTURE || m_nKind == OBJ_VIDEO) {
    SaveMask();
    CLoadBudget::Charge(docread::HeapBytes(m_images[3].m_bits));
  }
}

// The size comes from the slot's own sides, which must be set already. It is tested and charged
// before the buffer is made.
void CPageObject::ReadRawSlot(CArchive& ar, ImageSlot& slot) {
  const int64_t size = docread::RgbSize(slot.m_nWidth, slot.m_nHeight);
  if (size < 0 || static_cast<uint64_t>(size) > docread::kPictureLimit) docread::RefuseLoad(kRawTooLarge);
  docread::CheckBytes(ar, size);
  CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
  slot.m_bits = docread::ReadBytes(ar, size);
}

void CPageObject::ReadImageBlock(CArchive& ar, ImageSlot& slot) {
  switch (ar.ReadInt()) {
    case BLOCK_ZLIB:
      ReadZlibImage(ar, slot);
      break;
    case BLOCK_JPEG:
      ReadJpegImage(ar, slot);
      break;
    case BLOCK_RAW:
      ReadRawSlot(ar, slot);
      break;
    default:
      // Nothing tells how long the block is, so reading cannot go on past it.
      docread::RefuseLoad(kBadFormat);
  }
}

void CPageObject::ReadZlibImage(CArchive& ar, ImageSlot& slot) {
  const int32_t size = ar.ReadInt();
  // The cast turns a negative size into 2147483648 or more, so one comparison tests both ends.
  if (static_cast<uint32_t>(size) > docread::kPictureLimit) docread::RefuseLoad(kCorrupted);
  const int32_t packed = ar.ReadInt();
  if (packed < 0) docread::ThrowCorrupt(ar);
  slot.m_bits.clear();
  // A packed length of 0 means plain bytes: size 300 with packed 120 steps over 120 bytes, with
  // packed 0 over 300.
  const int64_t stored = packed == 0 ? size : packed;
  if (size == 0 || size != docread::RgbSize(slot.m_nWidth, slot.m_nHeight)) {
    // A buffer of another size than the slot's picture would let drawing read
    // past its end: the slot is refused and its bytes stepped over.
    docread::SkipBytes(ar, stored);
    slot.Free();
    if (size != 0) docread::Report(kUncompressFailed);
    return;
  }
  docread::CheckBytes(ar, stored);
  CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
  if (packed == 0) {
    slot.m_bits = docread::ReadBytes(ar, size);
    return;
  }
  const std::vector<BYTE> src = docread::ReadBytes(ar, packed);
  slot.m_bits.assign(static_cast<size_t>(size), 0);
  // A failed Inflate is reported but does not stop the load, and the slot is not freed.
  if (!docread::Inflate(src, slot.m_bits)) docread::Report(kUncompressFailed);
}

void CPageObject::ReadJpegImage(CArchive& ar, ImageSlot& slot) {
  const int32_t length = ar.ReadInt();
  if (static_cast<uint32_t>(length) > docread::kPictureLimit) docread::RefuseLoad(kCorrupted);
  if (length == 0) {
    ReadRawSlot(ar, slot);
    return;
  }
  const std::vector<BYTE> jpeg = docread::ReadBytes(ar, length);
  slot.Free();
  int width = 0, height = 0;
  slot.m_bits = docread::DecodeJpeg(jpeg, width, height);
  // When nothing was decoded, the slot stays without a buffer and the load goes on. Otherwise the
  // decoder's sides replace the record's, so that they match the bits.
  if (!slot.HasBuffer()) return;
  slot.m_nWidth = width;
  slot.m_nHeight = height;
}

// Called whether or not the object is a copy. From version 22 on the record also holds the base
// polygon and its reference size, from which Transform works out the polygon afresh.
void CPageObject::SerializePolygons(CArchive& ar) {
  docread::ReadPoints(ar, m_ptsPolygon);
  if (GetDocVersion() > 21) {
    docread::ReadPoints(ar, m_ptsBase);
    m_sizeBase.cx = ar.ReadInt();
    m_sizeBase.cy = ar.ReadInt();
  }
}
