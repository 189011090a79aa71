/*
 * Gives each test a fresh App whose terminate function does nothing and whose model windows save
 * no preferences, after deleting the preferences file so nothing stored carries over from earlier
 * runs. TearDown undoes this in order: it clears the preference stub, flushes deferred deletions,
 * deletes every window still open, flushes again, destroys the App and sets the shared units menu
 * back to metres. Tests call start() to run the app and get its default model window, queue dialog
 * answers on script, and write their files into dir.
 */
#pragma once

// One application per test with its first model window, scripted dialogs, and a folder for files.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/modelwindow/modeltable.h"
#include "app/preferences/prefslocation.h"
#include "app/shell/app.h"
#include "app/shell/menu.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"
#include "support/programtest.h"

// gtest finds this overload, so QString values in failed expectations print as quoted UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class ModelFilesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // A configuration folder of this process's own: test programs run side by side.
        quorvel::test::useOwnConfigFolder();
    }

    void SetUp() override
    {
        // Removing the file before the App is built means each App starts without stored
        // preferences.
        QFile::remove(quorvel::preferencesFilePath());
        app = std::make_unique<quorvel::App>();
        app->setTerminateFunction([] {});
        // A no-op stub, so model windows write no preferences file while tests run.
        quorvel::ModelTable::savePrefs = [] {};
    }

    void TearDown() override
    {
        quorvel::ModelTable::savePrefs = nullptr;
        // Windows already scheduled for deletion go first, so the loop below deletes only windows
        // that still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The loop runs over a copy of the list, so it is not iterating the same list that the
        // deletions may change.
        for (quorvel::fw::Window* w : std::vector<quorvel::fw::Window*>(app->windows()))
            delete w;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
        // The menu is a single instance that outlives each App, so the units check marks are set
        // to metres for the next test.
        quorvel::Menu::instance().item(QStringLiteral("Unitsmetersm"))->setChecked(true);
        quorvel::Menu::instance().item(QStringLiteral("Unitskilometers"))->setChecked(false);
    }

    quorvel::ModelTable* start()
    {
        app->start();
        return quorvel::ModelTable::existingDefaultWindow();
    }

    int modelWindows() const
    {
        int n = 0;
        for (quorvel::fw::Window* w : app->windows())
            n += qobject_cast<quorvel::ModelTable*>(w) != nullptr;
        return n;
    }

    QString writeFile(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT: a failed open is reported, and the path is still returned.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    static QStringList fileLines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Empty pieces are dropped, so a trailing newline adds no entry; an unreadable or missing
        // file gives an empty list.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::unique_ptr<quorvel::App> app;
    quorvel::fw::ScriptedDialogs script;
    QTemporaryDir dir;
};
