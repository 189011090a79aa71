#pragma once

// Print job preparation shared by every print command, and the Page Setup command.
//
// The page setup of the run is one string kept by the application object (App::PageSettings),
// empty at start and never saved. Pass it by reference:
//
//   auto job = preparePrintJob(app.PageSettings);
//   if (!job || !job->surface) return false;      // page setup or print dialog cancelled
//   printModel(*job->surface, job->resolution);   // draw; newPage() between pages
//   return true;                                  // the job ends when `job` goes away

#include "framework/graphics.h"
#include "framework/printing.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Printing to a file (the print dialog's "Print to File"): the pages are made in memory and the file
// is written whole when the job ends, or not at all, with the reason said. A printer writing into the
// file itself cut it on a full disk and said nothing.
class PrintFile {
  public:
    PrintFile(QString fileName, const QPrinter& printer);
    ~PrintFile();
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    QPaintDevice* device() { return &m_writer; }

  private:
    QString m_fileName;
    QBuffer m_bytes;
    QPdfWriter m_writer;
};

struct PrintJob {
    std::unique_ptr<fw::PrinterSetup> setup;
    // Set when printing to a file; it outlives the surface, which ends the pages.
    std::unique_ptr<PrintFile> file;
    // The printer's drawing surface; absent when the print dialog was cancelled.
    std::unique_ptr<fw::Graphics> surface;
    // Dots per inch, at least 1.
    int resolution = 72;
};

// Applies the stored page setup, or asks for one (storing it when confirmed; nullopt when
// cancelled), then shows the print dialog and works out the resolution.
std::optional<PrintJob> preparePrintJob(QString& pageSettings);

// A window's Print command: prepares the job with the application's page setup (a throwaway one
// when no application object runs) and, unless a dialog was cancelled, lets `draw` print on the
// surface at the job's resolution. Returns false when cancelled, else what `draw` returned.
bool runPrintCommand(const std::function<bool(fw::Graphics& surface, int resolution)>& draw);

// The printer's horizontal resolution, else its maximum, else 72.
int printResolution(int horizontalResolution, int maxHorizontalResolution);

// File > Page Setup: the dialog opens on the default setup; a confirmed one replaces the stored
// string, a cancelled one leaves it. Returns False as the command's result.
bool pageSetupCommand(QString& pageSettings);

} // namespace quorvel
