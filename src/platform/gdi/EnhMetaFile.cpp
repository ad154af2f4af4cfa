/*
 * Checks the bytes of an enhanced metafile, works out the picture's frame from the header, and
 * keeps the result behind numeric handles. Setting the bits parses and copies them first and takes
 * the table lock afterwards, just to register the object. Playing looks the handle up, holds a
 * shared reference and passes the object to an EmfPlayer. Deleting a handle drops the table's
 * reference alone, so a playback already under way keeps its metafile.
 */
#include "platform/gdi/EnhMetaFile.h"

#include <map>
#include <mutex>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/EmfFormat.h"
#include "platform/gdi/EmfPlayer.h"
#include "platform/win32/EnhMetaFile.h"

namespace platform::gdi {

namespace {

struct HandleTable {
  std::mutex lock;
  // Both this counter and the map are guarded by lock. Handles go up in steps of 4 and are not
  // taken back after a delete.
  uintptr_t next = 0xE000;
  std::map<uintptr_t, std::shared_ptr<const EnhMetaFile>> files;
};

HandleTable& Table() {
  static HandleTable* t = new HandleTable;  // lives to the end of the process
  return *t;
}

}  // namespace

std::shared_ptr<const EnhMetaFile> EnhMetaFile::FromBytes(const uint8_t* data, size_t size) {
  if (!data || size < emf::kMinHeaderSize || size > 0xFFFFFFFFu) return nullptr;
  const emf::Record all(data, static_cast<uint32_t>(size));
  const uint32_t headerSize = all.U32(4);
  const uint32_t total = all.U32(48);
  // Requires headerSize <= total <= size, so the copy below stays inside the caller's buffer;
  // bytes after total are dropped.
  if (all.U32(0) != emf::kHeader || headerSize < emf::kMinHeaderSize || headerSize > size ||
      all.U32(40) != emf::kSignature || total < headerSize || total > size)
    return nullptr;
  const emf::Record h(data, headerSize);

  auto out = std::shared_ptr<EnhMetaFile>(new EnhMetaFile);
  out->m_bytes.assign(data, data + total);
  out->m_nHandles = static_cast<uint16_t>(h.U32(56) & 0xFFFF);

  const double devX = h.I32(72), devY = h.I32(76), mmX = h.I32(80), mmY = h.I32(84);
  double umX = 0, umY = 0;
  // Only a longer header has the size in micrometres, so its length is checked before the two
  // fields are read.
  if (headerSize >= emf::kMicrometresOffset + 8) {
    umX = h.I32(emf::kMicrometresOffset);
    umY = h.I32(emf::kMicrometresOffset + 4);
  }
  if (devX > 0 && devY > 0) {
    if (umX > 0 && umY > 0) {
      // Micrometres are preferred as the finer measure: 1920 pixels over 508000 give 3.78 per
      // millimetre, the same as 96 dpi. With no usable size the 96 dpi default stays.
      out->m_pxPerMmX = devX * 1000 / umX;
      out->m_pxPerMmY = devY * 1000 / umY;
    } else if (mmX > 0 && mmY > 0) {
      out->m_pxPerMmX = devX / mmX;
      out->m_pxPerMmY = devY / mmY;
    }
  }
  // The frame is in hundredths of a millimetre; the bounds (inclusive, device
  // pixels) stand in when it is empty.
  const double k = 0.01;
  // At 96 dpi a frame edge of 2540 is 25.4 mm, thus pixel 96. A reversed frame keeps its negative
  // width.
  DRect frame{h.I32(24) * k * out->m_pxPerMmX, h.I32(28) * k * out->m_pxPerMmY, h.I32(32) * k * out->m_pxPerMmX,
              h.I32(36) * k * out->m_pxPerMmY};
  if (frame.Width() == 0 || frame.Height() == 0) {
    // The bounds include their last pixel, so 0 to 99 needs the + 1 to be 100 wide.
    frame = DRect{double(h.I32(8)), double(h.I32(12)), double(h.I32(16)) + 1, double(h.I32(20)) + 1};
    if (frame.Width() <= 0 || frame.Height() <= 0) frame = DRect{};
  }
  out->m_frame = frame;
  return out;
}

std::shared_ptr<const EnhMetaFile> EnhMetaFileFromHandle(HENHMETAFILE h) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  const auto it = t.files.find(reinterpret_cast<uintptr_t>(h));
  return it == t.files.end() ? nullptr : it->second;
}

}  // namespace platform::gdi

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  auto file = platform::gdi::EnhMetaFile::FromBytes(data, size);
  if (!file) return nullptr;
  auto& t = platform::gdi::Table();
  std::lock_guard<std::mutex> g(t.lock);
  const uintptr_t h = t.next;
  t.next += 4;
  t.files[h] = std::move(file);
  return reinterpret_cast<HENHMETAFILE>(h);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE hemf) {
  auto& t = platform::gdi::Table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.files.erase(reinterpret_cast<uintptr_t>(hemf)) ? TRUE : FALSE;
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT* rect) {
  platform::gdi::DeviceContext* dc = platform::gdi::DcFromHandle(hdc);
  const std::shared_ptr<const platform::gdi::EnhMetaFile> file = platform::gdi::EnhMetaFileFromHandle(hemf);
  if (!dc || !file || !rect) return FALSE;
  platform::gdi::EmfPlayer player(*dc, *file, *rect);
  return player.Play() ? TRUE : FALSE;
}
