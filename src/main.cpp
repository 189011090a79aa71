#include <QApplication>

#include "app/shell/app.h"
#include "framework/application.h"
#include "framework/fontconfiguration.h"
#include "framework/toolkitwarmup.h"

int main(int argc, char** argv)
{
    // Made before any thread is started: it may set the session bus's address for the toolkit.
    quorvel::fw::ToolkitWarmUp warmUp;
    // Read while the connection to the window system is made: the first window's text needs it.
    quorvel::fw::FontConfigurationReader fonts;
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // Large fills are painted on one worker thread instead of being spread over Qt's pool and
    // waited for: on a busy machine the waits cost more than the painting.
    quorvel::fw::paintOnOneThread();
    fonts.wait();
    // The session bus, the fonts and the image plugins made ready while the first window is built.
    warmUp.start();
    quorvel::App app;
    app.start();
    // The first window is shown; whatever the toolkit may need the environment for later finds it as given.
    warmUp.wait();
    return QApplication::exec();
}
