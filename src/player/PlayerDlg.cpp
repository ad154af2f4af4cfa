#include "player/PlayerDlg.h"

#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "document/DocumentHost.h"
#include "document/LoadBudget.h"
#include "document/RecordReader.h"
#include "platform/framework/Archive.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "player/Limits.h"
#include "player/PlayerApp.h"
#include "player/BackdropDlg.h"
#include "player/Transition.h"

BOOL g_bInterruptWait = FALSE;

namespace {

constexpr const char* kProductWord = "ZVRStudio";
constexpr const char* kNotADocument = "The file %s is not a ZVD file!";
constexpr const char* kNewerVersion = "This file is corrupted or it was created for new version of ZVR player.";
constexpr const char* kEnvelopeFailed = "Uncompression failed (Secure layer)";
constexpr const char* kCorruptedBlock = "This file is corrupted";
constexpr const char* kPictureTooLarge = "ERROR 0: This file cannot be loaded!";
constexpr const char* kCannotFind = "Cannot find the file\n";
constexpr const char* kOutOfMemory = "Out of memory.";

// Documents from this version on carry the envelope flag.
constexpr int kEnvelopeVersion = 13;

// The document's version: what remains of the signature once every product
// word is taken out, read as the C run-time reads a leading number.
int VersionOf(const std::string& signature) {
  const std::string word = kProductWord;
  std::string rest;
  for (size_t i = 0; i < signature.size();) {
    if (signature.compare(i, word.size(), word) == 0) {
      i += word.size();
    } else {
      rest += signature[i++];
    }
  }
  return platform::CrtAtoi(rest.c_str());
}

// Steps over an int count and that many ints.
void SkipIntList(CArchive& ar) {
  const int32_t n = ar.ReadInt();
  docread::CheckCount(ar, n, 4);
  for (int32_t i = 0; i < n; ++i) ar.ReadInt();
}

void SkipStrings(CArchive& ar, int count) {
  for (int i = 0; i < count; ++i) ar.ReadString();
}

// The envelope could not be unpacked (its own message has been shown).
struct EnvelopeFailure {};

}  // namespace

CPlayerDlg::CPlayerDlg()
    : CDialog(IDD),
      m_bDragByBackground(TRUE),
      m_nBackdropPictureMode(0),
      m_bBackdrop(FALSE),
      m_crBackdrop(0),
      m_nBackdropPictureWidth(0),
      m_nBackdropPictureHeight(0),
      m_nZOrderMode(0),
      m_bDesktopMode(FALSE),
      m_bTaskbarNotTopmost(FALSE),
      m_bLockTaskSwitch(FALSE),
      m_strTitle("Untitled"),
      m_bCaption(FALSE),
      m_bFrame(FALSE),
      m_bShapedWindow(FALSE),
      m_nPageWidth(100),
      m_nPageHeight(100),
      m_nPaletteFallbackMode(0),
      m_bRememberPosition(FALSE),
      m_strProfileSection("ZVR"),
      m_bNoPalette(TRUE),
      m_bNoBackgroundFill(FALSE),
      m_bChangeDisplayMode(FALSE),
      m_bForceDisplayMode(FALSE),
      m_nDisplayMode(0),
      m_nPriority(1),
      m_bMinimizeBox(TRUE),
      m_bSilentFlashInstall(FALSE),
      m_nKeptSetting(0),
      m_bStarting(0),
      m_bQuietOpen(0),
      m_bOneInstance(0),
      m_szMutexName(),
      m_bNewWindow(0),
      m_bScriptRunning(FALSE),
      m_bLoadFailed(FALSE) {
  ConstructWindow();
}

void CPlayerDlg::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  // The messages name a disk file in the Windows view; the memory image has no name.
  std::string fileName;
  if (ar.GetFile() != nullptr && !ar.GetFile()->GetFilePath().empty())
    fileName = platform::UnixToWindows(ar.GetFile()->GetFilePath());
  // The backdrop picture belongs to the document being read.
  m_pBackdropPixels.reset();
  // What the load keeps, an envelope's contents included, is held to one budget.
  CLoadBudget budget;
  LoadDocument(ar, fileName, false);
}

void CPlayerDlg::LoadDocument(CArchive& ar, const std::string& fileName, bool inEnvelope) {
  m_bForceDisplayMode = FALSE;
  m_bLoadFailed = FALSE;

  std::string signature;
  try {
    ar >> signature;
  } catch (const CArchiveException&) {
    FailNotADocument(fileName);
    return;
  }
  if (signature.find(kProductWord) == std::string::npos) {
    FailNotADocument(fileName);
    return;
  }
  const int version = VersionOf(signature);
  theApp.m_nDocVersion = version;
  if (version == 0) {
    // Nothing more is read; the load still counts as done.
    platform::AfxMessageBox(kNewerVersion);
    OnOK();
    return;
  }

  try {
    if (version >= kEnvelopeVersion && ar.ReadInt() != 0) {
      // The envelope holds the whole document again, and nothing follows it here.
      if (inEnvelope) throw EnvelopeFailure();
      ReadEnvelope(ar, fileName);
      return;
    }
    ReadWindowSettings(ar);
    m_pageManager.Serialize(ar);
    ReadDisplaySettings(ar);
  } catch (const CArchiveException&) {
    // A truncated or damaged document: handled as one without a signature.
    FailNotADocument(fileName);
  } catch (const CFileException&) {
    FailNotADocument(fileName);
  } catch (const EnvelopeFailure&) {
    FailLoad(kEnvelopeFailed);
  } catch (const CLoadAbortedException&) {
    // The record reader has shown its message.
    FailLoad(std::string());
  } catch (const std::bad_alloc&) {
    FailLoad(kOutOfMemory);
  }
}

void CPlayerDlg::ReadEnvelope(CArchive& ar, const std::string& fileName) {
  DWORD unpacked = 0;
  ar >> unpacked;
  if (unpacked == 0) return;
  DWORD packed = 0;
  ar >> packed;
  // Sizes are checked before memory is taken: raw bytes must be there, packed
  // bytes must be there and able to inflate to the size claimed.
  if (unpacked > playerlimits::kEnvelopeLimit) throw EnvelopeFailure();
  std::vector<BYTE> inner;
  if (packed == 0) {
    if (unpacked > ar.BytesLeft()) throw EnvelopeFailure();
    CLoadBudget::ChargeBlock(unpacked);
    inner = docread::ReadBytes(ar, unpacked);
  } else {
    if (packed > ar.BytesLeft() || !docread::InflatedSizePlausible(unpacked, packed)) throw EnvelopeFailure();
    // The inner document is held while it is read.
    CLoadBudget::ChargeBlock(unpacked);
    const std::vector<BYTE> data = docread::ReadBytes(ar, packed);
    inner.resize(unpacked);
    if (!docread::Inflate(data, inner)) throw EnvelopeFailure();
  }
  CMemFile file(inner.data(), inner.size());
  CArchive innerAr(&file, CArchive::load, 4096);
  LoadDocument(innerAr, fileName, true);
  innerAr.Flush();
  innerAr.Close();
}

void CPlayerDlg::ReadWindowSettings(CArchive& ar) {
  const int version = theApp.m_nDocVersion;
  if (version > 7) {
    m_bDragByBackground = ar.ReadInt();
    m_nBackdropPictureMode = ar.ReadInt();
    m_bBackdrop = ar.ReadInt();
    m_crBackdrop = static_cast<COLORREF>(ar.ReadInt());
    m_nBackdropPictureWidth = ar.ReadInt();
    m_nBackdropPictureHeight = ar.ReadInt();
    // 2 is desktop mode, kept apart from the z-order mode.
    const int zOrder = ar.ReadInt();
    m_bDesktopMode = zOrder == 2;
    m_nZOrderMode = zOrder == 2 ? 0 : zOrder;
    if (version > 9) m_bTaskbarNotTopmost = ar.ReadInt();
    m_bLockTaskSwitch = ar.ReadInt();
    const BOOL bPicture = ar.ReadInt();
    if (m_bBackdrop) {
      // A backdrop and desktop mode exclude each other.
      m_bDesktopMode = FALSE;
      const BOOL bRead = bPicture ? ReadDocumentImage(ar) : FALSE;
      ApplyBackdrop(bRead);
    }
  }
  m_strTitle = ar.ReadString();
  m_bCaption = ar.ReadInt();
  m_bFrame = ar.ReadInt();
  theApp.m_bDocFlag = static_cast<BYTE>(ar.ReadInt());
  m_bShapedWindow = ar.ReadInt();
  if (version > 6) ar.ReadString();
}

void CPlayerDlg::ReadDisplaySettings(CArchive& ar) {
  const int version = theApp.m_nDocVersion;
  ar.ReadInt();
  m_nPageWidth = ar.ReadInt();
  m_nPageHeight = ar.ReadInt();
  m_nPaletteFallbackMode = ar.ReadInt();
  m_strPaletteFallbackDoc = ar.ReadString();
  m_strPaletteFallbackPage = ar.ReadString();
  SkipStrings(ar, 3);
  ar.ReadInt();
  if (version > 4) {
    // Replaces the z-order mode; desktop mode keeps what the first one decided.
    m_nZOrderMode = ar.ReadInt();
    m_bRememberPosition = ar.ReadInt();
    m_strProfileSection = ar.ReadString();
    if (m_strProfileSection.empty()) m_strProfileSection = "ZVR";
  }
  if (version > 5) m_bNoPalette = ar.ReadInt();
  if (version > 8) m_bNoBackgroundFill = ar.ReadInt();
  if (version > 11) {
    ar.ReadInt();
    ar.ReadInt();
  }
  if (version > 12) {
    // Above 1: switch the display mode even on a narrower screen.
    const int change = ar.ReadInt();
    m_bChangeDisplayMode = change;
    if (change > 1) {
      m_bChangeDisplayMode = TRUE;
      m_bForceDisplayMode = TRUE;
    }
    m_nDisplayMode = ar.ReadInt();
    m_nPriority = ar.ReadInt();
  }
  if (version > 13) {
    SkipIntList(ar);
    SkipIntList(ar);
  }
  if (version > 16) SkipStrings(ar, 6);
  if (version > 17) m_bMinimizeBox = ar.ReadInt();
  if (version > 18) {
    m_bSilentFlashInstall = ar.ReadInt();
    m_nKeptSetting = ar.ReadInt();
    ar.ReadInt();
  }
  if (version > 19) ar.ReadInt();
  // A window in a z-order band or with a caption always has its background filled.
  if (m_nZOrderMode != 0 || m_bCaption) m_bNoBackgroundFill = FALSE;
}

BOOL CPlayerDlg::ReadDocumentImage(CArchive& ar) {
  DWORD length = 0;
  ar >> length;
  if (length > docread::kPictureLimit) {
    // The block's bytes are not stepped over; the load goes on after its length.
    platform::AfxMessageBox(kCorruptedBlock);
    return FALSE;
  }
  if (length == 0) {
    // Raw 24-bit pixels of the size the header gave.
    const int64_t size = docread::RgbSize(m_nBackdropPictureWidth, m_nBackdropPictureHeight);
    if (size < 0 || static_cast<uint64_t>(size) > docread::kPictureLimit) {
      platform::AfxMessageBox(kPictureTooLarge);
      return FALSE;
    }
    if (size == 0) return FALSE;
    docread::CheckBytes(ar, size);
    CLoadBudget::ChargeBlock(static_cast<uint64_t>(size));
    auto pixels = std::make_unique<BYTE[]>(static_cast<size_t>(size));
    ar.ReadExact(pixels.get(), static_cast<size_t>(size));
    m_pBackdropPixels = std::move(pixels);
    return TRUE;
  }
  const std::vector<BYTE> jpeg = docread::ReadBytes(ar, length);
  int width = 0, height = 0;
  const std::vector<BYTE> decoded = docread::DecodeJpeg(jpeg, width, height);
  if (decoded.empty()) return FALSE;
  // The picture moves into the block the backdrop is handed; the decoded buffer goes.
  CLoadBudget::ChargeBlock(decoded.size());
  auto pixels = std::make_unique<BYTE[]>(decoded.size());
  std::memcpy(pixels.get(), decoded.data(), decoded.size());
  CLoadBudget::Release(docread::HeapBytes(decoded));
  m_pBackdropPixels = std::move(pixels);
  m_nBackdropPictureWidth = width;
  m_nBackdropPictureHeight = height;
  return TRUE;
}

BOOL CPlayerDlg::OpenDocumentFile(const std::string& path) {
  std::optional<std::string> unixPath = platform::ResolveWindowsPath(path);
  CDiskFile file;
  if (!unixPath || !file.Open(*unixPath)) {
    if (!m_bQuietOpen) platform::AfxMessageBox(kCannotFind + path);
    return FALSE;
  }
  g_bInterruptWait = TRUE;
  m_pageManager.ResetHoverState();
  // The objects that the press, its drags and the video timer point at go with the document.
  m_pPressedObject = nullptr;
  m_pVideoTimeObject = nullptr;
  m_bScrollDrag = 0;
  if (m_hWnd != nullptr) {
    CWnd::KillTimer(0);
    CWnd::KillTimer(4);
    m_nPageTimerMode = 0;
  }
  RemoveInstalledFonts();
  m_pageManager.DeleteAllPages();
  CArchive ar(&file, CArchive::load, 4096);
  Serialize(ar);
  ar.Flush();
  ar.Close();
  file.Close();
  return m_bLoadFailed ? FALSE : TRUE;
}

void CPlayerDlg::ApplyPaletteFallback() {
  HDC hdcScreen = GetDC(nullptr);
  const bool palette = (GetDeviceCaps(hdcScreen, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(nullptr, hdcScreen);
  if (!palette) return;
  if (m_nPaletteFallbackMode == 1) {
    // Whatever comes of it, the window shows what is there now.
    OpenDocumentFile(ExpandPathMacros(m_strPaletteFallbackDoc));
    if (m_hWnd != nullptr) Invalidate(FALSE);
  } else if (m_nPaletteFallbackMode == 2) {
    m_pageManager.GotoPageByName(m_strPaletteFallbackPage, TRUE);
  }
}

void CPlayerDlg::FailNotADocument(const std::string& fileName) {
  if (m_bQuietOpen) {
    FailLoad(std::string());
    return;
  }
  std::string text = kNotADocument;
  text.replace(text.find("%s"), 2, fileName);
  FailLoad(text);
}

void CPlayerDlg::FailLoad(const std::string& message) {
  if (!message.empty()) platform::AfxMessageBox(message);
  m_bLoadFailed = TRUE;
  if (!m_bStarting) OnCancel();
}
