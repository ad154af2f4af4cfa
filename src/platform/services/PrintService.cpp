/*
 * Answers the print dialog from the queue and runs jobs on a page held in memory. ShowPrintDialog
 * takes the next answer and builds a HeadlessPrinter, whose context draws on one surface reused
 * from page to page. StartDoc adds a job and opens a PDF if there is a file, StartPage whitens the
 * surface, EndPage saves it, and EndDoc or AbortDoc closes the job. The printer refers to the
 * service and records its jobs there, so the service must outlive it.
 */
#include "platform/services/PrintService.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/services/ServiceSlot.h"
#include "platform/win32/Gdi.h"

namespace platform {

namespace {

using Slot = ServiceSlot<PrintService, HeadlessPrintService>;

// The headless printer: pages drawn on a surface of the printable area, each written as
// one picture filling a PDF page of the paper's size in points.
class HeadlessPrinter : public Printer {
 public:
  HeadlessPrinter(HeadlessPrintService& service, const HeadlessPrintService::Answer& answer)
      : m_service(service), m_answer(answer) {
    m_surface = Surface::Create(answer.pageWidth, answer.pageHeight);
    // The context stays null here, which ShowPrintDialog takes as a printer that could not be
    // made.
    if (!m_surface) return;
    gdi::DeviceInfo device;
    device.kind = gdi::DeviceInfo::Kind::Printer;
    device.technology = DT_RASPRINTER;
    device.rasterCaps = RC_STRETCHDIB | RC_STRETCHBLT | RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV;
    device.logPixelsX = answer.dpi;
    device.logPixelsY = answer.dpi;
    m_hdc = gdi::CreateDeviceDC(m_surface, device);
    if (m_hdc == nullptr) return;
    // The printer's own font: the system face at 12 points.
    LOGFONT lf{};
    GetObject(reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT)), sizeof lf, &lf);
    // Twelve points in printer pixels, rounded, and negative to give the character height rather
    // than the cell height. At 100 dpi: (1200 + 36) / 72 gives 17.
    lf.lfHeight = -(12 * (answer.dpi > 0 ? answer.dpi : 300) + 36) / 72;
    lf.lfWidth = 0;
    m_hFont = CreateFontIndirect(&lf);
    if (m_hFont != nullptr) SelectObject(m_hdc, m_hFont);
    Clear();
  }
  ~HeadlessPrinter() override {
    if (m_pdf != nullptr) AbortDoc();
    // The context goes before the font, because a font still selected into a context must not be
    // deleted.
    if (m_hdc != nullptr) DeleteDC(m_hdc);
    if (m_hFont != nullptr) DeleteObject(m_hFont);
  }

  HDC Dc() override { return m_hdc; }

  int StartDoc(const std::string&, const std::string& output) override {
    // One job at a time: m_job is -1 between jobs.
    if (m_hdc == nullptr || m_job >= 0) return -1;
    const std::string file = output.empty() ? m_answer.choice.outputFile : output;
    if (!file.empty()) {
      const double dpi = m_answer.dpi > 0 ? m_answer.dpi : 300;
      // Pixels to points: 2480 by 3508 at 300 dpi gives 595.2 by 841.92.
      cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), m_surface->Width() * 72.0 / dpi,
                                                      m_surface->Height() * 72.0 / dpi);
      // Cairo returns a surface object even when it fails, so the status decides, and the failed
      // object must be released too.
      if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        return -1;
      }
      m_pdf = pdf;
    }
    m_service.m_jobs.push_back({file, {}, true, false, false});
    // The job is kept by index, as a pointer would dangle once m_jobs grows. Jobs must therefore
    // not be removed while one is open.
    m_job = static_cast<int>(m_service.m_jobs.size()) - 1;
    return 1;
  }

  int StartPage() override {
    if (m_job < 0 || m_answer.failStartPage) return -1;
    Clear();
    return 1;
  }

  int EndPage() override {
    if (m_job < 0) return -1;
    if (m_service.m_keepPages) {
      // The surface is whitened for the next page, so a kept page needs pixels of its own.
      auto copy = Surface::Create(m_surface->Width(), m_surface->Height());
      if (copy) {
        for (int y = 0; y < m_surface->Height(); ++y)
          std::memcpy(copy->Row(y), m_surface->Row(y), static_cast<size_t>(m_surface->Width()) * 4);
        m_service.m_jobs[m_job].pages.push_back(copy);
      }
    }
    if (m_pdf != nullptr) WritePdfPage();
    return 1;
  }

  int EndDoc() override {
    if (m_job < 0) return -1;
    m_service.m_jobs[m_job].ended = true;
    Close();
    return 1;
  }

  int AbortDoc() override {
    if (m_job < 0) return -1;
    m_service.m_jobs[m_job].aborted = true;
    Close();
    return 1;
  }

 private:
  void Clear() {
    for (int y = 0; y < m_surface->Height(); ++y) {
      uint32_t* row = m_surface->Row(y);
      for (int x = 0; x < m_surface->Width(); ++x) row[x] = 0x00FFFFFF;
    }
  }

  // The page as one picture, nearest-neighbour, one printer pixel to 72 / dpi points.
  void WritePdfPage() {
    // The image borrows the page's pixels without copying them. RGB24 ignores the top byte, so the
    // 0x00FFFFFF written by Clear comes out as plain white.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(m_surface->Row(0)), CAIRO_FORMAT_RGB24, m_surface->Width(),
        m_surface->Height(), static_cast<int>(m_surface->Stride()));
    cairo_t* cr = cairo_create(m_pdf);
    const double dpi = m_answer.dpi > 0 ? m_answer.dpi : 300;
    cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
    cairo_set_source_surface(cr, image, 0, 0);
    // The filter belongs to the source pattern, so it can be set only after the source is.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    cairo_surface_show_page(m_pdf);
  }

  void Close() {
    if (m_pdf != nullptr) {
      // Finishing writes the end of the PDF; the reference is dropped after that.
      cairo_surface_finish(m_pdf);
      cairo_surface_destroy(m_pdf);
      m_pdf = nullptr;
    }
    m_job = -1;
  }

  HeadlessPrintService& m_service;
  HeadlessPrintService::Answer m_answer;
  std::shared_ptr<Surface> m_surface;
  HDC m_hdc = nullptr;
  HFONT m_hFont = nullptr;
  cairo_surface_t* m_pdf = nullptr;
  int m_job = -1;
};

}  // namespace

PrintService& CurrentPrintService() { return Slot::Current(); }
void SetPrintService(PrintService* service) { Slot::Install(service); }

std::unique_ptr<Printer> HeadlessPrintService::ShowPrintDialog(const PrintDialogRequest& request,
                                                               PrintChoice* choice) {
  // Noted before the answer is looked at, so cancelled dialogs are recorded as well.
  m_dialogs.push_back(request);
  if (m_answers.empty()) return nullptr;
  Answer answer = m_answers.front();
  m_answers.pop_front();
  if (!answer.ok) return nullptr;
  if (choice != nullptr) *choice = answer.choice;
  auto printer = std::make_unique<HeadlessPrinter>(*this, answer);
  if (printer->Dc() == nullptr) return nullptr;
  return printer;
}

}  // namespace platform
