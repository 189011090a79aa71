/*
 * Prepares print jobs and runs the Page Setup command. preparePrintJob applies or asks for the
 * run's page setup, shows the print dialog, sends PDF output to a file through an in-memory
 * PrintFile, and works out the resolution. runPrintCommand ties this to App::PageSettings. Because
 * PrintJob declares file before surface, the surface is destroyed first and ends the pages, and
 * only then does PrintFile's destructor write the file.
 */
#include "app/shell/printjob.h"

#include "app/shell/app.h"
#include "framework/dialogs.h"
#include "framework/savefile.h"

#include <QPrinter>

namespace quorvel {

int printResolution(int horizontalResolution, int maxHorizontalResolution)
{
    // For example, (0, 600) gives 600, and (0, -1) falls through to 72.
    int r = horizontalResolution;
    if (r <= 0)
        r = maxHorizontalResolution;
    if (r <= 0)
        r = 72;
    return r;
}

PrintFile::PrintFile(QString fileName, const QPrinter& printer)
    : m_fileName(std::move(fileName)), m_writer(&m_bytes)
{
    // The buffer must be open before the writer draws into it.
    m_bytes.open(QIODevice::WriteOnly);
    // The printer's resolution, page layout, title and creator are copied so the PDF matches what
    // the dialog chose.
    m_writer.setResolution(printer.resolution());
    m_writer.setPageLayout(printer.pageLayout());
    m_writer.setTitle(printer.docName());
    m_writer.setCreator(printer.creator());
}

PrintFile::~PrintFile()
{
    QString error;
    const QByteArray& bytes = m_bytes.data();
    // An empty buffer means the writer produced no pages. The error is reported and nothing is
    // saved.
    if (bytes.isEmpty())
        error = QStringLiteral("the pages could not be made");
    // Because of the short-circuit, the save is only tried when there is no error yet. On failure,
    // saveFileAtomically fills in error for the message.
    if (!error.isEmpty() || !fw::saveFileAtomically(m_fileName, bytes.toStdString(), error))
        fw::dialogs().messageBox(QStringLiteral("The page could not be printed to \"") + m_fileName +
                                 QStringLiteral("\": ") + error);
}

std::optional<PrintJob> preparePrintJob(QString& pageSettings)
{
    PrintJob job;
    job.setup = std::make_unique<fw::PrinterSetup>();
    fw::PrinterSetup& setup = *job.setup;
    // The maximum resolutions are set to -1 before the stored string is applied and again after
    // it, so they are -1 going into the dialogs whatever the string holds.
    setup.maxHorizontalResolution = -1;
    setup.maxVerticalResolution = -1;
    if (!pageSettings.isEmpty()) {
        setup.setSetupString(pageSettings);
        setup.maxHorizontalResolution = -1;
        setup.maxVerticalResolution = -1;
    } else {
        // A cancelled page setup returns nullopt and leaves pageSettings empty, so the next Print
        // asks again.
        if (!fw::dialogs().pageSetup(setup))
            return std::nullopt;
        pageSettings = setup.setupString();
    }
    // A cancelled print dialog still returns a job, but one with no surface; callers must check
    // surface.
    if (fw::dialogs().printDialog(setup)) {
        QPaintDevice* surface = setup.surface();
        QPrinter& printer = setup.printer();
        // The file path is swapped in only when the surface is the printer itself, printing PDF to
        // a named file.
        if (surface == &printer && printer.outputFormat() == QPrinter::PdfFormat &&
            !printer.outputFileName().isEmpty()) {
            job.file = std::make_unique<PrintFile>(printer.outputFileName(), printer);
            surface = job.file->device();
        }
        job.surface = std::make_unique<fw::Graphics>(surface);
        // A printer that cannot start a job prints nothing rather than drawing into the void.
        if (!job.surface->isActive())
            job.surface.reset();
    }
    // The resolution is worked out even when the dialog was cancelled.
    job.resolution = printResolution(setup.horizontalResolution, setup.maxHorizontalResolution);
    return job;
}

bool runPrintCommand(const std::function<bool(fw::Graphics& surface, int resolution)>& draw)
{
    App* app = App::app();
    QString noSettings;
    // Without an application object, a local empty string is used, so the page setup is asked for
    // and then dropped.
    std::optional<PrintJob> job = preparePrintJob(app != nullptr ? app->PageSettings : noSettings);
    if (!job || job->surface == nullptr)
        return false;
    return draw(*job->surface, job->resolution);
}

bool pageSetupCommand(QString& pageSettings)
{
    // A fresh setup is used, so a cancelled dialog leaves pageSettings as it was.
    fw::PrinterSetup setup;
    setup.maxHorizontalResolution = -1;
    setup.maxVerticalResolution = -1;
    if (fw::dialogs().pageSetup(setup))
        pageSettings = setup.setupString();
    return false;
}

} // namespace quorvel
