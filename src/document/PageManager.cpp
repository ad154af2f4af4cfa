#include "document/PageManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "document/DocumentHost.h"
#include "document/Limits.h"
#include "document/LoadBudget.h"
#include "document/RecordReader.h"
#include "platform/framework/Archive.h"

namespace {

// The smallest page record: every field that is always present, with empty strings.
constexpr uint64_t kMinPageBytes = 64;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

CPageManager::CPageManager() {
  NewMasterPages();
  IDocumentHost* host = GetDocumentHost();
  SplitPlayerPath(host ? host->GetModuleFileName() : std::string(), m_strPlayerDir, m_strPlayerDrive);
}

CPageManager::~CPageManager() {
  m_pPanorama.reset();
  DeleteAllPages();
  m_pMasterPage.reset();
  m_pMasterLayer.reset();
  // m_embeddedFiles deletes the files it extracted when it goes.
}

void CPageManager::NewMasterPages() {
  ReleasePlugins();
  m_pMasterPage = std::make_unique<CPage>();
  m_pMasterLayer = std::make_unique<CPage>();
  NameMasterPages();
}

void CPageManager::NameMasterPages() {
  m_pMasterPage->m_strName = kMasterPageName;
  m_pMasterLayer->m_strName = kMasterLayerName;
}

void CPageManager::DeleteAllPages() {
  m_pCurrentPage = nullptr;
  // A plug-in may hold another object's rectangle, on any page, until its host goes:
  // every host goes before any page does.
  ReleasePlugins();
  m_pPages.clear();
}

void CPageManager::ReleasePlugins() {
  for (const auto& page : m_pPages)
    for (const auto& object : page->m_objects) object->m_pPlugin.reset();
}

void CPageManager::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  // The record is the root of a document: it is read under a budget of its own unless
  // the load that reads the header has one already.
  CLoadBudget budget;
  const int v = GetDocVersion();
  DeleteAllPages();
  m_pMasterPage = std::make_unique<CPage>();
  m_pMasterLayer = std::make_unique<CPage>();

  m_nPageCount = ar.ReadInt();
  docread::CheckCount(ar, m_nPageCount, kMinPageBytes);
  CLoadBudget::CheckBound(m_nPageCount, doclimits::kMaxPages);
  for (int i = 0; i < m_nPageCount; ++i) {
    CLoadBudget::Charge(CLoadBudget::kListSlotBytes);
    auto page = std::make_unique<CPage>();
    page->Serialize(ar);
    m_pPages.push_back(std::move(page));
    if (!m_pCurrentPage) m_pCurrentPage = m_pPages.front().get();
  }

  docread::ReadPoints(ar, m_shapePolygon);

  if (v > 2) {
    m_pMasterPage->Serialize(ar);
    m_pMasterLayer->Serialize(ar);
  }
  for (int i = 0; i < 3; ++i) (void)ar.ReadString();

  if (ar.ReadInt() != 0) {
    const int32_t width = ar.ReadInt();
    const int32_t height = ar.ReadInt();
    const int32_t length = ar.ReadInt();
    m_pShapeMask.clear();
    m_nShapeMaskWidth = m_nShapeMaskHeight = 0;
    docread::CheckBytes(ar, length);
    CLoadBudget::ChargeBlock(static_cast<uint64_t>(length));
    std::vector<BYTE> mask = docread::ReadBytes(ar, length);
    // The region builder reads width x height bytes: a mask of any other length is dropped.
    if (width >= 0 && height >= 0 && static_cast<int64_t>(width) * height == length && length > 0) {
      m_pShapeMask = std::move(mask);
      m_nShapeMaskWidth = width;
      m_nShapeMaskHeight = height;
    } else {
      CLoadBudget::Release(static_cast<uint64_t>(length) + CLoadBudget::kBlockOverhead);
    }
  }
  for (int i = 0; i < 5; ++i) (void)ar.ReadInt();
  if (v > 6) m_embeddedFiles.Serialize(ar);
}

void CPageManager::StopCurrentPage() {
  if (!m_pCurrentPage) return;
  m_pCurrentPage->Stop();
  m_pCurrentPage->CloseVideos();
}

void CPageManager::LeaveFor(const CPage* target) {
  if (!m_pCurrentPage) return;
  // The left page gives its bitmap up; it is made again (or taken back from the spare)
  // when the page is next drawn.
  if (target != m_pCurrentPage) m_pCurrentPage->ReleaseBackgroundBitmap();
  m_strLastPage = m_pCurrentPage->m_strName;
}

bool CPageManager::EnterPage(CPage* target) {
  if (m_pCurrentPage && m_pPlayer) m_pPlayer->ExecuteScript(&m_pCurrentPage->GetExitScript());
  // The exit script may have replaced the document; a page that is gone is not made current.
  const bool present = std::any_of(m_pPages.begin(), m_pPages.end(), [&](const auto& p) { return p.get() == target; });
  if (present) m_pCurrentPage = target;
  return present;
}

int CPageManager::GotoPage(int which) {
  StopCurrentPage();
  if (m_pPages.empty() || which < PAGE_FIRST || which > PAGE_NEXT) return 0;
  CPage* target = nullptr;
  if (which == PAGE_FIRST) {
    target = m_pPages.front().get();
  } else if (which == PAGE_LAST) {
    target = m_pPages.back().get();
  } else {
    if (!m_pCurrentPage) return 0;
    auto it = std::find_if(m_pPages.begin(), m_pPages.end(), [&](const auto& p) { return p.get() == m_pCurrentPage; });
    if (it == m_pPages.end()) return 0;
    if (which == PAGE_PREVIOUS) {
      if (it == m_pPages.begin()) return 0;
      target = std::prev(it)->get();
    } else {
      if (std::next(it) == m_pPages.end()) return 0;
      target = std::next(it)->get();
    }
  }
  LeaveFor(target);
  if (target == m_pCurrentPage) return 0;
  return EnterPage(target) ? 1 : 0;
}

int CPageManager::GotoPageByName(const std::string& name, BOOL bIgnoreCase) {
  StopCurrentPage();
  const std::string wanted = name == "LASTPAGE" ? m_strLastPage : name;
  const std::string key = bIgnoreCase ? Lower(wanted) : wanted;
  for (const auto& page : m_pPages) {
    if ((bIgnoreCase ? Lower(page->m_strName) : page->m_strName) != key) continue;
    // No same-page test: naming the current page leaves and enters it again.
    LeaveFor(page.get());
    return EnterPage(page.get()) ? 1 : 0;
  }
  return 0;
}

void CPageManager::ActivatePage(IPlayerWindow* pPlayer) {
  if (!m_bMasterWindowsCreated) {
    m_pMasterPage->CreateObjectWindows(pPlayer, this);
    m_pMasterLayer->CreateObjectWindows(pPlayer, this);
    m_bMasterWindowsCreated = 1;
  }
  m_pPanorama.reset();
  if (!m_pCurrentPage) return;
  m_pCurrentPage->Start(pPlayer, this);
  if (!pPlayer) return;
  const std::string name = m_pCurrentPage->m_strName;
  pPlayer->SetStringVariable("CBK_PageName", name);
  pPlayer->UpdateDisplayObject("CBK_PageName", name);
  // The error code shows as a whole number, its fraction cut off.
  const double error = std::trunc(pPlayer->GetNumericVariable("CBK_Error"));
  const int code = error >= INT_MAX ? INT_MAX : error <= INT_MIN ? INT_MIN : static_cast<int>(error);
  pPlayer->UpdateDisplayObject("CBK_Error", std::to_string(code));
}

void CPageManager::SetupPlugins() {
  for (const auto& page : m_pPages)
    for (const auto& object : page->m_objects)
      if (object->m_nKind == OBJ_PLUGIN) object->SetupPlugin(m_pPlayer);
}

bool CPageManager::SplitName(const std::string& name, std::string& page, std::string& object) const {
  const size_t sep = name.find("::");
  if (sep == std::string::npos) {
    if (!m_pCurrentPage) return false;
    page = m_pCurrentPage->m_strName;
    object = name;
    return true;
  }
  page = name.substr(0, sep);
  object = name.substr(sep + 2);
  return true;
}

CPageObject* CPageManager::FindObject(const std::string& name) {
  std::string pagePart, objectPart;
  if (!SplitName(name, pagePart, objectPart)) return nullptr;
  NameMasterPages();
  const std::string lower = Lower(pagePart);
  CPage* page = nullptr;
  if (pagePart == m_pMasterPage->m_strName || pagePart == "Master Page" || lower == "master page") {
    page = m_pMasterPage.get();
  } else if (pagePart == m_pMasterLayer->m_strName || pagePart == "Master Layer" || lower == "master layer") {
    page = m_pMasterLayer.get();
  } else {
    for (const auto& p : m_pPages)
      if (Lower(p->m_strName) == lower) {
        page = p.get();
        break;
      }
  }
  return page ? page->FindObject(objectPart, TRUE) : nullptr;
}

CPage* CPageManager::FindPage(const std::string& name) {
  std::string pagePart, objectPart;
  if (!SplitName(name, pagePart, objectPart)) return nullptr;
  NameMasterPages();
  if (pagePart == m_pMasterPage->m_strName || pagePart == "Master Page") return m_pMasterPage.get();
  if (pagePart == m_pMasterLayer->m_strName || pagePart == "Master Layer") return m_pMasterLayer.get();
  for (const auto& p : m_pPages)
    if (p->m_strName == pagePart) return p.get();
  return nullptr;
}
