// The print service: the print dialog and the printer it hands back. The printer is a
// context (a printer-kind device context of the printable area in printer pixels) and
// the job that StartDoc, StartPage, EndPage, EndDoc and AbortDoc drive step by step.
// The default service is headless: its dialog is answered from a queue a test fills
// (an empty queue cancels) and its printer writes each page into a PDF through cairo
// when the job has an output file, keeping a copy of every page when asked to.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace platform {

class Surface;

// What the caller offers in the dialog.
struct PrintDialogRequest {
  bool pageRange = false;  // the page-number choices are shown
  int minPage = 1;
  int maxPage = 0xFFFF;
};

// What the user chose.
struct PrintChoice {
  int fromPage = 1;
  int toPage = 0xFFFF;
  bool toFile = false;      // "print to file": the caller asks for the file
  std::string outputFile;   // the file the printer itself writes into, when it has one
};

class Printer {
 public:
  virtual ~Printer() = default;
  // The printer's context; it stays the printer's (do not delete it).
  virtual HDC Dc() = 0;
  // Each returns a positive number on success, 0 or less on failure. `output`, when not
  // empty, is the file the job goes to.
  virtual int StartDoc(const std::string& documentName, const std::string& output) = 0;
  virtual int StartPage() = 0;
  virtual int EndPage() = 0;
  virtual int EndDoc() = 0;
  virtual int AbortDoc() = 0;
};

class PrintService {
 public:
  virtual ~PrintService() = default;
  // Shows the print dialog; null when it was cancelled.
  virtual std::unique_ptr<Printer> ShowPrintDialog(const PrintDialogRequest& request, PrintChoice* choice) = 0;
};

PrintService& CurrentPrintService();
// Installs `service` (not owned). Null restores the default headless one.
void SetPrintService(PrintService* service);

class HeadlessPrintService : public PrintService {
 public:
  // One answer of the dialog.
  struct Answer {
    bool ok = true;
    PrintChoice choice;
    // The printable area in printer pixels and the resolution (A4 at 300 dpi, no margins).
    int pageWidth = 2480;
    int pageHeight = 3508;
    int dpi = 300;
    bool failStartPage = false;
  };
  // One job the printer ran.
  struct Job {
    std::string output;
    std::vector<std::shared_ptr<Surface>> pages;  // copies taken at EndPage
    bool started = false;
    bool ended = false;
    bool aborted = false;
  };

  std::unique_ptr<Printer> ShowPrintDialog(const PrintDialogRequest& request, PrintChoice* choice) override;

  std::deque<Answer> m_answers;
  std::vector<PrintDialogRequest> m_dialogs;
  std::vector<Job> m_jobs;
  // Whether the printer keeps a copy of each page (for tests; a page of A4 at 300 dpi
  // is 35 MB).
  bool m_keepPages = false;
};

}  // namespace platform
