// Printing the page and printing texts on the headless printer, whose pages the tests
// read back as pixels and, when it wrote one, as a PDF file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/Page.h"
#include "document/PageObject.h"
#include "imaging/ImageLib.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/headless/Headless.h"
#include "platform/services/PrintService.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "player/TextPrinter.h"
#include "support/PlayerTestSupport.h"
#include "support/TempDir.h"

namespace hl = platform::headless;
using docwriter::ObjectRecord;
using testsupport::TempDir;

namespace {

uint32_t ImagePixel(const std::vector<BYTE>& image, int width, int x, int y) {
  const BYTE* p = &image[(static_cast<size_t>(y) * width + x) * 3];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

// The box of the page's pixels that are not white (right and bottom exclusive).
RECT InkBox(const platform::Surface& page) {
  RECT box{page.Width(), page.Height(), 0, 0};
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if ((page.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

// The runs of rows in [top, bottom) that hold ink: the printed lines of text.
int InkBands(const platform::Surface& page, int top, int bottom) {
  int bands = 0;
  bool inBand = false;
  for (int y = top; y < bottom; ++y) {
    bool ink = false;
    for (int x = 0; x < page.Width() && !ink; ++x) ink = (page.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

bool SamePage(const platform::Surface& a, const platform::Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

// The number after "Pages:" in pdfinfo's report, or -1.
int PdfPages(const std::string& info) {
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::string RunTool(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

platform::HeadlessPrintService::Answer SmallPage(int width, int height) {
  platform::HeadlessPrintService::Answer a;
  a.pageWidth = width;
  a.pageHeight = height;
  return a;
}

class Printing : public testing::Test {
 protected:
  void SetUp() override {
    platform::WindowFrames::Install();
    m_printer.m_keepPages = true;
    platform::SetPrintService(&m_printer);
  }
  void TearDown() override { platform::SetPrintService(nullptr); }

  // A window of 200 x 100 on a dark page holding a light box, so that the picture has
  // an edge to place.
  void Open() {
    docwriter::PageManagerRecord m;
    docwriter::PageRecord p;
    p.name = "Intro";
    p.color = 0x402010;
    ObjectRecord box;
    box.name = "Box";
    box.rect = {20, 20, 80, 40};
    box.text = "Hi";
    box.colors = {0x00FFFF, 0x0000FF, 0x00FFFF};
    box.opaque = 1;
    ObjectRecord outside = box;
    outside.name = "Far";
    outside.rect = {150, 50, 300, 150};
    ObjectRecord gone = box;
    gone.name = "Gone";
    gone.rect = {400, 300, 450, 350};
    p.objects = {box, outside, gone};
    m.pages = {p};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    if (m_dlg.m_pageManager.m_pCurrentPage == nullptr)
      m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
    RECT client{};
    GetClientRect(m_dlg.m_hWnd, &client);
    m_width = client.right;
    m_height = client.bottom;
  }
  BOOL Run(const std::string& text) {
    EXPECT_TRUE(m_script.Compile(text)) << text;
    return m_dlg.ExecuteScript(&m_script);
  }
  // The page image as RenderPageImage makes it now.
  std::vector<BYTE> PageImage() {
    m_dlg.RenderPageImage();
    std::vector<BYTE> image = m_dlg.m_pageImage;
    m_dlg.m_pageImage.clear();
    return image;
  }

  TempDir m_dir;
  testsupport::ScopedPlayerProfile m_profile;
  platform::HeadlessPrintService m_printer;
  CPlayerDlg m_dlg;
  CScript m_script;
  int m_width = 0;
  int m_height = 0;
};

TEST_F(Printing, PageImageIsWhatTheWindowPaints) {
  Open();
  ASSERT_GT(m_width, 0);
  std::vector<BYTE> image = PageImage();
  ASSERT_EQ(image.size(), static_cast<size_t>(m_width) * m_height * 3);
  // The window's own painting, on its frame.
  auto frame = platform::WindowFrames::Get(m_dlg.m_hWnd);
  ASSERT_TRUE(frame);
  InvalidateRect(m_dlg.m_hWnd, nullptr, FALSE);
  platform::PumpPending();
  ASSERT_EQ(frame->Width(), m_width);
  int differing = 0;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      ASSERT_EQ(frame->Pixel(x, y) & 0xFFFFFF, ImagePixel(image, m_width, x, y)) << x << "," << y;
      differing += ImagePixel(image, m_width, x, y) != ImagePixel(image, m_width, 0, 0);
    }
  // The text of the box differs from the page, so the comparison has content to compare.
  EXPECT_GT(differing, 0);
}

struct PageCase {
  const char* script;
  int left, width;  // of a 600-pixel-wide page
};

class PrintPageScale : public Printing, public testing::WithParamInterface<PageCase> {};

TEST_P(PrintPageScale, PlacesAndStretchesThePicture) {
  const PageCase& c = GetParam();
  Open();
  std::vector<BYTE> image = PageImage();
  m_printer.m_answers.push_back(SmallPage(600, 800));
  EXPECT_TRUE(Run(c.script));
  ASSERT_EQ(m_printer.m_jobs.size(), 1u);
  const auto& job = m_printer.m_jobs[0];
  EXPECT_TRUE(job.ended);
  EXPECT_FALSE(job.aborted);
  ASSERT_EQ(job.pages.size(), 1u);
  const platform::Surface& page = *job.pages[0];
  const int height = c.width * m_height / m_width;
  const RECT ink = InkBox(page);
  EXPECT_EQ(ink.left, std::max(c.left, 0));
  EXPECT_EQ(ink.right, std::min(c.left + c.width, 600));
  EXPECT_EQ(ink.top, 0);
  EXPECT_EQ(ink.bottom, height);
  // The middle of each picture pixel shows that pixel, for pixels on the paper.
  for (int y = 0; y < m_height; y += 7)
    for (int x = 0; x < m_width; x += 5) {
      const int px = c.left + static_cast<int>((x + 0.5) * c.width / m_width);
      const int py = static_cast<int>((y + 0.5) * height / m_height);
      if (px < 0 || px >= 600) continue;
      ASSERT_EQ(page.Pixel(px, py) & 0xFFFFFF, ImagePixel(image, m_width, x, y)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PrintPageScale,
                         testing::Values(PageCase{"PrintPage(\"\")", 0, 600}, PageCase{"PrintPage(\"50\")", 150, 300},
                                         PageCase{"PrintPage(\"100 * 2\")", -300, 1200}));

TEST_F(Printing, PrintRectStretchesTheVisiblePartToTheWindowsProportions) {
  Open();
  std::vector<BYTE> image = PageImage();
  // An object inside the window, one partly outside it.
  for (const char* name : {"Box", "Far"}) {
    SCOPED_TRACE(name);
    CPageObject* object = m_dlg.FindObject(name, TRUE);
    ASSERT_NE(object, nullptr);
    // A text box fits itself to its text when drawn: the rectangle is set here.
    if (std::string(name) == "Far") object->m_rect = {150, 50, 300, 150};
    struct {
      const char* object;
      RECT visible;
    } c{name, object->m_rect};
    c.visible.right = std::min<LONG>(c.visible.right, m_width);
    c.visible.bottom = std::min<LONG>(c.visible.bottom, m_height);
    ASSERT_GT(c.visible.right, c.visible.left);
    ASSERT_GT(c.visible.bottom, c.visible.top);
    m_printer.m_jobs.clear();
    m_printer.m_answers.push_back(SmallPage(600, 800));
    EXPECT_TRUE(Run(std::string("PrintRect(\"") + c.object + "\", \"\")"));
    ASSERT_EQ(m_printer.m_jobs.size(), 1u);
    ASSERT_EQ(m_printer.m_jobs[0].pages.size(), 1u);
    const platform::Surface& page = *m_printer.m_jobs[0].pages[0];
    const int height = 600 * m_height / m_width;
    const int cw = c.visible.right - c.visible.left, ch = c.visible.bottom - c.visible.top;
    for (int y = 0; y < ch; y += 3)
      for (int x = 0; x < cw; x += 3) {
        const int px = static_cast<int>((x + 0.5) * 600 / cw);
        const int py = static_cast<int>((y + 0.5) * height / ch);
        ASSERT_EQ(page.Pixel(px, py) & 0xFFFFFF, ImagePixel(image, m_width, c.visible.left + x, c.visible.top + y))
            << x << "," << y;
      }
    EXPECT_EQ(page.Pixel(300, height) & 0xFFFFFF, 0xFFFFFFu) << "below the picture";
  }
}

TEST_F(Printing, NothingToPrintEndsWithoutAPage) {
  Open();
  struct Case {
    const char* script;
    bool dialogAnswered;
  };
  // An object wholly outside the window; a cancelled dialog.
  const Case cases[] = {{"PrintRect(\"Gone\", \"\")", true}, {"PrintPage(\"\")", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    m_printer.m_jobs.clear();
    if (c.dialogAnswered) m_printer.m_answers.push_back(SmallPage(600, 800));
    else m_printer.m_answers.push_back({.ok = false});
    EXPECT_TRUE(Run(std::string(c.script) + "\nafter = 1"));
    if (c.dialogAnswered) {
      ASSERT_EQ(m_printer.m_jobs.size(), 1u);
      EXPECT_TRUE(m_printer.m_jobs[0].pages.empty());
      EXPECT_TRUE(m_printer.m_jobs[0].aborted);
    } else {
      EXPECT_TRUE(m_printer.m_jobs.empty());
    }
  }
  EXPECT_TRUE(hl::ShownMessageBoxes().empty());
}

TEST_F(Printing, PageGoesIntoAPdfOfThePapersSize) {
  Open();
  auto answer = SmallPage(600, 900);
  answer.choice.outputFile = m_dir / "page.pdf";
  m_printer.m_answers.push_back(answer);
  EXPECT_TRUE(Run("PrintPage(\"\")"));
  const std::string info = RunTool("pdfinfo '" + answer.choice.outputFile + "' 2>&1");
  EXPECT_EQ(PdfPages(info), 1) << info;
  // 600 x 900 printer pixels at 300 dpi are 144 x 216 points.
  EXPECT_NE(info.find("144 x 216 pts"), std::string::npos) << info;
}

// ---- texts

class TextPrinting : public testing::Test {
 protected:
  void SetUp() override {
    m_printer.m_keepPages = true;
    platform::SetPrintService(&m_printer);
  }
  void TearDown() override { platform::SetPrintService(nullptr); }
  // Prints `text` on pages of `width` x `height`, all pages or `from` to `to`.
  void Print(const std::string& text, int width, int height, int from = 1, int to = 0xFFFF, HFONT font = nullptr) {
    auto answer = SmallPage(width, height);
    answer.choice.fromPage = from;
    answer.choice.toPage = to;
    m_printer.m_answers.push_back(answer);
    CTextPrinter printer;
    printer.SetText(text);
    printer.Print(font);
    EXPECT_TRUE(printer.m_aPageStart.empty()) << "the job's end empties the page starts";
    EXPECT_EQ(printer.m_hMirrorFont, nullptr);
  }
  const platform::HeadlessPrintService::Job& Job() {
    EXPECT_EQ(m_printer.m_jobs.size(), 1u);
    return m_printer.m_jobs.back();
  }
  // The text lines of a page: the ink bands above the page number.
  int Lines(const platform::Surface& page) {
    return InkBands(page, 0, page.Height() - static_cast<int>(page.Height() * 0.025));
  }
  platform::HeadlessPrintService m_printer;
  TempDir m_dir;
};

TEST_F(TextPrinting, LineEnds) {
  struct Case {
    const char* text;
    int lines;
  };
  const Case cases[] = {
      {"alpha\r\nbeta\r\ngamma", 3},
      {"alpha\r\r\nbeta\rgamma", 3},  // CRs and one LF end one line
      {"alpha\r\n\r\nbeta", 2},         // an empty line prints nothing
      {"alpha\nbeta\ngamma", 1},        // a bare LF stays inside its line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_printer.m_jobs.clear();
    Print(c.text, 1200, 800);
    ASSERT_EQ(Job().pages.size(), 1u);
    EXPECT_TRUE(Job().ended);
    EXPECT_EQ(Lines(*Job().pages[0]), c.lines);
  }
}

TEST_F(TextPrinting, LongLinesWrapAtWhiteSpace) {
  // Words of 8 characters on a page about 20 characters wide: at most two per line, and
  // no word is cut.
  std::string text;
  for (int i = 0; i < 12; ++i) text += "WWWWWWWW ";
  Print(text, 600, 1600);
  ASSERT_EQ(Job().pages.size(), 1u);
  const int lines = Lines(*Job().pages[0]);
  EXPECT_GE(lines, 6);
  EXPECT_LE(lines, 12);
}

TEST_F(TextPrinting, RangesAndOrder) {
  // Forty short lines on pages that hold a few of them.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  Print(text, 600, 400);
  const auto all = Job().pages;
  ASSERT_GE(all.size(), 3u);

  struct Case {
    int from, to;
    size_t pages;
  };
  const Case cases[] = {{2, 3, 2}, {3, 1, 3}, {0, 0xFFFF, all.size()}, {5, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    m_printer.m_jobs.clear();
    Print(text, 600, 400, c.from, c.to);
    EXPECT_TRUE(Job().ended);
    ASSERT_EQ(Job().pages.size(), c.pages);
  }
  // 3 to 1: the last page printed is the first page, as the whole job printed it.
  m_printer.m_jobs.clear();
  Print(text, 600, 400, 3, 1);
  ASSERT_EQ(Job().pages.size(), 3u);
  EXPECT_TRUE(SamePage(*Job().pages[2], *all[0]));
  EXPECT_FALSE(SamePage(*Job().pages[0], *all[0]));
}

TEST_F(TextPrinting, LinesThatCannotFitStillMoveOn) {
  struct Case {
    const char* name;
    int width, height, fontHeight;
    size_t maxPages;
  };
  // A character wider than the line; a font taller than the page.
  // Each piece takes at least one character: ten characters give ten pages at most.
  const Case cases[] = {{"wide", 40, 800, -120, 10}, {"tall", 400, 60, -400, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_printer.m_jobs.clear();
    LOGFONT lf{};
    lf.lfHeight = c.fontHeight;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    Print("WWWW\r\nWWWW\r\nWW", c.width, c.height, 1, 0xFFFF, font);
    DeleteObject(font);
    EXPECT_TRUE(Job().ended);
    EXPECT_GE(Job().pages.size(), 1u);
    EXPECT_LE(Job().pages.size(), c.maxPages);
  }
}

// The height of the ink of "W" drawn in `font` on a white memory page.
int InkHeightOfW(HFONT font) {
  HDC screen = GetDC(nullptr);
  HDC hdc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 400);
  HBITMAP oldBitmap = SelectObject(hdc, bitmap);
  RECT all{0, 0, 400, 400};
  FillRect(hdc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT oldFont = SelectObject(hdc, font);
  TextOut(hdc, 10, 10, "W", 1);
  int top = -1, bottom = -1;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if ((GetPixel(hdc, x, y) & 0xFFFFFF) != 0xFFFFFF) {
        if (top < 0) top = y;
        bottom = y;
      }
  SelectObject(hdc, oldFont);
  SelectObject(hdc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(hdc);
  ReleaseDC(nullptr, screen);
  return top < 0 ? 0 : bottom - top + 1;
}

// The height of the first ink band of a page.
int FirstBandHeight(const platform::Surface& page) {
  int top = -1;
  for (int y = 0; y < page.Height(); ++y) {
    bool ink = false;
    for (int x = 0; x < page.Width() && !ink; ++x) ink = (page.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    if (ink && top < 0) top = y;
    if (!ink && top >= 0) return y - top;
  }
  return 0;
}

TEST_F(TextPrinting, ScreenFontsAreScaledToThePrinter) {
  LOGFONT lf{};
  lf.lfHeight = -20;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "DejaVu Sans");
  HFONT screenFont = CreateFontIndirect(&lf);
  Print("W", 800, 800, 1, 0xFFFF, screenFont);
  ASSERT_EQ(Job().pages.size(), 1u);
  // 20 screen pixels at 96 dpi are 62.5, rounded 63, printer pixels at 300 dpi.
  lf.lfHeight = -63;
  HFONT printerSized = CreateFontIndirect(&lf);
  EXPECT_EQ(FirstBandHeight(*Job().pages[0]), InkHeightOfW(printerSized));
  DeleteObject(printerSized);
  DeleteObject(screenFont);

  // The system font's own face prints in the printer's default font, as no font does.
  LOGFONT system{};
  GetObject(reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT)), sizeof system, &system);
  system.lfHeight = -20;
  HFONT systemFont = CreateFontIndirect(&system);
  m_printer.m_jobs.clear();
  Print("W", 800, 800, 1, 0xFFFF, systemFont);
  DeleteObject(systemFont);
  const auto withSystem = Job().pages;
  m_printer.m_jobs.clear();
  Print("W", 800, 800);
  ASSERT_EQ(withSystem.size(), 1u);
  ASSERT_EQ(Job().pages.size(), 1u);
  EXPECT_TRUE(SamePage(*withSystem[0], *Job().pages[0]));
}

TEST_F(TextPrinting, BadTexts) {
  // A text ends at its first NUL, as the system's calls read it.
  CTextPrinter printer;
  printer.SetText(std::string("abc\0def", 7));
  EXPECT_EQ(printer.m_strText, "abc");

  // A megabyte without a line end, on small pages: the job ends.
  m_printer.m_keepPages = false;
  std::string text(1 << 20, 'x');
  for (size_t i = 7; i < text.size(); i += 9) text[i] = ' ';
  text[5000] = '\t';
  Print(text, 300, 300);
  EXPECT_TRUE(Job().ended);
}

TEST_F(TextPrinting, FailuresAndCancel) {
  // Cancel: no job, no message.
  m_printer.m_answers.push_back({.ok = false});
  CTextPrinter cancelled;
  cancelled.SetText("text");
  cancelled.Print(nullptr);
  EXPECT_TRUE(m_printer.m_jobs.empty());
  EXPECT_TRUE(hl::ShownMessageBoxes().empty());

  // A file that cannot be made: the job does not start.
  auto answer = SmallPage(600, 800);
  answer.choice.toFile = true;
  answer.choice.outputFile = m_dir / "missing/out.pdf";
  m_printer.m_answers.push_back(answer);
  hl::ExpectMessageBox(IDOK, "Could not start print job.");
  CTextPrinter failing;
  failing.SetText("text");
  failing.Print(nullptr);
  EXPECT_TRUE(m_printer.m_jobs.empty());
  EXPECT_EQ(hl::ShownMessageBoxes().size(), 1u);
}

TEST_F(TextPrinting, PagesGoIntoAPdf) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  auto answer = SmallPage(600, 400);
  answer.choice.toFile = true;
  answer.choice.outputFile = m_dir / "text.pdf";
  m_printer.m_answers.push_back(answer);
  CTextPrinter printer;
  printer.SetText(text);
  printer.Print(nullptr);
  ASSERT_EQ(m_printer.m_jobs.size(), 1u);
  const std::string info = RunTool("pdfinfo '" + answer.choice.outputFile + "' 2>&1");
  EXPECT_EQ(PdfPages(info), static_cast<int>(m_printer.m_jobs[0].pages.size())) << info;
}

}  // namespace
