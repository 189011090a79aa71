// Menu commands driven through the real menu bars and keys of the program's windows: a value still
// being typed is entered before the command (and a refused one is reported before any menu opens),
// a window's menu acts on that window with its labels and enabling, and the Window menu brings a
// minimised window back.
#include "activemodelwindowtest.h"

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefswindow.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/helpconfig.h"
#include "app/shell/menu.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/model/layeredits.h"
#include "framework/clipboard.h"
#include "framework/inputorder.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"
#include "support/clipboardtext.h"
#include "support/inputbatch.h"
#include "support/inputqueue.h"

#include "support/menuclicks.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvel {
namespace {

using test::barOf;
using test::choose;
using test::openMenu;

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

class WindowCommands : public test::ActiveModelWindowTest {
  protected:
    QTemporaryDir dir;
};

// Layers shown by their depths at the shots, two of them at 10 and 20 m; a depth of 5 typed for the
// second one (above the first) and left pending while Alt+W opens the Window menu.
TEST_F(WindowCommands, ARefusedEditIsReportedBeforeTheMenuOpensAndTheMenuStillWorks)
{
    Utilities::UseLayerDips = 2;
    model->ToggleDipDisplay();
    model->AddLayerButton()->click();
    model->AddLayerButton()->click();
    ASSERT_EQ(layers().rowCount(), 3);
    const QString depthBefore = layers().cell(1, 1);
    const ModelDocument before = model->model;
    script.clear();
    script.answerOk();

    layers().editCell(1, 1);
    QLineEdit* editor = layers().activeEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("5"));
    ASSERT_EQ(editor->text(), "5");
    QTest::keyClick(editor, Qt::Key_W, Qt::AltModifier);
    QCoreApplication::processEvents();

    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text,
              "Interface is shallower than layer above. Decrease depth of layer above first.");
    EXPECT_FALSE(script.asked()[0].insidePopup) << "the message runs before the menu opens, not inside it";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a refused edit keeps the menu shut";
    EXPECT_FALSE(layers().isEditing());
    EXPECT_EQ(layers().cell(1, 1), depthBefore);
    EXPECT_EQ(model->model.layers[2].thickness, before.layers[2].thickness);

    // Nothing pending any more: Alt+W opens the Window menu, whose commands act on the model window.
    QTest::keyClick(model->ListBox1(), Qt::Key_W, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, Menu::instance().item("WindowMenu")->menu());
    choose(menu, QStringLiteral("WindowPlot"));
    EXPECT_NE(model->myPlotWindow, nullptr);
    EXPECT_EQ(script.asked().size(), 1u);
}

// A press on the data window's menu bar while a refused time is still being typed: the message shows
// once the press is over, from the event loop (not inside the press's own handling, which the box's
// loop would run under), before the release that came after the press; the menu stays shut and no
// button is left held. An accepted time typed before Alt+W is entered and the Window menu opens after it.
TEST_F(WindowCommands, APressOnTheMenuBarEntersTheTypedTimeFirstAndOpensTheMenuOnlyIfAccepted)
{
    model->OpenDataWindow();
    QPointer<DataWindow> data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    activate(data);
    fw::ListBox& times = *data->DataListBox();
    const QString before = times.cell(0, 1);
    script.clear();
    script.answerOk();

    times.editCell(0, 1);
    ASSERT_NE(times.activeEditor(), nullptr);
    times.activeEditor()->selectAll();
    QTest::keyClicks(times.activeEditor(), QStringLiteral("-"));
    QMenuBar* bar = barOf(data);
    ASSERT_NE(bar, nullptr);
    const QPoint title = bar->actionGeometry(data->menuItem(QStringLiteral("WindowMenu"))->action()).center();
    // The press and its release in one batch, as the window system gives them: the release comes after
    // the message.
    test::InputBatch batch;
    batch.click(bar, title);
    test::InputBatch::run();

    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, "\"-\" is not a number and was not entered.");
    EXPECT_FALSE(script.asked()[0].insidePopup);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a refused time keeps the menu shut";
    EXPECT_FALSE(times.isEditing());
    EXPECT_EQ(times.cell(0, 1), before);
    EXPECT_FALSE(fw::mouseButtonHeld()) << "the button released during the message is up";

    times.editCell(0, 1);
    ASSERT_NE(times.activeEditor(), nullptr);
    times.activeEditor()->selectAll();
    QTest::keyClicks(times.activeEditor(), QStringLiteral("12.5"));
    QTest::keyClick(times.activeEditor(), Qt::Key_W, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(script.asked().size(), 1u);
    EXPECT_FALSE(times.isEditing());
    EXPECT_EQ(times.cell(0, 1).toDouble(), 12.5);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the accepted time lets Alt+W open its menu";
    EXPECT_EQ(menu, data->menuItem(QStringLiteral("WindowMenu"))->menu());
    menu->close();
}

// A refused depth left by Tab: the message shows from the event loop, not inside the key's handling
// (the editor the key went to would be deleted in the box's loop), and the cell Tab goes to is edited
// after it, its text selected; what is typed next goes there.
TEST_F(WindowCommands, ARefusedDepthLeftByTabIsReportedBeforeTheNextCellIsEdited)
{
    Utilities::UseLayerDips = 2;
    model->ToggleDipDisplay();
    model->AddLayerButton()->click();
    model->AddLayerButton()->click();
    const QString depthBefore = layers().cell(1, 1);
    const TableCell next = nextLayerCell(layers().rowCount(), {1, 1}, false);
    script.clear();
    script.answerOk();

    layers().editCell(1, 1);
    QLineEdit* editor = layers().activeEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("5"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();

    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text,
              "Interface is shallower than layer above. Decrease depth of layer above first.");
    EXPECT_EQ(layers().cell(1, 1), depthBefore);
    ASSERT_NE(layers().activeEditor(), nullptr) << "Tab still reaches its cell";
    EXPECT_EQ(layers().editingRow(), next.row);
    EXPECT_EQ(layers().editingColumn(), next.column);
    EXPECT_EQ(layers().activeEditor()->selectedText(), layers().activeEditor()->text());
}

// A refused depth left by a click elsewhere: the focus change ends first, then the message shows
// (a message box inside the focus change would leave the clicked button half pressed).
TEST_F(WindowCommands, ARefusedCellLeftByAFocusChangeIsReportedAfterTheChange)
{
    Utilities::UseLayerDips = 2;
    model->ToggleDipDisplay();
    model->AddLayerButton()->click();
    model->AddLayerButton()->click();
    const QString depthBefore = layers().cell(1, 1);
    script.clear();

    layers().editCell(1, 1);
    ASSERT_NE(layers().activeEditor(), nullptr);
    layers().activeEditor()->setFocus();
    layers().activeEditor()->selectAll();
    QTest::keyClicks(layers().activeEditor(), QStringLiteral("5"));
    model->EditShotOffset()->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(layers().isEditing());
    EXPECT_TRUE(script.asked().empty()) << "no message inside the focus change";

    script.answerOk();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text,
              "Interface is shallower than layer above. Decrease depth of layer above first.");
    EXPECT_EQ(layers().cell(1, 1), depthBefore);

    // An accepted value left the same way is in the model before any command reads it.
    layers().editCell(1, 2);
    ASSERT_NE(layers().activeEditor(), nullptr);
    layers().activeEditor()->setFocus();
    layers().activeEditor()->selectAll();
    QTest::keyClicks(layers().activeEditor(), QStringLiteral("2500"));
    model->EditShotOffset()->setFocus(Qt::MouseFocusReason);
    script.clear();
    script.answerCancel();
    app->handleMenuItem(QStringLiteral("FileSaveModel"));
    EXPECT_EQ(model->model.layers[2].velocity, 2500);
}

// A value typed into a field or cell and not left yet is part of what a command reads, whether the
// command comes by its shortcut or from its menu.
TEST_F(WindowCommands, EveryCommandEntersTheValueStillBeingTyped)
{
    model->OpenDataWindow();
    QPointer<DataWindow> data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    activate(model);

    // The number of geophones, typed and still in its field: Ctrl+S saves 30 geophones.
    QLineEdit* count = model->EditNumGeophones();
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, QStringLiteral("30"));
    const QString countFile = dir.filePath(QStringLiteral("count.txt"));
    script.answerFile(countFile);
    QTest::keyClick(count, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(model->model.numGeophone, 30);
    EXPECT_EQ(data->DataListBox()->rowCount(), 30) << "the data window follows the count";
    EXPECT_FALSE(model->isChanged());
    EXPECT_TRUE(readText(countFile).contains(QStringLiteral("30"))) << readText(countFile).toStdString();

    // A velocity still in its layer cell: File > Save Model from the menu saves it.
    layers().editCell(0, 2);
    ASSERT_NE(layers().activeEditor(), nullptr);
    layers().activeEditor()->selectAll();
    QTest::keyClicks(layers().activeEditor(), QStringLiteral("1234"));
    const QString layerFile = dir.filePath(QStringLiteral("layer.txt"));
    script.answerFile(layerFile);
    choose(openMenu(model, QStringLiteral("FileMenu")), QStringLiteral("FileSaveModel"));
    EXPECT_EQ(model->model.layers[1].velocity, 1234);
    EXPECT_FALSE(layers().isEditing());
    EXPECT_TRUE(readText(layerFile).contains(QStringLiteral("1234")));

    // A time still in its data cell: the data window's Ctrl+S writes it.
    activate(data);
    data->DataListBox()->editCell(2, 1);
    ASSERT_NE(data->DataListBox()->activeEditor(), nullptr);
    QTest::keyClicks(data->DataListBox()->activeEditor(), QStringLiteral("12.5"));
    const QString dataFile = dir.filePath(QStringLiteral("data.txt"));
    script.answerFile(dataFile);
    QTest::keyClick(data->DataListBox()->activeEditor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(data->DataListBox()->cell(2, 1), "12.5");
    EXPECT_FALSE(data->changed);
    EXPECT_TRUE(readText(dataFile).contains(QStringLiteral("12.5")));

    // A time typed and not left, then the data window's close box: the save question comes.
    data->DataListBox()->editCell(3, 1);
    ASSERT_NE(data->DataListBox()->activeEditor(), nullptr);
    QTest::keyClicks(data->DataListBox()->activeEditor(), QStringLiteral("7"));
    script.clear();
    script.answerButton(QStringLiteral("Cancel"));
    EXPECT_FALSE(data->close());
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, "Do you want to save changes to the data before closing?");
    EXPECT_EQ(data->DataListBox()->cell(3, 1), "7");
    EXPECT_TRUE(data->isVisible());

    // A shot offset typed and not left, then OK in the preferences: entered before the settings
    // rewrite the fields.
    activate(model);
    model->EditShotOffset()->setFocus();
    model->EditShotOffset()->selectAll();
    QTest::keyClicks(model->EditShotOffset(), QStringLiteral("25"));
    PrefsWindow::instance()->OKButton_Action();
    EXPECT_EQ(model->model.shotOffset, 25);

    // A count typed and not left, then Quit: the unsaved change is asked about, not dropped.
    activate(model);
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, QStringLiteral("12"));
    script.clear();
    script.answerButton(QStringLiteral("Yes")); // the typed time of row 4 stays: fewer rows are fine
    script.answerButton(QStringLiteral("Cancel Quit"));
    QTest::keyClick(count, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_FALSE(script.asked().empty());
    EXPECT_EQ(script.asked().back().text, "Do you want to save changes to the model before closing?");
    EXPECT_EQ(model->model.numGeophone, 12);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(script.unanswered().empty());
}

// Each window's menus, as the user meets them with that window in front: the texts of its own
// entries, which entries work and which stay grey, and that Save and Copy act on that window.
TEST_F(WindowCommands, EachWindowsMenusShowItsTextsEnablingAndCommands)
{
    PlotWindow* plot = model->OpenPlotWindow();
    ASSERT_NE(plot, nullptr);
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    SectionWindow* section = model->OpenSectionWindow();
    ASSERT_NE(section, nullptr);
    model->setChanged(true);
    data->changed = true;

    struct Case {
        fw::Window* window;
        bool opens;           // Open File works here
        const char* save;     // the Save entry's text
        const char* saveName; // the file name Save suggests
        const char* copy;     // the text of the entry that copies a window's values, if the bar has one
        bool copies;          // that entry works here, putting this on the clipboard:
        QString copied;
    } cases[] = {
        {model, true, "&Save Model...", "myQuorvelModel.txt", "Copy &Model", true, model->modelText()},
        {data, true, "&Save Data...", "myQuorvelData.txt", "Copy &Data", true, data->dataText()},
        {plot, true, "&Save Plot As...", "", nullptr, false, {}},
        {section, true, "&Save As...", "Cross section.png", "Copy &Model", false, {}},
    };
    data->DataListBox()->setCurrentIndex(data->DataListBox()->model()->index(0, 0));
    for (const Case& c : cases) {
        const std::string name = c.window->metaObject()->className();
        c.window->bringToFront();
        activate(c.window);
        app->updateMenus();
        ASSERT_EQ(app->commandWindow(), c.window) << name;
        const auto item = [&](const char* itemName) { return c.window->menuItem(QLatin1String(itemName)); };
        const auto enabled = [&](const char* itemName) {
            return item(itemName) && item(itemName)->enabled();
        };

        // The program's own commands work from every window; the editing commands it has none of
        // stay grey. Paste works in the data window, at its table's current cell.
        for (const char* on : {"FilePageSetup", "FilePrint", "FileQuit", "EditPreferences",
                               "AppleQuorvelModelII", "WindowModel", "HelpUpdatesweb"})
            EXPECT_TRUE(enabled(on)) << name << ": " << on;
        for (const char* off : {"EditUndo", "EditCut", "EditClear"})
            EXPECT_TRUE(item(off) && !enabled(off)) << name << ": " << off;
        EXPECT_TRUE(item("EditPaste")) << name;
        EXPECT_EQ(enabled("EditPaste"), c.window == data) << name;
        EXPECT_EQ(enabled("FileOpenModel"), c.opens) << name;

        ASSERT_NE(item("FileSaveModel"), nullptr);
        EXPECT_EQ(item("FileSaveModel")->text(), QLatin1String(c.save)) << name;
        EXPECT_TRUE(enabled("FileSaveModel")) << name;
        script.clear();
        script.answerCancel();
        app->handleMenuItem(QStringLiteral("FileSaveModel"));
        ASSERT_EQ(script.asked().size(), 1u) << name;
        EXPECT_EQ(script.asked()[0].text, QLatin1String(c.saveName)) << name;

        if (!c.copy) {
            EXPECT_EQ(item("EditCopyModel"), nullptr) << name;
            continue;
        }
        ASSERT_NE(item("EditCopyModel"), nullptr) << name;
        EXPECT_EQ(item("EditCopyModel")->text(), QLatin1String(c.copy)) << name;
        EXPECT_EQ(enabled("EditCopyModel"), c.copies) << name;
        if (c.copies) {
            fw::Clipboard::setText(QString());
            app->handleMenuItem(QStringLiteral("EditCopyModel"));
            EXPECT_EQ(test::clipboardText(), c.copied) << name;
        }
    }
    script.clear();
}

// Open File is in every window's File menu: chosen there, or by Ctrl+O in the window, it opens the file
// whichever window is in front (the plot's included).
TEST_F(WindowCommands, OpenFileFromEveryWindowsBarOpensTheFile)
{
    PlotWindow* plot = model->OpenPlotWindow();
    ASSERT_NE(plot, nullptr);
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    SectionWindow* section = model->OpenSectionWindow();
    ASSERT_NE(section, nullptr);

    int velocity = 1000;
    const auto modelFile = [&] {
        ++velocity;
        const QString path = dir.filePath(QStringLiteral("m%1.txt").arg(velocity));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,10,%1,0\n"
                                  "Layer,2,90000000000,3000,0\n")
                       .arg(velocity)
                       .toUtf8());
        return path;
    };
    for (fw::Window* w : std::vector<fw::Window*>{model, data, plot, section}) {
        const std::string name = w->metaObject()->className();
        // By the menu, opened from the window's own bar with the mouse.
        w->bringToFront();
        activate(w);
        model->setChanged(false); // no save question on the way
        script.clear();
        script.answerFile(modelFile());
        choose(openMenu(w, QStringLiteral("FileMenu")), QStringLiteral("FileOpenModel"));
        ASSERT_EQ(script.asked().size(), 1u) << name;
        EXPECT_EQ(script.asked()[0].kind, fw::ScriptedDialogs::Kind::OpenFile) << name;
        EXPECT_EQ(model->model.layers[1].velocity, velocity) << name;
        closeMenus();

        // By its key, typed in the window.
        activate(w);
        model->setChanged(false);
        script.clear();
        script.answerFile(modelFile());
        QWidget* keys = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(keys, Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(script.asked().size(), 1u) << name;
        EXPECT_EQ(model->model.layers[1].velocity, velocity) << name;
        EXPECT_TRUE(script.unanswered().empty()) << name;
    }
    script.clear();
}

// Commands reach their handlers by the item's name alone: every name the program and each of its
// windows registers must be an entry of the bar that window shows, or the command is silently lost.
TEST_F(WindowCommands, EveryRegisteredHandlerNamesAnEntryOfItsWindowsMenuBar)
{
    ASSERT_NE(model->OpenPlotWindow(), nullptr);
    model->OpenDataWindow();
    ASSERT_NE(model->OpenSectionWindow(), nullptr);
    ASSERT_EQ(app->windows().size(), 4u) << "model, plot, data and section windows";

    const auto expectEntries = [](const fw::MenuBar* bar, const std::vector<QString>& names,
                                  const QString& owner) {
        ASSERT_NE(bar, nullptr) << owner.toStdString();
        EXPECT_FALSE(names.empty()) << owner.toStdString();
        for (const QString& name : names) {
            const fw::MenuItem* item = bar->item(name);
            EXPECT_TRUE(item && !item->isTitle() && !item->isSeparator())
                << owner.toStdString() << ": " << name.toStdString();
        }
    };
    for (fw::Window* w : app->windows())
        expectEntries(w->menuBarModel(), w->menuHandlerNames(),
                      QString::fromLatin1(w->metaObject()->className()));
    expectEntries(app->menuBar(), app->menuHandlerNames(), QStringLiteral("the program"));
}

// The other way round: every entry a window's enabling leaves usable, with that window in front, has
// a handler in that window or in the program, or is the quit entry the framework answers itself;
// otherwise choosing it does nothing at all.
TEST_F(WindowCommands, EveryEntryAWindowEnablesHasAHandler)
{
    ASSERT_NE(model->OpenPlotWindow(), nullptr);
    model->OpenDataWindow();
    ASSERT_NE(model->myDataWindow, nullptr);
    ASSERT_NE(model->OpenSectionWindow(), nullptr);
    app->handleMenuItem(QStringLiteral("EditPreferences"));
    createHelpEngine(QStringLiteral(QUORVEL_RESOURCE_DIR)); // the source tree's Help for Help > Guide
    app->handleMenuItem(QStringLiteral("HelpGuide"));
    // Unsaved changes: the save and revert entries are enabled too.
    model->setChanged(true);
    model->myDataWindow->changed = true;

    std::set<std::string> seen;
    const std::vector<fw::Window*> windows = app->windows();
    for (fw::Window* w : windows) {
        const std::string owner = w->metaObject()->className();
        seen.insert(owner);
        w->bringToFront();
        activate(w);
        app->updateMenus();
        ASSERT_EQ(app->commandWindow(), w) << owner;
        const fw::MenuBar* bar = w->menuBarModel() ? w->menuBarModel() : app->menuBar();
        ASSERT_NE(bar, nullptr) << owner;
        int enabled = 0;
        for (const fw::MenuItem* item : bar->allItems()) {
            if (item->isTitle() || item->isSeparator() || !item->enabled())
                continue;
            ++enabled;
            const QString& name = item->name();
            EXPECT_TRUE(w->hasMenuHandler(name) || app->hasMenuHandler(name) ||
                        item->kind() == fw::MenuItem::Kind::Quit)
                << owner << " enables " << name.toStdString() << " without a handler";
        }
        EXPECT_GT(enabled, 0) << owner;
    }
    EXPECT_EQ(seen, (std::set<std::string>{"quorvel::ModelTable", "quorvel::PlotWindow",
                                           "quorvel::DataWindow", "quorvel::SectionWindow",
                                           "quorvel::PrefsWindow", "quorvel::fw::UniHelpViewer"}));
}

// Without a window manager a click on a window's menu does not make it the active window: the
// menu still shows that window's labels and enabling and runs that window's commands.
TEST_F(WindowCommands, AWindowsMenuActsOnThatWindowEvenWhileAnotherIsInFront)
{
    model->setChanged(true);
    SectionWindow* section = model->OpenSectionWindow();
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(app->frontWindow(), section);
    app->updateMenus();
    ASSERT_EQ(Menu::instance().item("FileSaveModel")->text(), "&Save As...") << "the section's label";

    QMenu* file = openMenu(model, QStringLiteral("FileMenu"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Menu::instance().item("FileSaveModel")->text(), "&Save Model...");
    EXPECT_TRUE(Menu::instance().item("FileSaveModel")->enabled());
    script.answerCancel();
    choose(file, QStringLiteral("FileSaveModel"));
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, "myQuorvelModel.txt") << "the model's save, not the section's export";

    // The data window in front: the model window's Window menu offers the plot, data and section.
    closeMenus();
    model->OpenDataWindow();
    ASSERT_EQ(app->frontWindow(), model->myDataWindow);
    app->updateMenus();
    QMenu* window = openMenu(model, QStringLiteral("WindowMenu"));
    ASSERT_NE(window, nullptr);
    for (const char* name : {"WindowPlot", "WindowData", "WindowSection"})
        EXPECT_TRUE(Menu::instance().item(QLatin1String(name))->enabled()) << name;
    choose(window, QStringLiteral("WindowPlot"));
    EXPECT_NE(model->myPlotWindow, nullptr);
}

// Leaving the plot greys its View menu; without a window manager a click on the plot's menu bar
// does not make it active again. Its View menu still opens from its own bar and acts on it.
TEST_F(WindowCommands, ThePlotsViewMenuOpensFromItsOwnBarWhileAnotherWindowIsActive)
{
    PlotWindow* plot = model->OpenPlotWindow();
    ASSERT_NE(plot, nullptr);
    activate(plot);
    model->OpenDataWindow();
    ASSERT_NE(model->myDataWindow, nullptr);
    activate(model->myDataWindow);
    app->updateMenus();
    ASSERT_FALSE(plot->ViewMenu()->enabled()) << "leaving the plot greys its View menu";

    QMenu* view = openMenu(plot, QStringLiteral("ViewMenu"));
    ASSERT_NE(view, nullptr) << "the View menu did not open";
    EXPECT_TRUE(plot->ViewHideModelLines()->visible());
    choose(view, QStringLiteral("ViewHideModelLines"));
    EXPECT_FALSE(plot->myPlotCanvas()->showLines);
    EXPECT_EQ(plot->ViewHideModelLines()->text(), "Show &Line Fits");
}

TEST_F(WindowCommands, TheWindowMenuRestoresAMinimisedWindowAndTheMenusFollowTheWindowInSight)
{
    PlotWindow* plot = model->OpenPlotWindow();
    ASSERT_NE(plot, nullptr);
    model->setChanged(true);
    plot->showMinimized();
    ASSERT_TRUE(plot->isMinimized());
    activate(model);

    // The minimised plot is out of sight: the model window's menus are the model window's.
    app->updateMenus();
    EXPECT_EQ(app->frontWindow(), model);
    for (const char* name : {"FileSaveModel", "FilePrint", "EditCopyModel", "Unitskilometers", "WindowPlot",
                             "WindowData", "WindowSection"})
        EXPECT_TRUE(Menu::instance().item(QLatin1String(name))->enabled()) << name;
    script.answerCancel();
    QTest::keyClick(model->EditNumGeophones(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(script.asked().size(), 1u) << "Ctrl+S saves the model";

    // Window > Plot brings the plot window back.
    choose(openMenu(model, QStringLiteral("WindowMenu")), QStringLiteral("WindowPlot"));
    EXPECT_FALSE(plot->isMinimized());
    EXPECT_TRUE(plot->isVisible());
    EXPECT_EQ(app->frontWindow(), plot);
    EXPECT_EQ(model->myPlotWindow, plot);
}

} // namespace
} // namespace quorvel
