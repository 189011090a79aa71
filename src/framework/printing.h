#pragma once

// A printer setup for one print command: the page setup as a string that the program stores and
// hands back unchanged, the resolution limits, and the printer to paint on.
//
//   fw::PrinterSetup setup;                         // fresh, default page setup
//   setup.setSetupString(storedString);             // apply a stored setup
//   if (!fw::dialogs().pageSetup(setup)) ...        // cancelled
//   if (fw::dialogs().printDialog(setup)) {
//       fw::Graphics g(&setup.printer());           // draw pages; newPage() between them
//   }

#include <QString>

#include <memory>

class QImage;
class QPaintDevice;
class QPrinter;
class QPageLayout;

namespace quorvel::fw {

class PrinterSetup {
  public:
    PrinterSetup();
    ~PrinterSetup();
    PrinterSetup(const PrinterSetup&) = delete;
    PrinterSetup& operator=(const PrinterSetup&) = delete;

    // The page layout as text ("QuorvelPageSetup;..."); applying a malformed one changes nothing.
    QString setupString() const;
    void setSetupString(const QString& setup);

    // Dots per inch; -1 sets no limit.
    int maxHorizontalResolution = -1;
    int maxVerticalResolution = -1;
    // The resolution of the printer's drawing surface, known after the print dialog; 0 before.
    int horizontalResolution = 0;

    QPrinter& printer() { return *m_printer; }
    // What a print job draws on: the printer, or a picture of its page that stands in for it.
    QPaintDevice* surface();
    void setPageImage(std::shared_ptr<QImage> page) { m_pageImage = std::move(page); }

    static QString layoutToString(const QPageLayout& layout);
    static bool layoutFromString(const QString& text, QPageLayout& layout);

  private:
    std::unique_ptr<QPrinter> m_printer;
    std::shared_ptr<QImage> m_pageImage;
};

} // namespace quorvel::fw
