#pragma once

#include "app/modelwindow/modeltable.h"
#include "app/preferences/prefslocation.h"
#include "app/shell/app.h"
#include "framework/folders.h"
#include "framework/scripteddialogs.h"
#include "framework/window.h"
#include "support/closeprogram.h"
#include "support/programtest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLatin1String>
#include <QPointer>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// A program of the test's own, not started yet, without a preferences file: dialogs go to the
// script, and quits and preference writes are counted.
class CountingProgramTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        useOwnConfigFolder();
        QFile::remove(preferencesFilePath());
        quits = 0;
        prefsWritten = 0;
        fw::setResourceFolder(QStringLiteral(QUORVEL_RESOURCE_DIR));
        app = std::make_unique<App>();
        app->setTerminateFunction([this] { ++quits; });
        ModelTable::savePrefs = [this] { ++prefsWritten; };
    }

    void TearDown() override
    {
        closeProgram(app);
        QFile::remove(preferencesFilePath());
    }

    // A window of the model window's opened from its Window menu ("WindowPlot", "WindowData"), or
    // the help viewer from Help > Guide ("HelpGuide").
    QPointer<fw::Window> openFromMenu(ModelTable* m, const char* item)
    {
        m->bringToFront();
        app->handleMenuItem(QLatin1String(item));
        for (fw::Window* w : app->windows())
            if (w != m && w->isVisible())
                return w; // the window just opened is in front
        return nullptr;
    }

    // The preferences file the program will read when it starts.
    static void writePrefs(const QByteArray& text)
    {
        QDir().mkpath(preferencesFolder());
        QFile file(preferencesFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    std::unique_ptr<App> app;
    fw::ScriptedDialogs script;
    int quits = 0;
    int prefsWritten = 0;
};

} // namespace quorvel::test
