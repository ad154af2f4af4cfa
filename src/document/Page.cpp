/*
 * Loads a page record from an archive and manages the memory that the page's objects, background
 * pixels and wipe mask take. Serialize reads the fields in strict file order and passes the
 * variable blocks to helpers for raw, zlib or JPEG pixels and for the mask. Sizes taken from the
 * file are checked and charged to the load budget along the way. Name lookups go through an index
 * that is dropped whenever the object list is emptied or reread.
 */
#include "document/Page.h"

#include <algorithm>
#include <cctype>

#include "document/DocumentHost.h"
#include "document/Limits.h"
#include "document/LoadBudget.h"
#include "document/RecordReader.h"
#include "platform/framework/Archive.h"
#include "platform/win32/Gdi.h"

namespace {

constexpr char kRawTooLarge[] = "ERROR 0: This file cannot be loaded!";
constexpr char kCorrupted[] = "This file is corrupted";
constexpr char kUncompressFailed[] = "Uncompress failed";
constexpr char kMaskUncompressFailed[] = "Uncompression failed (2)";
// The first int of an encoded background that says the block is zlib data.
constexpr uint32_t kCompressedMarker = 4000000000u;
// The smallest object record: every field that is always present, with empty strings.
constexpr uint64_t kMinObjectBytes = 160;
// What the palette of every page keeps: its 255 entries, the object that holds them
// and its place in the handle table.
constexpr uint64_t kPaletteBytes = 255 * sizeof(PALETTEENTRY) + 128;

}  // namespace

// "C:\Show\player.exe" gives the folder "C:\Show" and the drive "C:". A path without a backslash
// is returned whole in both.
void SplitPlayerPath(const std::string& modulePath, std::string& folder, std::string& drive) {
  const size_t last = modulePath.rfind('\\');
  folder = last == std::string::npos ? modulePath : modulePath.substr(0, last);
  const size_t first = modulePath.find('\\');
  drive = first == std::string::npos ? modulePath : modulePath.substr(0, first);
}

CPage::CPage() {
  // A page made while a document loads counts against the load's budget.
  CLoadBudget::ChargeBlock(sizeof(CPage));
  CLoadBudget::Charge(kPaletteBytes);
  IDocumentHost* host = GetDocumentHost();
  SplitPlayerPath(host ? host->GetModuleFileName() : std::string(), m_strPlayerDir, m_strPlayerDrive);
  CLoadBudget::Charge(docread::HeapBytes(m_strPlayerDir) + docread::HeapBytes(m_strPlayerDrive));
  MakePalette();
}

CPage::~CPage() {
  DeleteBackgroundBitmap();
  ForgetObjectPointers();
  m_objects.clear();
  if (m_palette) DeleteObject(m_palette);
}

// Clearing a vector keeps its storage, so a refilled list of the same length could pass the
// index's own check; invalidating keeps lookups from returning destroyed objects.
void CPage::DeleteObjects() {
  ForgetObjectPointers();
  m_objects.clear();
  m_nameIndex.Invalidate();
}

void CPage::ForgetObjectPointers() {
  m_pFocusInput = m_pScrollTextPressed = m_pHoverShown = nullptr;
  m_pClickShown = m_pClickShown2 = m_pHovered = m_pPressed = nullptr;
}

void CPage::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  const int v = GetDocVersion();
  ar >> m_strName;
  CLoadBudget::Charge(docread::HeapBytes(m_strName));
  (void)ar.ReadInt();
  (void)ar.ReadString();
  (void)ar.ReadInt();
  const int32_t cursor = ar.ReadInt();
  // The record counts cursors from one: 3 becomes 2, while 1, 0 and negative values all become 0.
  m_nCursor = cursor > 0 ? cursor - 1 : 0;
  m_bHasBackgroundPicture = ar.ReadInt();
  m_bFirstPageBackground = ar.ReadInt();
  if (m_bHasBackgroundPicture) {
    // This also zeroes the width and height, so it has to come before they are read.
    FreeBackgroundPixels();
    int32_t width = ar.ReadInt();
    // An encoded picture has a marker where a raw one has its width; the real width then follows.
    const bool encoded = width == docread::kEncodedMarker;
    if (encoded) width = ar.ReadInt();
    m_nBackgroundWidth = width;
    m_nBackgroundHeight = ar.ReadInt();
    if (encoded)
      ReadBackgroundImage(ar);
    else
      ReadRawBackground(ar);
  }
  m_crBackground = static_cast<COLORREF>(ar.ReadInt());
  m_bTileBackground = ar.ReadInt();
  (void)ar.ReadInt();

  DeleteObjects();
  const int32_t n = ar.ReadInt();
  // The count comes from the file, so it is checked against the smallest record size and the page
  // limit before the loop allocates anything.
  docread::CheckCount(ar, n, kMinObjectBytes);
  CLoadBudget::CheckBound(n, doclimits::kMaxObjectsPerPage);
  for (int32_t i = 0; i < n; ++i) {
    CLoadBudget::Charge(CLoadBudget::kListSlotBytes);
    auto object = std::make_unique<CPageObject>();
    object->Serialize(ar);
    // An object joins the list only after it is fully read; if its Serialize throws, the
    // unique_ptr frees it.
    m_objects.push_back(std::move(object));
  }
  m_nameIndex.Invalidate();

  ar >> m_strTransitionPlugin;
  CLoadBudget::Charge(docread::HeapBytes(m_strTransitionPlugin));
  (void)ar.ReadString();
  (void)ar.ReadString();
  m_bMasterBackground = ar.ReadInt();
  (void)ar.ReadInt();
  (void)ar.ReadInt();
  (void)ar.ReadInt();
  m_nTransitionType = ar.ReadInt();
  m_nTransitionDuration = ar.ReadInt();
  // Later versions add fields: a version 12 record has the enter script and the mask block but no
  // exit script.
  if (v > 3) docread::ReadScript(ar, GetEnterScript());
  if (v > 10) {
    m_nWipeMaskWidth = ar.ReadInt();
    m_nWipeMaskHeight = ar.ReadInt();
    ReadTransitionData(ar);
    m_nWipeMaskStretch = ar.ReadInt();
    m_bWipeMaskInvert = ar.ReadInt();
    for (int i = 0; i < 5; ++i) (void)ar.ReadInt();
  }
  if (v > 18) docread::ReadScript(ar, GetExitScript());
}

BOOL CPage::ReadRawBackground(CArchive& ar) {
  const int64_t size = docread::RgbSize(m_nBackgroundWidth, m_nBackgroundHeight);
  if (size < 0 || static_cast<uint64_t>(size) > docread::kPictureLimit) docread::RefuseLoad(kRawTooLarge);
  // Saved because FreeBackgroundPixels resets both members to 0.
  const int width = m_nBackgroundWidth, height = m_nBackgroundHeight;
  FreeBackgroundPixels();
  docread::CheckBytes(ar, size);
  CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
  m_pBackgroundPixels = docread::ReadBytes(ar, size);
  m_nBackgroundWidth = width;
  m_nBackgroundHeight = height;
  return !m_pBackgroundPixels.empty();
}

BOOL CPage::ReadBackgroundImage(CArchive& ar) {
  int32_t n = ar.ReadInt();
  // The marker exceeds the int32_t range and arrives as -294967296, hence the unsigned comparison.
  // The real length follows it.
  const bool compressed = static_cast<uint32_t>(n) == kCompressedMarker;
  if (compressed) n = ar.ReadInt();
  // Nothing tells where an oversized block ends, so reading cannot go on past it.
  if (static_cast<uint32_t>(n) > docread::kPictureLimit) docread::RefuseLoad(kCorrupted);
  // A zero length means that the pixels follow unencoded.
  if (n == 0) return ReadRawBackground(ar);

  if (compressed) {
    const int64_t size = docread::RgbSize(m_nBackgroundWidth, m_nBackgroundHeight);
    if (size < 0 || static_cast<uint64_t>(size) > docread::kPictureLimit) docread::RefuseLoad(kRawTooLarge);
    const std::vector<BYTE> src = docread::ReadBytes(ar, n);
    CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
    m_pBackgroundPixels.assign(static_cast<size_t>(size), 0);
    // The packed bytes have already been consumed here, so after a failure Serialize can still
    // read the fields that follow.
    if (size == 0 || !docread::Inflate(src, m_pBackgroundPixels)) {
      docread::Report(kUncompressFailed);
      return FALSE;
    }
    return TRUE;
  }

  const std::vector<BYTE> jpeg = docread::ReadBytes(ar, n);
  FreeBackgroundPixels();
  int width = 0, height = 0;
  m_pBackgroundPixels = docread::DecodeJpeg(jpeg, width, height);
  if (m_pBackgroundPixels.empty()) return FALSE;
  // The decoded JPEG's own size replaces the one in the record; if decoding fails, the size stays
  // 0 x 0.
  m_nBackgroundWidth = width;
  m_nBackgroundHeight = height;
  return TRUE;
}

void CPage::ReadTransitionData(CArchive& ar) {
  const int32_t size = ar.ReadInt();
  // A zero size ends the block at once, with no packed length after it.
  if (size == 0) return;
  const int32_t packed = ar.ReadInt();
  if (size < 0 || packed < 0 || static_cast<uint64_t>(size) > docread::kPictureLimit) docread::ThrowCorrupt(ar);
  // A packed length of 0 means the mask is stored uncompressed, as exactly size bytes.
  if (packed == 0) {
    docread::CheckBytes(ar, size);
    CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
    AllocTransitionData(size);
    ar.ReadExact(m_pWipeMask.data(), m_pWipeMask.size());
  } else {
    docread::CheckBytes(ar, packed);
    // Tested before size bytes are allocated, so that a short packed block cannot claim an
    // enormous mask.
    if (!docread::InflatedSizePlausible(static_cast<uint64_t>(size), static_cast<uint64_t>(packed)))
      docread::ThrowCorrupt(ar);
    const std::vector<BYTE> src = docread::ReadBytes(ar, packed);
    CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
    AllocTransitionData(size);
    if (!docread::Inflate(src, m_pWipeMask)) docread::Report(kMaskUncompressFailed);
  }
  // The transition reads width x height mask bytes: a mask of another size is dropped.
  if (static_cast<int64_t>(size) != static_cast<int64_t>(m_nWipeMaskWidth) * m_nWipeMaskHeight ||
      m_nWipeMaskWidth < 0 || m_nWipeMaskHeight < 0) {
    // The product is taken in 64 bits, since 65536 x 65536 would not fit in 32. The sign tests are
    // needed too: -10 x -20 would match a 200-byte mask.
    AllocTransitionData(0);
    CLoadBudget::Release(static_cast<uint64_t>(size) + CLoadBudget::kBlockOverhead);
  }
}

// Callers fill the mask in place, so it must already have its full size when they read or inflate
// into it.
BOOL CPage::AllocTransitionData(int64_t size) {
  m_pWipeMask.clear();
  m_pWipeMask.shrink_to_fit();
  if (size <= 0) return TRUE;
  m_pWipeMask.assign(static_cast<size_t>(size), 0);
  return TRUE;
}

void CPage::FreeBackgroundPixels() {
  m_pBackgroundPixels.clear();
  m_pBackgroundPixels.shrink_to_fit();
  m_nBackgroundWidth = m_nBackgroundHeight = 0;
}

// Can rebuild the index although the method is const, which is why m_nameIndex is mutable.
CPageObject* CPage::FindObject(const std::string& name, BOOL bIgnoreCase) const {
  return m_nameIndex.Find(m_objects, name, bIgnoreCase != FALSE);
}
