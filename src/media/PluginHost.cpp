/*
 * Loads a plug-in library, lets it make its object and forwards the page's calls to it. Load
 * settles the route: with an object, calls go through the slots of its table; without one, those
 * that have an export form go to the export of that name, looked up at each call. Slot and Export
 * give null when there is nothing to call, and the forwarding methods then do nothing or return 0
 * or an empty text. CreatePluginHost builds a host for one page object and hands over its set-up
 * values, ending with FinishSetup.
 */
#include "media/PluginHost.h"

#include <vector>

#include "document/DocumentHost.h"
#include "document/PageObject.h"
#include "media/MediaFactory.h"

namespace {

std::string CopyText(const char* text) { return text ? std::string(text) : std::string(); }

bool HasFolder(const std::string& name) { return name.find_first_of("\\/") != std::string::npos; }

// The slot's operation, or null when the object leaves it empty.
template <typename Fn>
Fn Slot(ZvrPluginObject* object, Fn ZvrPluginOps::*slot) {
  // Accepting a null object here spares the object-only methods a check of their own.
  if (object == nullptr || object->ops == nullptr) return nullptr;
  return object->ops->*slot;
}

}  // namespace

// SetTargetRect casts a RECT pointer to the plug-in's type, so the two layouts have to agree.
static_assert(sizeof(ZvrPluginRect) == sizeof(RECT), "a page rectangle is lent to plug-ins as it is");
// Operations are found by their position. This catches an added or lost slot, but not two that
// changed places.
static_assert(sizeof(ZvrPluginOps) == 28 * sizeof(void*), "the operations table has 28 slots");

CPluginHost::~CPluginHost() { Unload(); }

// The object goes first, because its Delete code lives in the module; the SetPath pointer also
// leads into the module and is dropped before it is freed. Load calls this at its start, so it
// also runs with nothing loaded.
void CPluginHost::Unload() {
  if (auto del = Slot(m_pObject, &ZvrPluginOps::Delete)) del(m_pObject, 1);
  m_pObject = nullptr;
  m_pfnSetPath = nullptr;
  m_module.Free();
  m_bLoaded = 0;
}

void* CPluginHost::Export(const char* name) const { return m_bLoaded ? m_module.Find(name) : nullptr; }

BOOL CPluginHost::Load(const std::string& fileName, const std::string& folder) {
  Unload();
  m_nType = -1;
  m_strInfo = "Unknown Interface";
  m_strCopyright = "Unknown Copyright";
  m_strShortInfo = "Unknown";
  m_nCaptureMouse = 0;
  // The host stays unloaded, with the default texts set above.
  if (fileName.empty()) return FALSE;
  const size_t sep = fileName.find_last_of("\\/");
  const std::string last = sep == std::string::npos ? fileName : fileName.substr(sep + 1);
  // For Clock.dll and the folder C:\Show this tries C:\Show\Clock.dll twice and then
  // C:\Show\Plugins\Clock.dll. D:\Old\Clock.dll is tried as given first, then by its last part in
  // the same two places.
  const std::vector<std::string> tries{HasFolder(fileName) ? fileName : folder + "\\" + fileName,
                                       folder + "\\" + last, folder + "\\Plugins\\" + last};
  bool loaded = false;
  for (const std::string& path : tries) {
    if (m_module.Load(path, folder)) {
      loaded = true;
      break;
    }
  }
  if (!loaded) return FALSE;
  // Has to be set before the lines below, since Export gives null while it is 0.
  m_bLoaded = 1;

  if (auto fn = reinterpret_cast<int (*)()>(Export("GetType"))) m_nType = fn();
  // A missing export keeps the default text, while one that returns null replaces it with an empty
  // text.
  if (auto fn = reinterpret_cast<const char* (*)()>(Export("GetInfo"))) m_strInfo = CopyText(fn());
  if (auto fn = reinterpret_cast<const char* (*)()>(Export("Copyright"))) m_strCopyright = CopyText(fn());
  if (auto fn = reinterpret_cast<const char* (*)()>(Export("GetShortInfo"))) m_strShortInfo = CopyText(fn());
  // Looked up once and kept for SetPath, which has no slot in the table.
  m_pfnSetPath = reinterpret_cast<SetPathFn>(Export("SetPath"));
  if (auto create = reinterpret_cast<ZvrPluginObject* (*)()>(Export("CreateObject"))) {
    // From here on m_pObject decides the route of the forwarding methods.
    m_pObject = create();
    if (auto capture = Slot(m_pObject, &ZvrPluginOps::CaptureMouse)) m_nCaptureMouse = capture(m_pObject);
  } else if (auto capture = reinterpret_cast<int (*)()>(Export("CaptureMouse"))) {
    m_nCaptureMouse = capture();
  }
  return TRUE;
}

void CPluginHost::CallPoint(void (*ZvrPluginOps::*slot)(ZvrPluginObject*, int, int), const char* name, int x, int y) {
  // An object with an empty slot ignores the call; the export of the same name is not tried in its
  // place.
  if (m_pObject) {
    if (auto fn = Slot(m_pObject, slot)) fn(m_pObject, x, y);
  } else if (auto fn = reinterpret_cast<void (*)(int, int)>(Export(name))) {
    fn(x, y);
  }
}

// Takes the same two routes as CallPoint. The plug-in gets a pointer into text, good only for the
// length of the call.
void CPluginHost::CallText(void (*ZvrPluginOps::*slot)(ZvrPluginObject*, const char*), const char* name,
                           const std::string& text) {
  if (m_pObject) {
    if (auto fn = Slot(m_pObject, slot)) fn(m_pObject, text.c_str());
  } else if (auto fn = reinterpret_cast<void (*)(const char*)>(Export(name))) {
    fn(text.c_str());
  }
}

void CPluginHost::CallImage(void (*ZvrPluginOps::*slot)(ZvrPluginObject*, const unsigned char*, int, int),
                            const BYTE* bits, int width, int height) {
  // There is no export route: without an object the picture is dropped.
  if (auto fn = Slot(m_pObject, slot)) fn(m_pObject, bits, width, height);
}

// Slot and name must stand for the same operation, as the plug-in decides which of them is used.
void CPluginHost::MouseDown(int x, int y) { CallPoint(&ZvrPluginOps::MouseDown, "MouseDown", x, y); }
void CPluginHost::MouseUp(int x, int y) { CallPoint(&ZvrPluginOps::MouseUp, "MouseUp", x, y); }
void CPluginHost::MouseMove(int x, int y) { CallPoint(&ZvrPluginOps::MouseMove, "MouseMove", x, y); }
void CPluginHost::RMouseDown(int x, int y) { CallPoint(&ZvrPluginOps::RMouseDown, "RMouseDown", x, y); }
void CPluginHost::RMouseUp(int x, int y) { CallPoint(&ZvrPluginOps::RMouseUp, "RMouseUp", x, y); }

void CPluginHost::SetString(const std::string& text) { CallText(&ZvrPluginOps::SetString, "SetString", text); }
void CPluginHost::SetIntString(const std::string& text) {
  CallText(&ZvrPluginOps::SetIntString, "SetIntString", text);
}
void CPluginHost::SetFile(const std::string& text) { CallText(&ZvrPluginOps::SetFile, "SetFile", text); }

void CPluginHost::SetParentWindow(HWND parent) {
  auto handle = reinterpret_cast<ZvrPluginWindow>(parent);
  if (m_pObject) {
    if (auto fn = Slot(m_pObject, &ZvrPluginOps::SetParentWindow)) fn(m_pObject, handle);
  } else if (auto fn = reinterpret_cast<void (*)(ZvrPluginWindow)>(Export("SetParentWindow"))) {
    fn(handle);
  }
}

void CPluginHost::Draw(HDC hdc, int left, int top, int width, int height) {
  auto dc = reinterpret_cast<ZvrPluginDC>(hdc);
  if (m_pObject) {
    if (auto fn = Slot(m_pObject, &ZvrPluginOps::Draw)) fn(m_pObject, dc, left, top, width, height);
  } else if (auto fn = reinterpret_cast<void (*)(ZvrPluginDC, int, int, int, int)>(Export("Draw"))) {
    fn(dc, left, top, width, height);
  }
}

void CPluginHost::SetData(int value) {
  if (m_pObject) {
    if (auto fn = Slot(m_pObject, &ZvrPluginOps::SetData)) fn(m_pObject, value);
  } else if (auto fn = reinterpret_cast<void (*)(int)>(Export("SetData"))) {
    fn(value);
  }
}

int CPluginHost::GetData() {
  if (m_pObject) {
    auto fn = Slot(m_pObject, &ZvrPluginOps::GetData);
    // 0 can mean a real value as well as a missing operation.
    return fn ? fn(m_pObject) : 0;
  }
  auto fn = reinterpret_cast<int (*)()>(Export("GetData"));
  return fn ? fn() : 0;
}

std::string CPluginHost::GetFile() {
  if (m_pObject) {
    auto fn = Slot(m_pObject, &ZvrPluginOps::GetFile);
    // The text belongs to the plug-in, so it is copied before anything else can change it.
    return fn ? CopyText(fn(m_pObject)) : std::string();
  }
  auto fn = reinterpret_cast<const char* (*)()>(Export("GetFile"));
  return fn ? CopyText(fn()) : std::string();
}

void CPluginHost::CallExport(const std::string& name) {
  if (name.empty()) return;
  // Goes to the export even when there is an object. The function is called without arguments, so
  // the name must be that of an export that takes none; an unknown name does nothing.
  if (auto fn = reinterpret_cast<void (*)()>(Export(name.c_str()))) fn();
}

void CPluginHost::SetImage1(const BYTE* bits, int width, int height) {
  CallImage(&ZvrPluginOps::SetImage1, bits, width, height);
}
void CPluginHost::SetImage2(const BYTE* bits, int width, int height) {
  CallImage(&ZvrPluginOps::SetImage2, bits, width, height);
}
void CPluginHost::SetImage3(const BYTE* bits, int width, int height) {
  CallImage(&ZvrPluginOps::SetImage3, bits, width, height);
}

void CPluginHost::SetPlacement(int width, int height, int left, int top, int zero1, int zero2) {
  if (auto fn = Slot(m_pObject, &ZvrPluginOps::SetPlacement)) fn(m_pObject, width, height, left, top, zero1, zero2);
}

void CPluginHost::FinishSetup(int value) {
  if (auto fn = Slot(m_pObject, &ZvrPluginOps::FinishSetup)) fn(m_pObject, value);
}

std::string CPluginHost::GetName() {
  auto fn = Slot(m_pObject, &ZvrPluginOps::GetName);
  return fn ? CopyText(fn(m_pObject)) : std::string();
}

// The plug-in receives the caller's pointer and not a copy, so the rectangle has to outlive the
// plug-in's use of it.
void CPluginHost::SetTargetRect(const RECT* rect) {
  if (auto fn = Slot(m_pObject, &ZvrPluginOps::SetTargetRect))
    fn(m_pObject, reinterpret_cast<const ZvrPluginRect*>(rect));
}

void CPluginHost::SetPath(const std::string& folder) {
  if (m_bLoaded && m_pfnSetPath) m_pfnSetPath(folder.c_str());
}

// ---- the set-up of a plug-in object


namespace {

// The player's folder: its executable's path up to the last backslash.
std::string PlayerFolder() {
  IDocumentHost* host = GetDocumentHost();
  // C:\Show\Player.exe gives C:\Show. Without a document host, or without a backslash in the path,
  // the result is empty and CreatePluginHost loads nothing.
  const std::string exe = host ? host->GetModuleFileName() : std::string();
  const size_t sep = exe.find_last_of('\\');
  return sep == std::string::npos ? std::string() : exe.substr(0, sep);
}

// A picture slot as the plug-in gets it: null, 0, 0 unless every announced pixel is there.
void PassImage(CPluginHost& host, void (CPluginHost::*set)(const BYTE*, int, int), const ImageSlot& slot) {
  // The setter is called in both cases, so the plug-in also learns that a picture is absent.
  if (slot.IsComplete()) {
    (host.*set)(slot.m_bits.data(), slot.m_nWidth, slot.m_nHeight);
  } else {
    (host.*set)(nullptr, 0, 0);
  }
}

}  // namespace

std::unique_ptr<IPluginHost> CMediaFactory::CreatePluginHost(CPageObject& object, IPlayerWindow* player) {
  const std::string folder = PlayerFolder();
  auto host = std::make_unique<CPluginHost>();
  const std::string file = player ? player->ExpandPathMacros(object.m_strText) : object.m_strText;
  // Set before loading, so that the name is there to show when the load fails.
  host->SetDllPath(file);
  // The caller gets a host even on failure, and tells the cases apart by IsLoaded.
  if (folder.empty() || !host->Load(file, folder)) return host;
  const HWND window = player ? player->GetWindowHandle() : nullptr;
  host->SetParentWindow(window);
  const std::string target = host->GetName();
  // The name is looked up among the player's objects, so this needs a player with a window. If no
  // object is found, SetTargetRect is not called.
  if (player && window && !target.empty()) {
    if (CPageObject* other = player->FindObject(target, TRUE)) host->SetTargetRect(&other->m_rect);
  }
  // Slots count from 0 here and from 1 in the plug-in's operations.
  PassImage(*host, &CPluginHost::SetImage1, object.m_images[0]);
  PassImage(*host, &CPluginHost::SetImage2, object.m_images[1]);
  PassImage(*host, &CPluginHost::SetImage3, object.m_images[2]);
  // The first parameter goes to SetIntString and the second to SetString.
  host->SetIntString(object.m_strActionParam[0]);
  host->SetString(object.m_strActionParam[1]);
  host->SetPath(folder);
  const RECT r = object.GetDrawRect();
  // Sizes come before the position: a rectangle from (100, 50) to (420, 290) is passed as 320,
  // 240, 100, 50.
  host->SetPlacement(r.right - r.left, r.bottom - r.top, r.left, r.top, 0, 0);
  // Stays last, so that the plug-in has received all the values above when it is called.
  host->FinishSetup(0);
  return host;
}
