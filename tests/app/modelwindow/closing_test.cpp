// Closing and quitting through the program's own windows: the model window with its plot, data
// and cross-section windows and the help viewer, closed in every order, with the save questions
// answered, cancelled, or followed by a save that fails.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefslocation.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/unixbutton.h"
#include "framework/folders.h"
#include "framework/help/unihelpviewer.h"
#include "framework/listbox.h"
#include "framework/scripteddialogs.h"
#include "support/closeprogram.h"
#include "support/fulldisk.h"
#include "testconfig.h"

using namespace quorvel;

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kModelQuestion = QStringLiteral("Do you want to save changes to the model before closing?");
const QString kDataQuestion = QStringLiteral("Do you want to save changes to the data before closing?");

enum class Secondary { Plot, Data, Section, Help };

const char* nameOf(Secondary s)
{
    switch (s) {
    case Secondary::Plot:
        return "plot";
    case Secondary::Data:
        return "data";
    case Secondary::Section:
        return "section";
    case Secondary::Help:
        return "help";
    }
    return "";
}

class ClosingTest : public test::CountingProgramTest {
  protected:
    void SetUp() override
    {
        CountingProgramTest::SetUp();
        app->start();
        model = ModelTable::existingDefaultWindow();
        ASSERT_NE(model, nullptr);
        script.clear();
    }

    void TearDown() override
    {
        CountingProgramTest::TearDown();
        script.clear();
    }

    void restart()
    {
        TearDown();
        SetUp();
    }

    // Opens a secondary window as the user does, from the model window's menus.
    QPointer<fw::Window> open(Secondary s)
    {
        model->bringToFront();
        switch (s) {
        case Secondary::Plot:
            app->handleMenuItem(QStringLiteral("WindowPlot"));
            return model->myPlotWindow.data();
        case Secondary::Data:
            app->handleMenuItem(QStringLiteral("WindowData"));
            return model->myDataWindow.data();
        case Secondary::Section:
            app->handleMenuItem(QStringLiteral("WindowSection"));
            return model->mySectionWindow.data();
        case Secondary::Help:
            app->handleMenuItem(QStringLiteral("HelpGuide"));
            for (fw::Window* w : app->windows())
                if (auto* viewer = qobject_cast<fw::UniHelpViewer*>(w))
                    return viewer;
            return nullptr;
        }
        return nullptr;
    }

    // A time typed into the data table, as the user types it.
    void typeIntoData()
    {
        fw::ListBox& table = *model->myDataWindow->DataListBox();
        table.editCell(0, 1);
        ASSERT_NE(table.activeEditor(), nullptr);
        table.activeEditor()->setText(QStringLiteral("12.5"));
        table.commitEdit();
        ASSERT_TRUE(model->myDataWindow->changed);
    }

    // A spacing typed into the model window and entered: an unsaved model.
    void editModel()
    {
        model->EditGeophoneSpace()->setText(QStringLiteral("12"));
        model->EditGeophoneSpace_LostFocus();
        ASSERT_TRUE(model->isChanged());
    }

    // The close box of a window.
    static void clickClose(fw::Window* w)
    {
        ASSERT_NE(w, nullptr);
        w->close();
    }

    int asked(const QString& question) const
    {
        return static_cast<int>(std::count_if(script.asked().begin(), script.asked().end(),
                                              [&](const auto& a) { return a.text == question; }));
    }

    // While the program runs, the user can always see one of its windows.
    bool aWindowIsShown() const
    {
        return std::any_of(app->windows().begin(), app->windows().end(),
                           [](fw::Window* w) { return w->isVisible(); });
    }

    QPointer<ModelTable> model;
    QTemporaryDir dir;
};

} // namespace

// The model window closed while another window is open only hides; once that window closes too,
// the model window's question decides. Whatever ends that question without quitting (Cancel Quit,
// a save that fails) shows the model window again: the program never runs on without a window.
TEST_F(ClosingTest, ALastQuestionThatDoesNotQuitShowsTheHiddenModelWindowAgain)
{
    const QString kept = dir.filePath("kept.txt");
    const QString saved = dir.filePath("saved.txt");
    struct Case {
        const char* name;
        QStringList answers; // buttons, "file:" a save dialog's answer, "ok" a message box
        bool quits;
        bool fullDisk = false;
    };
    const Case cases[] = {
        {"cancel quit", {"Cancel Quit"}, false},
        {"don't save", {"Don't Save"}, true},
        {"save", {"Save", "file:" + saved}, true},
        {"save into a missing folder", {"Save", "file:" + dir.filePath("missing/model.txt"), "ok"}, false},
        {"save onto a full disk", {"Save", "file:" + kept, "ok"}, false, true},
    };
    for (const Secondary last : {Secondary::Plot, Secondary::Data, Secondary::Section, Secondary::Help}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(last)) + " open at the last close, " + c.name);
            restart();
            QFile::remove(saved);
            ASSERT_TRUE(model->SaveModel(kept));
            const QByteArray keptBefore = [&] {
                QFile f(kept);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }();
            model->AddLayerButton_Action(); // an unsaved model that makes a larger file
            model->setChanged(true);
            // The help viewer does not keep the model window: with it, the plot window is the last
            // to close.
            QPointer<fw::Window> help = last == Secondary::Help ? open(Secondary::Help) : nullptr;
            QPointer<fw::Window> other = open(last == Secondary::Help ? Secondary::Plot : last);
            ASSERT_FALSE(other.isNull());
            clickClose(model);
            ASSERT_FALSE(model->isVisible()) << "hidden while other windows are open";
            ASSERT_TRUE(script.asked().empty());
            ASSERT_EQ(quits, 0);

            script.clear();
            for (const QString& a : c.answers) {
                if (a == "ok")
                    script.answerOk();
                else if (a.startsWith("file:"))
                    script.answerFile(a.mid(5));
                else
                    script.answerButton(a);
            }
            if (c.fullDisk) {
                test::FullDisk full(40);
                ASSERT_TRUE(full.active());
                clickClose(other);
            } else {
                clickClose(other);
            }
            EXPECT_EQ(asked(kModelQuestion), 1);
            EXPECT_TRUE(script.unanswered().empty());
            EXPECT_FALSE(script.pendingAnswers());
            EXPECT_EQ(quits, c.quits ? 1 : 0);
            if (!c.quits) {
                ASSERT_FALSE(model.isNull());
                EXPECT_TRUE(model->isVisible()) << "the model window comes back";
                EXPECT_TRUE(model->isChanged());
                EXPECT_TRUE(model->isWindowModified());
                EXPECT_EQ(prefsWritten, 0);
                if (help) {
                    EXPECT_TRUE(help->isVisible());
                }
            } else {
                EXPECT_EQ(prefsWritten, 1);
            }
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), keptBefore) << "the file on disk is whole";
            if (QString(c.name) == "save") {
                EXPECT_TRUE(QFile::exists(saved));
            }
        }
    }
}

// Quitting asks each window that holds unsaved work once; a cancel at any question cancels the
// whole quit and leaves every window open, linked to its model window as before.
TEST_F(ClosingTest, QuitAsksEachWindowOnceAndAnyCancelStopsIt)
{
    struct Case {
        const char* name;
        bool modelShown;
        int cancelAt; // the question answered "Cancel Quit" (0 for none)
    };
    const Case cases[] = {
        {"model shown, Don't Save to both", true, 0}, {"model shown, cancel the first", true, 1},
        {"model shown, cancel the second", true, 2},  {"model hidden, Don't Save to both", false, 0},
        {"model hidden, cancel the first", false, 1}, {"model hidden, cancel the second", false, 2},
    };
    for (const Case& c : cases) {
        // The quit comes from the model window in front, or from the plot window.
        for (const bool fromModel : {true, false}) {
            if (fromModel && !c.modelShown)
                continue;
            SCOPED_TRACE(std::string(c.name) +
                         (fromModel ? ", Ctrl+Q in the model window" : ", in the plot"));
            restart();
            QPointer<fw::Window> data = open(Secondary::Data);
            QPointer<fw::Window> plot = open(Secondary::Plot);
            QPointer<fw::Window> section = open(Secondary::Section);
            editModel();
            typeIntoData();
            ASSERT_TRUE(model->isChanged());
            if (!c.modelShown)
                clickClose(model);
            (fromModel ? static_cast<fw::Window*>(model) : plot.data())->bringToFront();

            for (int i = 1; i <= 2; ++i)
                script.answerButton(i == c.cancelAt ? "Cancel Quit" : "Don't Save");
            app->handleMenuItem(QStringLiteral("FileQuit"));

            EXPECT_EQ(static_cast<int>(script.asked().size()), c.cancelAt ? c.cancelAt : 2)
                << "no question after a cancel, none twice";
            EXPECT_LE(asked(kModelQuestion), 1);
            EXPECT_LE(asked(kDataQuestion), 1);
            for (const auto& a : script.asked())
                EXPECT_EQ(a.buttons, (QStringList{"Save", "Cancel Quit", "Don't Save"}));
            if (c.cancelAt == 0) {
                EXPECT_EQ(asked(kModelQuestion), 1);
                EXPECT_EQ(asked(kDataQuestion), 1);
                EXPECT_EQ(quits, 1);
                continue;
            }
            EXPECT_EQ(quits, 0);
            ASSERT_FALSE(model.isNull());
            ASSERT_FALSE(plot.isNull());
            ASSERT_FALSE(data.isNull());
            ASSERT_FALSE(section.isNull());
            EXPECT_TRUE(aWindowIsShown());
            EXPECT_TRUE(plot->isVisible() && data->isVisible() && section->isVisible());
            // Nothing was taken apart: the windows still belong to their model window.
            EXPECT_EQ(model->myPlotWindow, plot);
            EXPECT_EQ(model->myDataWindow, data);
            EXPECT_EQ(model->mySectionWindow, section);
            EXPECT_TRUE(model->FromPlotButton()->isEnabled());
            EXPECT_EQ(model->myPlotWindow->myDataWindow, data);
            EXPECT_TRUE(model->isChanged());
            EXPECT_TRUE(model->myDataWindow->changed);
            if (asked(kModelQuestion) == 1 && script.asked().back().text == kModelQuestion) {
                EXPECT_TRUE(model->isVisible()) << "the model window whose question was cancelled shows";
            }
        }
    }
}

// Every order of closing the plot, data, cross-section and help windows while the model window is
// hidden: one question for the data, one for the model, exactly one quit, and a window in sight
// while the program runs. Cancelling the model's question instead shows the model window.
TEST_F(ClosingTest, EveryClosingOrderAsksOnceAndQuitsOnce)
{
    std::vector<Secondary> order{Secondary::Plot, Secondary::Data, Secondary::Section, Secondary::Help};
    do {
        for (const bool cancelModel : {false, true}) {
            std::string name;
            for (const Secondary s : order)
                name += std::string(nameOf(s)) + " ";
            SCOPED_TRACE(name + (cancelModel ? "then Cancel Quit" : "then Don't Save"));
            restart();
            std::vector<QPointer<fw::Window>> windows;
            windows.reserve(order.size());
            QPointer<fw::Window> byKind[4];
            for (const Secondary s : {Secondary::Plot, Secondary::Data, Secondary::Section, Secondary::Help})
                byKind[static_cast<int>(s)] = open(s);
            for (const QPointer<fw::Window>& w : byKind)
                ASSERT_FALSE(w.isNull());
            editModel();
            typeIntoData();
            ASSERT_TRUE(model->isChanged());
            clickClose(model);
            ASSERT_FALSE(model->isVisible());

            script.answerButton("Don't Save"); // the data window's question
            script.answerButton(cancelModel ? "Cancel Quit" : "Don't Save");
            for (const Secondary s : order) {
                QPointer<fw::Window> w = byKind[static_cast<int>(s)];
                if (quits || w.isNull())
                    break;
                clickClose(w);
                if (!quits) {
                    EXPECT_TRUE(aWindowIsShown()) << "after closing the " << nameOf(s) << " window";
                }
            }
            EXPECT_EQ(asked(kDataQuestion), 1);
            EXPECT_EQ(asked(kModelQuestion), 1);
            EXPECT_TRUE(script.unanswered().empty());
            if (cancelModel) {
                EXPECT_EQ(quits, 0);
                ASSERT_FALSE(model.isNull());
                EXPECT_TRUE(model->isVisible());
            } else {
                EXPECT_EQ(quits, 1);
                EXPECT_EQ(prefsWritten, 1);
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// The help viewer left as the only window beside a hidden model window hands the decision to the
// model window when it closes, as every other window does.
TEST_F(ClosingTest, TheHelpViewerClosedLastReachesTheModelWindow)
{
    for (const bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved ? "unsaved model" : "saved model");
        restart();
        QPointer<fw::Window> help = open(Secondary::Help);
        ASSERT_FALSE(help.isNull());
        model->setChanged(unsaved);
        model->hide(); // as a close cancelled while it was hidden once left it
        if (unsaved)
            script.answerButton("Don't Save");
        clickClose(help);
        EXPECT_EQ(asked(kModelQuestion), unsaved ? 1 : 0);
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(prefsWritten, 1);
    }
}

// Opening the other windows and recomputing the times of an unchanged model mark nothing: Quit then asks
// nothing. A model file read is unmarked; an edit marks the model, and its calculation keeps the mark.
TEST_F(ClosingTest, OnlyAChangeOfTheModelMarksIt)
{
    const auto unmarked = [this] { return !model->isChanged() && !model->isWindowModified(); };
    for (const Secondary s : {Secondary::Plot, Secondary::Section, Secondary::Data}) {
        SCOPED_TRACE(nameOf(s));
        ASSERT_FALSE(open(s).isNull());
        EXPECT_TRUE(unmarked());
    }
    model->bringToFront();
    model->CalcButton_Action();
    EXPECT_TRUE(unmarked()) << "the same model calculated again";

    // A model file read through File > Open File, its times computed and shown in every window.
    const QString path = dir.filePath("three layers.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,5,600,1\nLayer,2,12,1500,0\n"
               "Layer,3,9e+10,4000,0\n");
    file.close();
    script.clear();
    script.answerFile(path);
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    ASSERT_EQ(model->model.layerCount(), 3);
    EXPECT_EQ(model->title(), QStringLiteral("three layers.txt"));
    EXPECT_TRUE(unmarked());
    EXPECT_EQ(script.asked().size(), 1u) << "no save question before the file";

    // An edit marks the model; Update Times and Plots keeps the mark.
    editModel();
    EXPECT_TRUE(model->isWindowModified());
    model->CalcButton_Action();
    EXPECT_TRUE(model->isChanged());
    EXPECT_TRUE(model->isWindowModified());
}

// Start, Window > Plot, Quit: nothing to save, no question, one quit.
TEST_F(ClosingTest, QuitAfterOpeningThePlotAsksNothing)
{
    ASSERT_FALSE(open(Secondary::Plot).isNull());
    EXPECT_FALSE(model->isWindowModified());
    app->handleMenuItem(QStringLiteral("FileQuit"));
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(quits, 1);
}
