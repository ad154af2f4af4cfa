// Shared by the drawing, hit-test and mouse tests of the page model: documents built
// with the test-document writer and read back, small pictures drawn as character art,
// and rendering into a memory context.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/PageManager.h"
#include "platform/framework/Archive.h"
#include "docwriter/ArchiveWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/GdiCanvas.h"

namespace rendertest {

using Legend = std::map<char, COLORREF>;

inline constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000;
inline constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
inline constexpr COLORREF kYellow = 0x00FFFF, kGrey = 0x808080;

// A raw picture drawn as rows of characters, each a colour of the legend.
inline docwriter::PictureRecord Art(const std::vector<std::string>& rows, const Legend& legend) {
  docwriter::PictureRecord p;
  p.encoding = docwriter::PixelEncoding::Raw;
  p.height = static_cast<int32_t>(rows.size());
  p.width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
  for (const std::string& row : rows)
    for (char c : row) {
      const COLORREF color = legend.at(c);
      p.pixels.push_back(GetRValue(color));
      p.pixels.push_back(GetGValue(color));
      p.pixels.push_back(GetBValue(color));
    }
  return p;
}

inline docwriter::PictureRecord Solid(int w, int h, COLORREF color) {
  return Art(std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), 'x')),
             {{'x', color}});
}

// A picture whose every pixel holds the same three bytes (a mask or an atlas quadrant).
inline docwriter::PictureRecord Bytes3(int w, int h, BYTE r, BYTE g, BYTE b) { return Solid(w, h, RGB(r, g, b)); }

inline docwriter::ObjectRecord Object(int kind, std::array<int32_t, 4> rect, const std::string& name = "obj") {
  docwriter::ObjectRecord o;
  o.kind = kind;
  o.rect = rect;
  o.name = name;
  return o;
}

// A document of one page (and the masters as given) read back into a page manager.
inline std::unique_ptr<CPageManager> Load(const docwriter::PageManagerRecord& spec, int version = 27) {
  docwriter::ArchiveWriter w;
  docwriter::WritePageManager(w, spec, version);
  auto pm = std::make_unique<CPageManager>();
  CMemFile file(w.bytes().data(), w.size());
  CArchive ar(&file, CArchive::load);
  pm->Serialize(ar);
  return pm;
}

inline docwriter::PageManagerRecord OnePage(std::vector<docwriter::ObjectRecord> objects,
                                            COLORREF background = kWhite) {
  docwriter::PageManagerRecord spec;
  docwriter::PageRecord page;
  page.name = "Main";
  page.color = background;
  page.objects = std::move(objects);
  spec.pages.push_back(page);
  return spec;
}

// One object read back from its record.
inline std::unique_ptr<CPageObject> ReadObject(const docwriter::ObjectRecord& spec, int version = 27) {
  docwriter::ArchiveWriter w;
  docwriter::WriteObject(w, spec, version);
  auto o = std::make_unique<CPageObject>();
  CMemFile file(w.bytes().data(), w.size());
  CArchive ar(&file, CArchive::load);
  o->Serialize(ar);
  return o;
}

// Draws the presentation as the player window does: master page, current page and
// master layer over the page's background.
inline void Render(CPageManager& pm, zvrtest::GdiCanvas& canvas, int width, int height, HDC clip = nullptr) {
  pm.m_nPageWidth = width;
  pm.m_nPageHeight = height;
  pm.Draw(canvas.dc(), clip, 0, TRUE, FALSE);
}

// The canvas as rows of characters of the legend ('?' for other colours).
inline std::vector<std::string> Picture(const zvrtest::GdiCanvas& canvas, const Legend& legend) {
  std::map<COLORREF, char> inverse;
  for (const auto& [c, color] : legend) inverse[color] = c;
  return canvas.Map(inverse);
}

// The rectangle of rows and columns [x0, x1) x [y0, y1) of a picture.
inline std::vector<std::string> Crop(const std::vector<std::string>& rows, int x0, int y0, int x1, int y1) {
  std::vector<std::string> out;
  for (int y = y0; y < y1; ++y) out.push_back(rows[static_cast<size_t>(y)].substr(static_cast<size_t>(x0),
                                                                                  static_cast<size_t>(x1 - x0)));
  return out;
}

}  // namespace rendertest
