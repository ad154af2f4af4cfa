// Pictures kept outside the document: a picture object can name a file of the player's
// image folder, which its page loads when it starts and frees when it stops.
#include <algorithm>
#include <cctype>

#include "document/PageObject.h"
#include "document/RecordReader.h"
#include "document/RectMath.h"
#include "imaging/ImageLib.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/PathView.h"

namespace {

// ".bmp" in any case at the end of the name picks the BMP reader; every other name is
// read as a JPEG file.
bool NamesBmp(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return tail == ".bmp";
}

}  // namespace

BOOL CPageObject::LoadExternalPicture(const std::string& folder) {
  const std::string path = folder + "\\" + m_strText;
  const std::optional<std::string> file = platform::ResolveWindowsPath(path);
  if (!file) return FALSE;
  int width = 0, height = 0;
  HGLOBAL picture =
      NamesBmp(path) ? LoadBmpFile(file->c_str(), &width, &height) : LoadJpegFile(file->c_str(), &width, &height);
  if (!picture) return FALSE;
  const int64_t size = docread::RgbSize(width, height);
  const BYTE* bits = static_cast<const BYTE*>(GlobalLock(picture));
  const bool ok = bits && size > 0 && static_cast<uint64_t>(size) <= GlobalSize(picture);
  if (ok) {
    ImageSlot& slot = m_images[0];
    slot.m_bits.assign(bits, bits + size);
    slot.m_nWidth = width;
    slot.m_nHeight = height;
    m_rect.right = docrect::Sat(int64_t(m_rect.left) + width);
    m_rect.bottom = docrect::Sat(int64_t(m_rect.top) + height);
    m_nParam1 = 0;
  }
  GlobalUnlock(picture);
  GlobalFree(picture);
  return ok ? TRUE : FALSE;
}
