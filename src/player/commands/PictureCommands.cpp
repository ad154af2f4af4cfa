// The commands on pictures: replacing an object's picture by a file, showing a file in
// the image pop-up, and the transforms, view and background of a picture (the common
// path's picture commands).
#include <algorithm>
#include <cctype>
#include <new>
#include <string>

#include "document/PageObject.h"
#include "document/RectMath.h"
#include "imaging/ImageLib.h"
#include "media/ImagePopup.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"
#include "player/commands/ObjectCommands.h"
#include "script/CmdTable.h"
#include "script/Script.h"

namespace {

// ".BMP" in any case at the end of a name picks the BMP reader.
bool NamesBmp(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return tail == ".BMP";
}

// The picture file read into a slot of its own; false when it cannot be read or its
// pixels cannot be had. Nothing of the object changes here.
bool ReadPicture(const std::string& path, ImageSlot& out) {
  const std::optional<std::string> file = platform::ResolveWindowsPath(path);
  if (!file) return false;
  int width = 0, height = 0;
  HGLOBAL picture = NamesBmp(path) ? LoadBmpFile(file->c_str(), &width, &height)
                                   : LoadJpegFile(file->c_str(), &width, &height);
  if (picture == nullptr) return false;
  const BYTE* bits = static_cast<const BYTE*>(GlobalLock(picture));
  const uint64_t size = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 3;
  bool ok = bits != nullptr && size > 0 && size <= GlobalSize(picture);
  if (ok) {
    try {
      out.m_bits.assign(bits, bits + size);
      out.m_nWidth = width;
      out.m_nHeight = height;
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (bits != nullptr) GlobalUnlock(picture);
  GlobalFree(picture);
  return ok;
}

LineResult ReplaceImage(CPlayerDlg& dlg, CScriptRun& run, const CScriptLine& line) {
  CPageObject* const o = run.pTarget;
  if (o == nullptr) return LineResult::Next;
  if (line.m_strArgument.empty()) {
    // No file: the object becomes a hotspot without pictures.
    o->m_nKind = o->m_ptsBase.empty() ? OBJ_HOTSPOT : OBJ_POLYGON_HOTSPOT;
    o->FreeImages();
    if (run.pTargetPage == nullptr) dlg.InvalidateRect(o->m_rect, TRUE);
    return LineResult::Next;
  }
  const std::string path = dlg.ExpandPathMacros(dlg.ResolveIndirectName(line.m_strArgument));
  const RECT old = o->m_rect;
  // The new picture is read whole before the old one goes: a file that cannot be read,
  // or memory that cannot be had, keeps the old picture and kind.
  ImageSlot picture;
  if (!ReadPicture(path, picture)) {
    platform::AfxMessageBox("Cannot load image:\n" + path);
    return LineResult::Next;
  }
  o->m_images[0] = std::move(picture);
  if (o->m_nKind == OBJ_HOTSPOT || o->m_nKind == OBJ_POLYGON_HOTSPOT) o->m_nKind = OBJ_PICTURE;
  if (o->m_bStretched)
    o->MoveResizeImage(old.left, old.top, old.right, old.bottom, &dlg);
  else
    o->ZoomImageView(o->m_bZoomed ? o->m_nZoom : 100, nullptr, &dlg);
  dlg.InvalidateRect(docrect::Union(old, o->GetBounds()), TRUE);
  return LineResult::Next;
}

LineResult ViewImage(CPlayerDlg& dlg, const CScriptLine& line) {
  if (line.m_strTarget.empty()) return LineResult::Next;
  const std::string path = dlg.ExpandPathMacros(dlg.ResolveIndirectName(line.m_strTarget));
  if (!dlg.m_pImagePopup) {
    dlg.m_pImagePopup.reset(new CImagePopup);
    dlg.m_pImagePopup->Create(&dlg);
  }
  CImagePopup& popup = *dlg.m_pImagePopup;
  if (!popup.LoadPicture(path)) return LineResult::Next;
  popup.FitToImage();
  if (line.m_strArgument == "CENTER") popup.CenterWindow();
  popup.Invalidate();
  popup.ShowWindow(SW_SHOW);
  return LineResult::Next;
}

}  // namespace

namespace objcmd {

std::optional<LineResult> PictureFileCommand(CPlayerDlg& dlg, CScriptRun& run, const CScriptLine& line) {
  switch (line.m_nType) {
    case CMD_REPLACEIMAGE: return ReplaceImage(dlg, run, line);
    case CMD_VIEWIMAGE: return ViewImage(dlg, line);
    default: return std::nullopt;
  }
}

void PictureCommand(CPlayerDlg& dlg, CScriptRun& run, const CScriptLine& line, int nParts) {
  CPageObject* const o = run.pTarget;
  if (o == nullptr) return;
  auto value = [&](int i) { return dlg.m_evaluator.Evaluate(run.args[static_cast<size_t>(i)]); };
  auto whole = [&](int i) { return WholeValue(value(i)); };
  auto bounds = [&] { run.AddRedraw(o->GetBounds()); };
  switch (line.m_nType) {
    case CMD_SETIMAGEORIGIN:
      if (nParts == 2) o->SetImageOrigin(whole(1), whole(2));
      break;
    case CMD_RESIZEIMAGE:
      if (nParts != 2) break;
      bounds();
      o->ResizeImage(whole(1), whole(2), &dlg);
      bounds();
      break;
    case CMD_ROTATEIMAGEREL:
    case CMD_ROTATEIMAGETO: {
      if (nParts != 1 || !o->m_bStretched) break;
      const double angle = value(1);
      bounds();
      if (line.m_nType == CMD_ROTATEIMAGEREL)
        o->RotateImageBy(angle, &dlg);
      else
        o->RotateImageTo(angle, &dlg);
      bounds();
      break;
    }
    case CMD_RESTOREIMAGE:
      bounds();
      o->RestoreImage(&dlg);
      bounds();
      break;
    case CMD_SCROLLIMAGEVIEW:
      if (nParts != 2 || o->m_bStretched) break;
      o->SetScrollOffset(whole(1), whole(2));
      bounds();
      break;
    case CMD_ZOOMIMAGEVIEW:
      if (nParts != 1) break;
      bounds();
      o->ZoomImageView(whole(1), nullptr, &dlg);
      bounds();
      break;
    case CMD_USEIMAGEBKGCOLOR:
      if (nParts != 1) break;
      o->m_bOpaque = value(1) != 0 ? 1 : 0;
      bounds();
      break;
    case CMD_SETIMAGEBKGCOLOR:
      if (nParts != 3) break;
      o->m_clrBackground = RGB(whole(1) & 0xFF, whole(2) & 0xFF, whole(3) & 0xFF);
      bounds();
      break;
    default:
      break;
  }
}

}  // namespace objcmd
