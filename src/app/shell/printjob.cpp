#include "app/shell/printjob.h"

#include "app/shell/app.h"
#include "framework/dialogs.h"

#include <QPrinter>

namespace quorvel {

int printResolution(int horizontalResolution, int maxHorizontalResolution)
{
    int r = horizontalResolution;
    if (r <= 0)
        r = maxHorizontalResolution;
    if (r <= 0)
        r = 72;
    return r;
}

std::optional<PrintJob> preparePrintJob(QString& pageSettings)
{
    PrintJob job;
    job.setup = std::make_unique<fw::PrinterSetup>();
    fw::PrinterSetup& setup = *job.setup;
    setup.maxHorizontalResolution = -1;
    setup.maxVerticalResolution = -1;
    if (!pageSettings.isEmpty()) {
        setup.setSetupString(pageSettings);
        setup.maxHorizontalResolution = -1;
        setup.maxVerticalResolution = -1;
    } else {
        if (!fw::dialogs().pageSetup(setup))
            return std::nullopt;
        pageSettings = setup.setupString();
    }
    if (fw::dialogs().printDialog(setup)) {
        job.surface = std::make_unique<fw::Graphics>(setup.surface());
        // A printer that cannot start a job prints nothing rather than drawing into the void.
        if (!job.surface->isActive())
            job.surface.reset();
    }
    job.resolution = printResolution(setup.horizontalResolution, setup.maxHorizontalResolution);
    return job;
}

bool runPrintCommand(const std::function<bool(fw::Graphics& surface, int resolution)>& draw)
{
    App* app = App::app();
    QString noSettings;
    std::optional<PrintJob> job = preparePrintJob(app != nullptr ? app->PageSettings : noSettings);
    if (!job || job->surface == nullptr)
        return false;
    return draw(*job->surface, job->resolution);
}

bool pageSetupCommand(QString& pageSettings)
{
    fw::PrinterSetup setup;
    setup.maxHorizontalResolution = -1;
    setup.maxVerticalResolution = -1;
    if (fw::dialogs().pageSetup(setup))
        pageSettings = setup.setupString();
    return false;
}

} // namespace quorvel
