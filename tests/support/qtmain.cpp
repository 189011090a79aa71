// Entry point of every window test binary: one QApplication for the whole run.
#include "framework/application.h"
#include "support/unscripteddialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    quorvel::fw::paintOnOneThread(); // as the program paints
    // A dialog asked for without a script fails its test at once instead of waiting forever.
    quorvel::test::UnscriptedDialogs unscripted;
    quorvel::fw::setFallbackDialogs(&unscripted);
    // A dialog asked inside a handler that may open none fails the test that asked it.
    quorvel::fw::setDialogInsideHandlerObserver([](const QString& asked) {
        ADD_FAILURE() << "a dialog asked inside an event handler: " << asked.toStdString();
    });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    quorvel::fw::setFallbackDialogs(nullptr);
    return result;
}
