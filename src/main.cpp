#include <QApplication>

#include "app/shell/app.h"
#include "framework/application.h"
#include "framework/fontconfiguration.h"

int main(int argc, char** argv)
{
    // Read while the connection to the window system is made: the first window's text needs it.
    quorvel::fw::FontConfigurationReader fonts;
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // Large fills are painted on one worker thread instead of being spread over Qt's pool and
    // waited for: on a busy machine the waits cost more than the painting.
    quorvel::fw::paintOnOneThread();
    fonts.wait();
    quorvel::App app;
    app.start();
    return QApplication::exec();
}
