// Reads arbitrary bytes as a page manager's record and, when that works, draws the
// pages into a small memory context and moves, presses and releases the mouse over
// them: whatever a document holds, drawing and hit tests stay within their buffers.
//
// With ZVR_FUZZ_WRITE_SEEDS set to a folder, writes seed records with objects of every
// kind there and exits.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/PageManager.h"
#include "platform/framework/Archive.h"
#include "fuzz/FuzzSupport.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Gdi.h"
#include "docwriter/ArchiveWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/TestDocumentHost.h"

namespace {

// The bitmap, the page and the mouse grid share this side, so the mouse positions, 0 to 91 in
// steps of 7, all fall on the page.
constexpr int kSide = 96;

// Builds one page with an object of each kind from 1 to 30. Bit 0 of the variant sets tiling and
// the first option and flag; bit 1 sets the mask, the second option and the third flag, as the
// value 2 rather than 1.
docwriter::PageManagerRecord SeedPages(int variant) {
  using namespace testsupport;
  using namespace docwriter;
  PageManagerRecord pm;
  PageRecord page;
  page.name = "Main";
  page.background = Pixels(PixelEncoding::Raw, 5, 4);
  page.tile = variant & 1;
  for (int kind = 1; kind <= 30; ++kind) {
    ObjectRecord o;
    o.kind = kind;
    o.name = "o" + std::to_string(kind);
    // The remainders spread the objects but keep them inside the 96 pixel page: kind 25 gives {15,
    // 5, 35, 21}, and no right edge exceeds 77 and no bottom edge 71.
    o.rect = {kind * 3 % 60, kind * 5 % 60, kind * 3 % 60 + 20, kind * 5 % 60 + 16};
    o.text = kind % 2 ? "Text\r\nline" : "o1";
    o.copy = kind == 8 ? 1 : 0;
    o.clickable = 1;
    o.params = {kind % 4, variant % 3, 2, 1, 0};
    o.options = {variant & 1, variant & 2, 1, 40, 40, 0};
    o.flags = {variant & 1, 1, variant & 2};
    o.useMask = variant & 2;
    o.slots[0] = Pixels(PixelEncoding::Raw, 6, 4, static_cast<uint8_t>(kind));
    o.slots[1] = Pixels(PixelEncoding::Raw, 3, 3);
    o.slots[2] = Pixels(PixelEncoding::Raw, 2, 1);
    o.polygon = {{0, 0}, {10, 2}, {4, 9}};
    if (kind == 30 || kind == 3) o.basePolygon = o.polygon, o.baseSize = {10, 10};
    // Each object targets the next by name, and kind 30 wraps round to "o1", so every target
    // exists and the links form a ring.
    o.hoverTarget = "o" + std::to_string(kind % 30 + 1);
    o.clickTarget = o.hoverTarget;
    o.clickAction = kind % 11;
    o.secondTarget = "o1";
    // The offset of 3 keeps the two actions of an object different: kind 8 gets 8 and 0.
    o.secondAction = (kind + 3) % 11;
    o.font[0] = -12;
    page.objects.push_back(o);
  }
  pm.pages.push_back(page);
  // Kinds start at 1, so index 2 is the object of kind 3, one of the two with a base polygon.
  pm.masterLayer.objects.push_back(page.objects[2]);
  return pm;
}

void WriteSeeds(const std::string& folder) {
  for (int variant = 0; variant < 4; ++variant) {
    docwriter::ArchiveWriter w;
    // The record starts at the first byte, with no version byte before it, because the target
    // hands its whole input to the archive.
    docwriter::WritePageManager(w, SeedPages(variant), 27);
    fuzzsupport::WriteSeed(folder, "render" + std::to_string(variant), w.bytes());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTarget(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Reset();
  CPageManager pm;
  // Whatever is thrown ends the run here, so a partly read pm is never drawn.
  try {
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load, 4096);
    pm.Serialize(ar);
  } catch (const std::exception&) {
    return 0;
  } catch (CArchiveException*) {
    return 0;
  } catch (...) {
    return 0;
  }
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kSide, kSide);
  ReleaseDC(nullptr, screen);
  // The old bitmap is kept to be selected back at the end, since GDI does not delete a bitmap that
  // is still selected into a context.
  HBITMAP old = SelectObject(dc, bitmap);
  // Set after Serialize, so that these sizes hold whatever the input contained.
  pm.m_nPageWidth = kSide;
  pm.m_nPageHeight = kSide;
  testsupport::TestPlayerWindow player;
  pm.SetPlayer(&player);
  pm.Draw(dc, nullptr, 0, TRUE, FALSE);
  for (int y = 0; y < kSide; y += 7) {
    for (int x = 0; x < kSide; x += 7) {
      pm.OnMouseMove(&player, 0, x, y, TRUE);
      // Presses at about a third of the points: in the top row at x = 0, 21, 42, 63 and 84.
      if ((x + y) % 3 == 0) {
        pm.OnLButtonDown(&player, x, y);
        int code = 0;
        std::string result;
        // The page is asked for again after each press instead of being kept across the loop;
        // without a current page the release is skipped.
        if (CPage* page = pm.GetCurrentPage()) page->OnLButtonUp(&player, x, y, &code, &result);
      }
    }
  }
  // Draws once more, now with the state the mouse events left behind.
  pm.Draw(dc, nullptr, 0, TRUE, FALSE);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return 0;
}
