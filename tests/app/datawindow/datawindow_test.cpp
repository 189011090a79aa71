// The observed data window driven as a user drives it: the table's layouts, typing and tabbing,
// sorting and renumbering, the misfit, time-unit changes, the data file, the menu commands with
// their questions, closing, copying and printing, and the model window's and preferences' calls
// into it. Headless, through the handlers, the menu routing and the scripted dialogs.
#include "datawindowtest.h"

#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefslocation.h"
#include "app/preferences/prefswindow.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/menu.h"
#include "app/shell/utilities.h"
#include "core/data/observationtable.h"
#include "core/data/rmsmisfit.h"
#include "core/text/numbertext.h"
#include "framework/clipboard.h"
#include "framework/dialogs.h"
#include "framework/graphics.h"
#include "framework/inputorder.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"
#include "framework/systemclipboard.h"
#include "framework/window.h"
#include "support/clipboardtext.h"
#include "support/dialogshown.h"
#include "support/fulldisk.h"
#include "support/handclock.h"
#include "support/inputqueue.h"
#include "support/screenshot.h"
#include "support/textrecorder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel {
namespace {

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

class DataWin : public test::DataWindowTest {
  protected:
    // Qt's own open dialog for the next command: once it shows, `answer` runs on it (the script answers
    // every question after it) and `seen` is set.
    void answerQtsOpenDialog(bool& seen, std::function<void(QFileDialog&)> answer)
    {
        seen = false;
        fw::setDialogs(&fw::platformDialogs());
        test::whenADialogShows([this, &seen, answer = std::move(answer)] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            fw::setDialogs(&script);
            answer(*dialog);
        });
    }

    QStringList headings()
    {
        QStringList h;
        for (int c = 0; c < table().columnCount(); ++c)
            h << table().heading(c);
        return h;
    }

    // A spread of n geophones with known model times: forward i, reverse 10 * i milliseconds.
    void setSpread(int n)
    {
        model->EditNumGeophones()->setText(QString::number(n));
        model->EditNumGeophones_LostFocus();
        for (int i = 1; i <= n; ++i) {
            model->model.phones[i].forwardTime = 0.001 * i;
            model->model.phones[i].reverseTime = 0.01 * i;
        }
        takeModelTimesAsCalculated();
    }

    void setErrorColumns(bool on)
    {
        Utilities::useErrorBars = on;
        data->changeErrorsView();
    }
};

// ---- the window and its table layouts ----

TEST_F(DataWin, ANewWindowShowsOneNumberedEmptyRowPerGeophone)
{
    EXPECT_EQ(data->title(), "Data");
    EXPECT_EQ(headings(), (QStringList{"Geophone #", "Forward time (ms)", "Reverse time (ms)"}));
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(column(1), QStringList(10, QString()));
    EXPECT_EQ(data->revTimeColumn, 2);
    EXPECT_EQ(label(), "RMS Misfit:");
    EXPECT_FALSE(table().isCellEditable(0, 0));
    EXPECT_TRUE(table().isCellEditable(0, 1));
    EXPECT_TRUE(table().isCellEditable(0, 2));
    test::grabToPng(data, QStringLiteral("datawindow-empty"));

    // Window > Data again brings the same window forward.
    model->bringToFront();
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("WindowData")));
    EXPECT_EQ(model->myDataWindow, data);
    EXPECT_EQ(app->frontWindow(), data);
}

TEST_F(DataWin, RowsAreNumberedFromTheFirstGeophoneAndFollowTheCount)
{
    data->changed = false;
    data->closeWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Utilities::FirstGeophone = 100;
    model->OpenDataWindow();
    data = model->myDataWindow;
    EXPECT_EQ(cell(0, 0), "101");
    EXPECT_EQ(cell(9, 0), "110");

    setSpread(12);
    EXPECT_EQ(table().rowCount(), 12);
    EXPECT_EQ(cell(11, 0), "112");
    enter(2, 1, "7.5");
    script.answerButton("Yes"); // proceed without saving
    setSpread(3);
    EXPECT_TRUE(script.asked().back().text.startsWith("Changing number of geophones"));
    ASSERT_EQ(table().rowCount(), 3);
    EXPECT_EQ(cell(2, 1), "7.5") << "rows that stay keep their cells";
}

TEST_F(DataWin, ErrorColumnsMoveTheReverseTimesAndBack)
{
    enter(0, 1, "12");
    enter(0, 2, "30");
    data->changed = false;
    setErrorColumns(true);
    EXPECT_EQ(headings(), (QStringList{"Geophone #", "Forward time (ms)", "Forward error (ms)",
                                       "Reverse time (ms)", "Reverse error (ms)"}));
    EXPECT_EQ(data->revTimeColumn, 3);
    EXPECT_EQ((QStringList{cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
              (QStringList{"12", "", "30", ""}));
    for (int c = 1; c <= 4; ++c)
        EXPECT_TRUE(table().isCellEditable(1, c)) << c;
    EXPECT_EQ(data->columnWidths(), "1*,1*,1*,1*,1*");
    // At the design width the five equal columns show their whole headings, on two lines.
    QApplication::processEvents();
    const QFontMetrics metrics(table().horizontalHeader()->font());
    for (int c = 0; c < 5; ++c) {
        EXPECT_LE(std::abs(table().columnWidth(c) - table().columnWidth(0)), 1) << c;
        const QRect text = metrics.boundingRect(QRect(0, 0, table().columnWidth(c) - 8, 1000),
                                                Qt::TextWordWrap, table().heading(c));
        EXPECT_LE(text.width(), table().columnWidth(c) - 8) << c;
        EXPECT_LE(text.height(), table().horizontalHeader()->height()) << c;
    }

    // start on a matching table changes nothing.
    data->start(model);
    EXPECT_EQ(cell(0, 3), "30");
    enter(0, 2, "0.5");
    data->changed = false;
    test::grabToPng(data, QStringLiteral("datawindow-errors"));

    setErrorColumns(false);
    EXPECT_EQ(headings(), (QStringList{"Geophone #", "Forward time (ms)", "Reverse time (ms)"}));
    EXPECT_EQ((QStringList{cell(0, 1), cell(0, 2)}), (QStringList{"12", "30"}));
    EXPECT_EQ(data->revTimeColumn, 2);
    EXPECT_FALSE(data->changed) << "hiding the errors is no unsaved change";
    setErrorColumns(true);
    EXPECT_EQ((QStringList{cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
              (QStringList{"12", "0.5", "30", ""}))
        << "the hidden errors come back";
    EXPECT_FALSE(data->changed);
}

TEST_F(DataWin, ResizingKeepsAStripBelowTheTable)
{
    QWidget* content = data->centralWidget();
    for (int h : {300, 600}) {
        data->resize(400, h + (data->height() - content->height()));
        QApplication::processEvents();
        EXPECT_EQ(table().height(), content->height() - 40) << h;
        EXPECT_EQ(table().width(), content->width() + 2);
    }
}

// ---- editing ----

TEST_F(DataWin, TheCellFilterTakesOnlyTheCharactersOfANumber)
{
    table().editCell(0, 1);
    QLineEdit* editor = table().activeEditor();
    ASSERT_NE(editor, nullptr);
    struct Key {
        int key;
        QString text;
    };
    const Key keys[] = {{Qt::Key_1, "1"},     {Qt::Key_X, "x"}, {Qt::Key_Period, "."},
                        {Qt::Key_Space, " "}, {Qt::Key_2, "2"}, {Qt::Key_Plus, "+"},
                        {Qt::Key_Comma, ","}, {Qt::Key_5, "5"}, {Qt::Key_A, "A"}};
    for (const Key& k : keys)
        sendKey(editor, k.key, Qt::NoModifier, k.text);
    EXPECT_EQ(editor->text(), "1.25");
    EXPECT_EQ(script.beeps(), 5) << "every dropped character is heard";
    // Backspace edits the text as ever; the minus sign is a character of a number.
    sendKey(editor, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    editor->setCursorPosition(0);
    sendKey(editor, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    EXPECT_EQ(editor->text(), "-1.2");
    sendKey(editor, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents(); // the editor closes from the event loop
    EXPECT_FALSE(table().isEditing());
    EXPECT_EQ(cell(0, 1), "-1.2");
    EXPECT_EQ(script.beeps(), 5);

    // Characters a number cannot take where they land are refused too, with a beep each time:
    // "12,5" is heard as it becomes 125, and a second point, a minus inside the number, a sign
    // before it or a second exponent never gets in, so the cell never shows a text that reads as
    // another number. An exponent is part of a number.
    struct Typed {
        const char* keys;
        const char* text;
        int beeps;
    };
    const Typed typed[] = {{"12,5", "125", 1},   {"1e1", "1e1", 0},     {"1.2.5", "1.25", 1},
                           {"4-2", "42", 1},     {"-0.5", "-0.5", 0},   {".75", ".75", 0},
                           {"2E+1", "2E+1", 0},  {"1e-05", "1e-05", 0}, {"+1", "1", 1},
                           {"1e2e3", "1e23", 1}, {"1e2-", "1e2", 1}};
    for (const Typed& t : typed) {
        table().editCell(1, 1);
        ASSERT_NE(table().activeEditor(), nullptr);
        table().activeEditor()->clear();
        script.clear();
        QTest::keyClicks(table().activeEditor(), QString::fromLatin1(t.keys));
        EXPECT_EQ(table().activeEditor()->text(), t.text) << t.keys;
        EXPECT_EQ(script.beeps(), t.beeps) << t.keys;
        table().commitEdit();
    }
}

TEST_F(DataWin, TheEditingChordsWorkInATimeCell)
{
    table().editCell(0, 1);
    QLineEdit* editor = table().activeEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("12.5"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedText(), "12.5");
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(test::clipboardText(), "12.5");
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents(); // the paste runs once the key is over
    EXPECT_EQ(editor->text(), "12.5");
    EXPECT_EQ(script.beeps(), 0);
    table().commitEdit();
}

// Every way of pasting reaches the table's own paste handling; what a paste does with its block is
// checked in enteringpicks_test.cpp.
TEST_F(DataWin, EveryPasteCommandGoesThroughTheTablesPaste)
{
    const auto pasteInto = [&](int row, const QString& clip, Qt::KeyboardModifiers mods, int key) {
        fw::Clipboard::setText(clip);
        table().editCell(row, 1);
        EXPECT_NE(table().activeEditor(), nullptr);
        if (table().activeEditor())
            QTest::keyClick(table().activeEditor(), static_cast<Qt::Key>(key), mods);
        QCoreApplication::processEvents(); // the paste runs once the key is over
    };

    // A column of six picks copied from elsewhere: one number per cell, from this one down.
    pasteInto(2, QStringLiteral("8.4\n24.9\n39.0\n45.5\n50.8\n56.1\n"), Qt::ControlModifier, Qt::Key_V);
    EXPECT_FALSE(table().isEditing());
    EXPECT_EQ(column(1), (QStringList{"", "", "8.4", "24.9", "39.0", "45.5", "50.8", "56.1", "", ""}));
    EXPECT_EQ(script.beeps(), 0);
    EXPECT_TRUE(data->changed);
    EXPECT_TRUE(data->isWindowModified());
    EXPECT_TRUE(label().startsWith("RMS Misfit = ")) << label().toStdString();

    // One number with the line end a copied cell brings: Shift+Insert puts the number in.
    pasteInto(0, QStringLiteral("7.5\n"), Qt::ShiftModifier, Qt::Key_Insert);
    ASSERT_NE(table().activeEditor(), nullptr);
    EXPECT_EQ(table().activeEditor()->text(), "7.5");
    table().commitEdit();
    EXPECT_EQ(cell(0, 1), "7.5");

    // The cell editor's own context menu pastes by the same rule: a row of two cells goes side by
    // side, forward and reverse time of the same geophone. In an active window, whose own Ctrl+V the
    // menu then does not show beside its Paste.
    data->show();
    data->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(data));
    fw::Clipboard::setText(QStringLiteral("1\t2"));
    table().editCell(8, 1);
    QLineEdit* editor = table().activeEditor();
    ASSERT_NE(editor, nullptr);
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), editor->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(editor, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
            paste = action;
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->text().contains(QLatin1Char('\t')))
        << "the window's own Ctrl+V takes the keys off the menu entry: " << paste->text().toStdString();
    paste->trigger();
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ((QStringList{cell(8, 1), cell(8, 2), cell(9, 1)}), (QStringList{"1", "2", ""}));
    EXPECT_FALSE(table().isEditing());
    EXPECT_EQ(script.beeps(), 0);
}

// A clipboard whose owner has stopped answering, as the program's bounded read of the system's clipboard
// finds it: every question comes back with nothing once the bound is over (clipboard_test meets Qt's own read
// of such an owner, app_onx_tests the X clipboard's).
class SilentClipboardOwner : public fw::SystemClipboard {
  public:
    SilentClipboardOwner() { fw::setSystemClipboard(this); }
    ~SilentClipboardOwner() override { fw::setSystemClipboard(nullptr); }

    fw::ClipboardReading readText(QClipboard::Mode, int) override
    {
        ++questions;
        return {fw::ClipboardReading::Outcome::OwnerSilent, {}};
    }
    fw::ClipboardReading::Outcome offersText(QClipboard::Mode, int) override
    {
        ++questions;
        return fw::ClipboardReading::Outcome::OwnerSilent;
    }

    int questions = 0;
};

// What Qt's clipboard holds meanwhile: asked past the bounded read, it would keep the program waiting on the
// owner as long as Qt's own read waits.
class CountedMimeData : public QMimeData {
  public:
    explicit CountedMimeData(std::shared_ptr<int> questions) : m_questions(std::move(questions)) {}
    QStringList formats() const override
    {
        ++*m_questions;
        return {QStringLiteral("text/plain")};
    }

  protected:
    QVariant retrieveData(const QString&, QMetaType) const override
    {
        ++*m_questions;
        return QStringLiteral("99");
    }

  private:
    std::shared_ptr<int> m_questions;
};

// Every way of pasting asks a silent owner once and says that nothing was pasted.
TEST_F(DataWin, PasteFromAClipboardOwnerThatDoesNotAnswerAsksOnceAndSaysSo)
{
    enter(3, 1, QStringLiteral("12"));
    const struct {
        const char* what;
        std::function<void()> paste;
    } ways[] = {
        {"Edit > Paste", [&] { app->handleMenuItem(QStringLiteral("EditPaste")); }},
        {"Ctrl+V on the table", [&] { QTest::keyClick(&table(), Qt::Key_V, Qt::ControlModifier); }},
        {"Ctrl+V in a cell being edited",
         [&] {
             table().editCell(2, 1);
             ASSERT_NE(table().activeEditor(), nullptr);
             QTest::keyClick(table().activeEditor(), Qt::Key_V, Qt::ControlModifier);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        SilentClipboardOwner owner;
        const auto pastQuestions = std::make_shared<int>(0);
        QGuiApplication::clipboard()->setMimeData(new CountedMimeData(pastQuestions));
        table().setCurrentIndex(table().model()->index(2, 1));
        script.clear();
        script.answerOk();
        way.paste();
        QCoreApplication::processEvents(); // a paste by key runs once the key is over
        EXPECT_EQ(owner.questions, 1);
        EXPECT_EQ(*pastQuestions, 0) << "Qt's clipboard was asked past the bounded read";
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].kind, fw::ScriptedDialogs::Kind::MessageBox);
        EXPECT_EQ(script.asked()[0].text, "The clipboard's owner did not answer; nothing was pasted.");
        if (table().isEditing())
            table().commitEdit();
        EXPECT_EQ(column(1), (QStringList{"", "", "", "12", "", "", "", "", "", ""}));
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(DataWin, TabWalksTheTimeColumnsInACycle)
{
    struct Walk {
        int rows;
        bool errors;
        bool backwards;
        std::vector<std::pair<int, int>> cells; // from the first, each Tab's destination
    };
    const Walk walks[] = {
        {3, false, false, {{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 1}}},
        {3, false, true, {{0, 1}, {2, 2}, {1, 2}, {0, 2}, {2, 1}, {1, 1}, {0, 1}}},
        {2, true, false, {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {0, 3}, {0, 4}, {1, 3}, {1, 4}, {0, 1}}},
        {2, true, true, {{0, 1}, {1, 4}, {1, 3}, {0, 4}, {0, 3}, {1, 2}, {1, 1}, {0, 2}, {0, 1}}},
        {1, false, false, {{0, 1}, {0, 2}, {0, 1}}},
        {1, true, false, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 1}}},
    };
    for (const Walk& w : walks) {
        setErrorColumns(w.errors);
        setSpread(w.rows);
        table().editCell(0, 1);
        for (std::size_t i = 1; i < w.cells.size(); ++i) {
            ASSERT_NE(table().activeEditor(), nullptr);
            if (w.backwards)
                sendKey(table().activeEditor(), Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
            else
                sendKey(table().activeEditor(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            EXPECT_EQ(std::make_pair(table().editingRow(), table().editingColumn()), w.cells[i])
                << w.rows << " rows, errors " << w.errors << ", backwards " << w.backwards << ", step " << i;
        }
        table().commitEdit();
    }

    // The text of the cell reached is selected, so typing replaces it.
    setErrorColumns(false);
    setSpread(3);
    enter(1, 1, "12.5");
    table().editCell(0, 1);
    sendKey(table().activeEditor(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(table().activeEditor()->selectedText(), "12.5");
    table().commitEdit();
}

TEST_F(DataWin, AnEditUpdatesTheMisfitAndMarksTheDataUnsaved)
{
    setSpread(3);
    enter(0, 1, "3"); // the model gives 1 ms
    EXPECT_EQ(label(), "RMS Misfit = 2 ms");
    EXPECT_TRUE(data->changed);
    EXPECT_TRUE(data->isWindowModified());
    test::grabToPng(data, QStringLiteral("datawindow-typed"));
}

TEST_F(DataWin, SortingIsNumericAndRenumberingRestoresGeophoneOrder)
{
    setSpread(3);
    enter(0, 1, "10");
    enter(1, 1, "9.5");
    enter(2, 1, "100");
    // Clicks on the headings: a second click on the same heading sorts the other way.
    QHeaderView* headings = table().horizontalHeader();
    const auto clickHeading = [&](int c) {
        QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
                          QPoint(headings->sectionViewportPosition(c) + 5, headings->height() / 2));
    };
    clickHeading(1);
    EXPECT_EQ(column(1), (QStringList{"9.5", "10", "100"}));
    EXPECT_EQ(column(0), (QStringList{"2", "1", "3"}));
    clickHeading(1);
    EXPECT_EQ(column(1), (QStringList{"100", "10", "9.5"}));
    EXPECT_EQ(column(0), (QStringList{"3", "1", "2"}));
    clickHeading(1);
    EXPECT_EQ(column(1), (QStringList{"9.5", "10", "100"}));
    clickHeading(0);
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"})) << "another heading starts ascending";
    clickHeading(1);
    EXPECT_EQ(column(1), (QStringList{"9.5", "10", "100"}));

    data->changed = false;
    const QString before = label();
    Utilities::FirstGeophone = 100;
    data->renumberGeophones();
    EXPECT_EQ(column(0), (QStringList{"101", "102", "103"}));
    EXPECT_EQ(column(1), (QStringList{"10", "9.5", "100"}));
    EXPECT_FALSE(data->changed);
    EXPECT_EQ(label(), before);
}

// ---- misfit and time units ----

TEST_F(DataWin, TheMisfitPoolsEveryObservationInTheDisplayUnit)
{
    setSpread(3);
    data->updateRMS();
    EXPECT_EQ(label(), "RMS Misfit = 0 ms") << "no observation";

    model->ChangeToSecond();
    model->model.phones[2].forwardTime = 1.0;
    model->model.phones[2].reverseTime = 0.75;
    takeModelTimesAsCalculated();
    table().setCell(1, 1, "1.5");
    table().setCell(1, 2, "0.25");
    data->updateRMS();
    EXPECT_EQ(label(), "RMS Misfit = 0.5 s");
    table().setCell(1, 2, "");
    data->updateRMS();
    EXPECT_EQ(label(), "RMS Misfit = 0.5 s") << "one observation";

    // A table the user sorted still pairs every time with its own geophone.
    table().setCell(0, 1, "0.001");
    table().sortByColumn(1);
    ASSERT_EQ(cell(0, 0), "3");
    data->updateRMS();
    // sqrt(0.125) s, read at a glance: seven significant digits.
    EXPECT_EQ(label(), "RMS Misfit = 0.3535534 s");
}

TEST_F(DataWin, ATimeUnitChangeRescalesTheTypedTimes)
{
    setSpread(2);
    enter(0, 1, "250");
    enter(1, 2, "12.5");
    model->ChangeToSecond();
    EXPECT_EQ(column(0), (QStringList{"1", "2"}));
    EXPECT_EQ(column(1), (QStringList{"0.25", ""}));
    EXPECT_EQ(column(2), (QStringList{"", "0.0125"}));
    EXPECT_TRUE(label().endsWith(" s"));
    test::grabToPng(data, QStringLiteral("datawindow-seconds"));

    model->ChangeToMillisecond();
    EXPECT_EQ(column(1), (QStringList{"250", ""}));
    EXPECT_EQ(column(2), (QStringList{"", "12.5"}));

    // A number still being typed when the unit changes is taken in the unit it was typed in.
    table().editCell(1, 1);
    ASSERT_NE(table().activeEditor(), nullptr);
    table().activeEditor()->setText("500");
    model->ChangeToSecond();
    EXPECT_EQ(cell(1, 1), "0.5");
    model->ChangeToMillisecond();
    table().setCell(1, 1, QString());

    // Errors follow only while they are shown.
    setErrorColumns(true);
    enter(0, 2, "-1");
    app->handleMenuItem(QStringLiteral("Unitssecondss"));
    EXPECT_EQ(cell(0, 2), "-0.001");
    EXPECT_EQ(cell(1, 3), "0.0125");
}

// ---- the data file ----

TEST_F(DataWin, SavingWritesTheSpreadAndOneTimeLinePerRowInMilliseconds)
{
    setSpread(3);
    model->EditShotOffset()->setText("10");
    model->EditShotOffset_LostFocus();
    model->EditGeophoneSpace()->setText("5");
    model->EditGeophoneSpace_LostFocus();
    const char* forward[] = {"12.5", "", "20"};
    const char* reverse[] = {"30", "28", ""};
    for (int r = 0; r < 3; ++r) {
        table().setCell(r, 1, forward[r]);
        table().setCell(r, 2, reverse[r]);
    }
    data->changed = true;
    const QString expected = "NumberGeophones,3\nShotOffset,10\nGeophoneSpacing,5\nFirstGeophone,0\n"
                             "Time,1,12.5,30\nTime,2, ,28\nTime,3,20, \n";
    script.answerFile(path("a.txt"));
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileSaveModel")));
    EXPECT_EQ(readText(path("a.txt")), expected);
    EXPECT_FALSE(data->changed);
    EXPECT_FALSE(data->isWindowModified());
    EXPECT_EQ(data->title(), "a.txt");
    EXPECT_EQ(script.asked().at(0).text, "myQuorvelData.txt");

    // In seconds, the file holds the same milliseconds.
    model->ChangeToSecond();
    ASSERT_TRUE(data->SaveData(path("b.txt")));
    EXPECT_EQ(readText(path("b.txt")), expected);

    // The table sorted on a time column is saved in its row order, with each row's own place.
    model->ChangeToMillisecond();
    Utilities::FirstGeophone = 100;
    data->renumberGeophones();
    table().sortByColumn(2);
    setErrorColumns(true);
    table().setCell(0, 2, "0.5");
    ASSERT_TRUE(data->SaveData(path("c.txt")));
    EXPECT_EQ(readText(path("c.txt")),
              "NumberGeophones,3\nShotOffset,10\nGeophoneSpacing,5\nFirstGeophone,100\n"
              "Time,3,20,0.5, , \nTime,2, , ,28, \nTime,1,12.5, ,30, \n");

    // Cancelling the dialog writes nothing.
    data->changed = true;
    script.answerCancel();
    EXPECT_FALSE(data->_FileSaveModel_Action());
    EXPECT_TRUE(data->changed);
}

TEST_F(DataWin, TheHelpsDataFileExampleIsWhatTheWindowReadsAndWrites)
{
    const QString page = readText(QStringLiteral(QUORVEL_RESOURCE_DIR "/Help/009-Data/001-DataWindow.htm"));
    const qsizetype start = page.indexOf(QStringLiteral("<pre>NumberGeophones"));
    ASSERT_GE(start, 0) << "the page shows a data file";
    const qsizetype end = page.indexOf(QStringLiteral("</pre>"), start);
    const QString example = page.mid(start + 5, end - start - 5) + QLatin1Char('\n');
    EXPECT_TRUE(example.contains(QStringLiteral("\nFirstGeophone,4\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("holds the number of the first geophone minus 1")));
    EXPECT_TRUE(page.contains(QStringLiteral("numbered 5 to 8")));

    // Read into a window of the same spread, the geophones are numbered as the page says.
    setSpread(4);
    model->EditShotOffset()->setText("5");
    model->EditShotOffset_LostFocus();
    model->EditGeophoneSpace()->setText("10");
    model->EditGeophoneSpace_LostFocus();
    writeText(path("help.txt"), example);
    data->OpenData(path("help.txt"));
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(Utilities::FirstGeophone, 4);
    EXPECT_EQ(column(0), (QStringList{"5", "6", "7", "8"}));
    EXPECT_EQ(column(1), (QStringList{"9.5", "13", "", "21"}));
    EXPECT_EQ(column(2), (QStringList{"41", "36.5", "31.5", "27"}));

    // Saved again, the file is the page's example to the character.
    ASSERT_TRUE(data->SaveData(path("again.txt")));
    EXPECT_EQ(readText(path("again.txt")), example);
}

// The Help quotes the misfit line as the window shows it: a new window with no number yet, and an empty
// table, once the misfit is worked out, with 0.
TEST_F(DataWin, TheHelpQuotesTheMisfitLineOfANewWindowAndOfAnEmptyTable)
{
    const QString page = readText(QStringLiteral(QUORVEL_RESOURCE_DIR "/Help/009-Data/001-DataWindow.htm"));
    ASSERT_EQ(label(), "RMS Misfit:");
    EXPECT_TRUE(page.contains("<i>" + label() + "</i>")) << "a new window";
    model->calculateTimes();
    ASSERT_EQ(label(), "RMS Misfit = 0 ms");
    EXPECT_TRUE(page.contains("<i>" + label() + "</i>")) << "no times in the table";
}

TEST_F(DataWin, AFailedSaveIsReportedAndKeepsTheDataUnsaved)
{
    data->changed = true;
    script.answerOk();
    EXPECT_FALSE(data->SaveData(path("missing-folder/a.txt")));
    EXPECT_TRUE(data->changed);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].kind, fw::ScriptedDialogs::Kind::MessageBox);
    EXPECT_EQ(data->title(), "Data");
}

TEST_F(DataWin, SaveDataOntoAFullDiskKeepsTheOldFileAndTheDataUnsaved)
{
    setSpread(10);
    for (int r = 0; r < 10; ++r)
        table().setCell(r, 1, QString::number(r + 1));
    data->changed = true;
    ASSERT_TRUE(data->SaveData(path("kept.txt")));
    const QString before = readText(path("kept.txt"));
    enter(0, 2, "31.5");
    ASSERT_TRUE(data->changed);
    ASSERT_TRUE(data->isWindowModified());

    script.clear();
    script.answerFile(path("kept.txt"));
    script.answerOk();
    {
        test::FullDisk full(40); // below the size of the file
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(app->handleMenuItem(QStringLiteral("FileSaveModel")));
    }
    EXPECT_EQ(readText(path("kept.txt")), before) << "the old file is whole";
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[1].kind, fw::ScriptedDialogs::Kind::MessageBox);
    EXPECT_TRUE(script.asked()[1].text.startsWith("The data could not be saved"))
        << script.asked()[1].text.toStdString();
    EXPECT_TRUE(data->changed);
    EXPECT_TRUE(data->isWindowModified());
    EXPECT_EQ(data->title(), "kept.txt");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.txt"}) << "no temporary left behind";
}

TEST_F(DataWin, ASavedFileReadsBackWithoutQuestions)
{
    setSpread(4);
    setErrorColumns(true);
    const QStringList times[] = {{"1", "12.5", "0.5", "30", ""},
                                 {"2", "", "", "28", "1"},
                                 {"3", "20", "0.25", "", ""},
                                 {"4", "0.001", "", "1e-05", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 1; c <= 4; ++c)
            table().setCell(r, c, times[r][c]);
    ASSERT_TRUE(data->SaveData(path("round.txt")));
    for (int r = 0; r < 4; ++r)
        for (int c = 1; c <= 4; ++c)
            table().setCell(r, c, "7");
    table().sortByColumn(1);
    data->changed = true;

    data->OpenData(path("round.txt"));
    EXPECT_TRUE(script.asked().empty());
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(cell(r, 0), times[r][0]);
        // Every cell shows the file: an empty cell comes back empty, whatever the table held before.
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(cell(r, c), times[r][c]) << r << "," << c;
    }
    EXPECT_FALSE(data->changed);
    EXPECT_EQ(data->title(), "round.txt");
    EXPECT_TRUE(label().startsWith("RMS Misfit = "));
}

TEST_F(DataWin, AFileWithErrorsTurnsTheErrorColumnsOn)
{
    setSpread(3);
    writeText(path("e.txt"), "NumberGeophones,3\nShotOffset,10\nGeophoneSpacing,10\n"
                             "Time,1,12.5,0.5,30,1\nTime,2,14,0.25,28,\nTime,3,x\n");
    script.answerOk();
    data->OpenData(path("e.txt"));
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, "Line 6: A time line was too short and was ignored");
    EXPECT_TRUE(Utilities::useErrorBars);
    EXPECT_EQ(data->revTimeColumn, 3);
    EXPECT_EQ((QStringList{cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
              (QStringList{"12.5", "0.5", "30", "1"}));
    EXPECT_EQ(cell(1, 4), "") << "an empty field is no observation";
    EXPECT_FALSE(data->changed);

    // Four-field lines while the errors are shown give no errors: the error cells are empty.
    writeText(path("f.txt"), "NumberGeophones,3\nShotOffset,10\nGeophoneSpacing,10\nTime,1,11,31\n");
    data->OpenData(path("f.txt"));
    EXPECT_EQ((QStringList{cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
              (QStringList{"11", "", "31", ""}));
    EXPECT_TRUE(Utilities::useErrorBars);
}

TEST_F(DataWin, TheFilesSpreadReachesTheModelOnlyWhenTheUserSaysYes)
{
    model->changeTokm();
    writeText(path("s.txt"), "NumberGeophones,4\nShotOffset,20\nGeophoneSpacing,10\nFirstGeophone,100\n"
                             "Time,1,1,2\nTime,2,3,4\nTime,3,5,6\nTime,4,7,8\n");
    // "No" to the count: the model and the first geophone stay; only the rows both allow are filled.
    script.answerButton("No");
    script.answerButton("Yes");
    data->OpenData(path("s.txt"));
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[0].text.left(55), "Currently have 10 geophones but file has 4.  Make model");
    EXPECT_TRUE(script.asked()[1].text.startsWith(
        "Currently have shots offset by 0.01 km but data file has 0.02 km."))
        << script.asked()[1].text.toStdString();
    EXPECT_EQ(model->model.numGeophone, 10);
    EXPECT_EQ(model->EditShotOffset()->text(), "0.02");
    EXPECT_EQ(model->model.shotOffset, 20);
    EXPECT_EQ(Utilities::FirstGeophone, 0);
    EXPECT_EQ(column(1).mid(0, 5), (QStringList{"1", "3", "5", "7", ""}));

    // "Yes": the model takes the file's count and the table its rows and numbers.
    script.clear();
    script.answerButton("Yes");
    data->OpenData(path("s.txt"));
    EXPECT_EQ(model->model.numGeophone, 4);
    EXPECT_EQ(column(0), (QStringList{"101", "102", "103", "104"}));
    EXPECT_EQ(column(2), (QStringList{"2", "4", "6", "8"}));
    EXPECT_TRUE(script.unanswered().empty());
    // A count below 1: reported, and refused by the model window when the user says "Yes".
    writeText(path("z.txt"), "NumberGeophones,0\nShotOffset,20\nGeophoneSpacing,10\nTime,1,99,99\n");
    script.clear();
    script.answerOk();
    script.answerButton("Yes");
    data->OpenData(path("z.txt"));
    EXPECT_EQ(script.asked().at(0).text, "Line 1: Illegal number of geophones");
    EXPECT_EQ(script.beeps(), 1);
    EXPECT_EQ(model->model.numGeophone, 4);
    EXPECT_EQ(cell(0, 1), "1") << "no row is filled";
}

TEST_F(DataWin, OpenFileChoosesTheReaderByTheFilesKind)
{
    const QString files = QStringLiteral(QUORVEL_TEST_DATA_DIR) + "/files/";
    struct Case {
        QString file;
        QString message;
    };
    for (const Case& c :
         {Case{"notes.txt", "File was missing needed parts for defining observed data\nThe file has "
                            "no \"NumberGeophones\" line of 1 or more, no \"ShotOffset\" line, "
                            "no \"GeophoneSpacing\" line other than 0 and no \"Time\" line "
                            "of 4 fields."},
          Case{"missing.txt", "Error reading this file.  Sorry."}}) {
        script.clear();
        script.answerFile(files + c.file);
        script.answerOk();
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
        EXPECT_TRUE(script.unanswered().empty()) << c.file.toStdString();
        ASSERT_EQ(script.asked().size(), 2u) << c.file.toStdString();
        EXPECT_EQ(script.asked()[1].text, c.message);
    }

    // From the model window, a data file opens the data window and reads into it.
    data->closeWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(model->myDataWindow.isNull());
    writeText(path("d.txt"), "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nTime,2,4.5,6\n");
    script.clear();
    script.answerFile(path("d.txt"));
    model->bringToFront();
    EXPECT_TRUE(model->_FileOpenModel_Action());
    ASSERT_FALSE(model->myDataWindow.isNull());
    data = model->myDataWindow;
    EXPECT_EQ(cell(1, 1), "4.5");
    EXPECT_EQ(script.asked().size(), 1u);
}

// A field of a data file that is no time is left out and named; the good times beside it and in the rest of
// the file are read. Through the data window's Open File.
TEST_F(DataWin, OpenFileKeepsEveryGoodTimeAndNamesEachFieldLeftOut)
{
    writeText(path("bad.txt"), "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nFirstGeophone,0\n"
                               "Time,1,4,40\nTime,2,-,11\nTime,3,1e-310,12\nTime,4,5,1e999\nTime,5,6,50\n");
    script.clear();
    script.answerFile(path("bad.txt"));
    for (int i = 0; i < 3; ++i)
        script.answerOk();
    data->bringToFront();
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    QStringList said;
    for (const auto& asked : script.asked())
        if (asked.kind == fw::ScriptedDialogs::Kind::MessageBox)
            said << asked.text;
    EXPECT_EQ(said,
              (QStringList{
                  "Line 6: the forward time of geophone 2 (\"-\") is not a number; it was left out.",
                  "Line 7: the forward time of geophone 3 (\"1e-310\") is out of range; it was left out.",
                  "Line 8: the reverse time of geophone 4 (\"1e999\") is out of range; it was left out.",
              }));
    EXPECT_EQ(data->title(), "bad.txt");
    EXPECT_EQ(column(1), (QStringList{"4", "", "", "5", "6", "", "", "", "", ""}));
    EXPECT_EQ(column(2), (QStringList{"40", "11", "12", "", "50", "", "", "", "", ""}));
    EXPECT_FALSE(data->changed);
}

// Qt's own widget dialogs (not the desktop's) until the end of the scope, and the scripted answers after it.
class QtsOwnDialogs {
  public:
    explicit QtsOwnDialogs(fw::ScriptedDialogs& script) : m_script(script)
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    }
    ~QtsOwnDialogs()
    {
        fw::setDialogs(&m_script);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    }
    QtsOwnDialogs(const QtsOwnDialogs&) = delete;
    QtsOwnDialogs& operator=(const QtsOwnDialogs&) = delete;

  private:
    fw::ScriptedDialogs& m_script;
};

// Through Qt's own open dialog: the dialog has left the screen and the window system's events that
// came with its closing (here a posted event) are handled before the file is read, while the
// handling of a left cell, put off to after the click, waits until the command is over; the file
// is read before the command returns. The next Open File shows the dialog as new, in the folder of
// the file read, with no name typed.
TEST_F(DataWin, OpenFileThroughQtsDialogLetsTheDialogGoBeforeTheRead)
{
    writeText(path("d.txt"), "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nTime,2,4.5,6\n");
    const QtsOwnDialogs qtsOwn(script);
    fw::setDialogs(&fw::platformDialogs());

    // What the table showed when each piece of work ran; "-" for work that has not run.
    QString atPostedEvent = QStringLiteral("-");
    QString atDeferredWork = QStringLiteral("-");
    QPointer<QFileDialog> dialogSeen;
    bool popupShown = false;
    QObject receiver;
    test::whenADialogShows([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialogSeen = dialog;
        // The name typed as a person types it: the dialog offers the names that fit in a list.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        dialog->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog);
        edit->setFocus();
        QTest::keyClicks(edit, path("d"));
        for (int k = 0; k < 100 && !QApplication::activePopupWidget(); ++k)
            QTest::qWait(10);
        popupShown = QApplication::activePopupWidget() != nullptr;
        QTest::keyClicks(edit, QStringLiteral(".txt"));
        QMetaObject::invokeMethod(
            &receiver, [&] { atPostedEvent = cell(1, 1); }, Qt::QueuedConnection);
        fw::runAfterClick(data, [&] { atDeferredWork = cell(1, 1); });
        // Return, where the window system sends it: to the list while it shows.
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : edit, Qt::Key_Return);
        // A dialog still open (a message of its own) is closed: the check below then fails.
        QTimer::singleShot(0, [dialog = QPointer<QFileDialog>(dialog)] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->reject();
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
    });
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    EXPECT_TRUE(dialogSeen.isNull() || !dialogSeen->isVisible());
    EXPECT_TRUE(popupShown);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(cell(1, 1), "4.5");
    EXPECT_EQ(atPostedEvent, "");
    EXPECT_EQ(atDeferredWork, "-");
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
    EXPECT_EQ(atDeferredWork, "4.5");

    // Cancelled, the dialog goes the same way and nothing is read.
    QString nameShown = QStringLiteral("-");
    QString folderShown;
    test::whenADialogShows([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialogSeen = dialog;
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameShown = edit->text();
        folderShown = dialog->directory().absolutePath();
        static_cast<QDialog*>(dialog)->reject();
    });
    writeText(path("d.txt"), "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nTime,2,9,6\n");
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    EXPECT_TRUE(dialogSeen.isNull() || !dialogSeen->isVisible());
    EXPECT_EQ(nameShown, "");
    EXPECT_EQ(folderShown, QDir(dir.path()).absolutePath());
    EXPECT_EQ(cell(1, 1), "4.5");
}

// What is typed in Qt's open dialog is the file opened, exactly, at every use of the dialog: a full path
// typed while a folder row of the list is still selected (the row a typed path passed through), and a
// name holding double quotes beside files named as the quoted part (in the folder shown, too). Each use lists
// the folder as it is now: a file grown since the last look shows its size now.
TEST_F(DataWin, TheOpenDialogOpensTheFileWhoseNameWasTyped)
{
    const auto dataFile = [](const char* time) {
        return QStringLiteral("NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nTime,2,%1,6\n")
            .arg(QLatin1String(time));
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    writeText(path("first.txt"), dataFile("1.5"));
    writeText(path("sub/second.txt"), dataFile("2.5"));
    writeText(path("quoted"), dataFile("3.5"));
    writeText(path("sub/quoted"), dataFile("3.5"));
    writeText(path("my \"quoted\" model.txt"), dataFile("4.5"));
    writeText(path("sub/notes.txt"), QString(87, QLatin1Char('n')));
    const QtsOwnDialogs qtsOwn(script);

    // Runs Open File from the data window; in the dialog `typed` is typed into the name field, as a person
    // types it, then `look` runs, then Return. A dialog that stays (nothing opened) is closed.
    const auto openTyped = [&](const QString& typed, const std::function<void(QFileDialog&)>& look) {
        bool seen = false;
        answerQtsOpenDialog(seen, [&](QFileDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            dialog.activateWindow();
            (void)QTest::qWaitForWindowActive(&dialog);
            edit->setFocus();
            QTest::keyClicks(edit, typed);
            if (look)
                look(dialog);
            // Runs once Return has been handled, or inside the dialog's own message.
            QTimer::singleShot(0, [shown = QPointer<QFileDialog>(&dialog)] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->reject();
                if (shown && shown->isVisible())
                    shown->reject();
            });
            QTest::keyClick(edit, Qt::Key_Return);
        });
        data->bringToFront();
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
        fw::setDialogs(&script);
        EXPECT_TRUE(seen);
    };
    const auto sizeListed = [](QFileDialog& dialog, const QString& file) -> qint64 {
        auto* files = dialog.findChild<QFileSystemModel*>();
        return files ? files->size(files->index(file)) : -1;
    };

    openTyped(path("first.txt"), {});
    EXPECT_EQ(cell(1, 1), "1.5");

    // The folder the path goes through is left selected in the list.
    qint64 notesSize = 0;
    openTyped(path("sub/second.txt"), [&](QFileDialog& dialog) {
        auto* files = dialog.findChild<QFileSystemModel*>();
        auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        ASSERT_NE(files, nullptr);
        ASSERT_NE(list, nullptr);
        list->selectionModel()->select(files->index(path("sub")),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        notesSize = sizeListed(dialog, path("sub/notes.txt"));
    });
    EXPECT_EQ(cell(1, 1), "2.5");
    EXPECT_EQ(notesSize, 87);

    writeText(path("sub/notes.txt"), QString(20000, QLatin1Char('n')));
    openTyped(path("my \"quoted\" model.txt"),
              [&](QFileDialog& dialog) { notesSize = sizeListed(dialog, path("sub/notes.txt")); });
    EXPECT_EQ(cell(1, 1), "4.5");
    EXPECT_EQ(notesSize, 20000);
    EXPECT_TRUE(script.asked().empty());
}

// Open File gives the event loop a turn once the file is read from the disk, another once its
// observations are read, before the table changes, another once the cells' texts are made, before the
// table takes them, another between the table filled from the file and the times computed from it,
// another once the times table is written, and another once the misfit is shown, before the plot; all
// of it has been done when the command returns.
TEST_F(DataWin, OpenFileAnswersTheWindowSystemAfterTheReadAndBeforeTheTimes)
{
    writeText(path("d.txt"), "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nTime,2,4.5,6\n");
    const QPointer<PlotWindow> plot = model->OpenPlotWindow();
    ASSERT_NE(plot, nullptr);
    data->bringToFront(); // the command is the data window's
    // The observed points the plot shows.
    const auto plotted = [&] {
        const auto& shown = plot->myPlotCanvas()->points->pt_vis;
        return QString::number(std::count_if(shown.begin(), shown.end(), [](auto v) { return v != 0; }));
    };
    const QString misfitBefore = label();
    const QString plottedBefore = plotted();
    const auto state = [&](const QString& cellText, const QString& points, const QString& misfit) {
        return cellText + QStringLiteral(" | ") + points + QStringLiteral(" | ") + misfit;
    };
    const QString before = state(cell(1, 1), plottedBefore, misfitBefore);
    QStringList
        atTurns; // the cell read, the points plotted and the misfit shown, as each turn begins and ends
    fw::setCommandTurnObserver([&] { atTurns << state(cell(1, 1), plotted(), label()); });
    struct Restore {
        ~Restore() { fw::setCommandTurnObserver({}); }
    } restore;
    script.answerFile(path("d.txt"));
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    const QString filled = state(QStringLiteral("4.5"), plottedBefore, misfitBefore);
    const QString misfit = state(QStringLiteral("4.5"), plottedBefore, label());
    EXPECT_NE(label(), misfitBefore);
    EXPECT_NE(plotted(), plottedBefore);
    EXPECT_EQ(atTurns, QStringList({before, before, before, before, before, before, filled, filled, filled,
                                    filled, misfit, misfit}));
    EXPECT_EQ(cell(1, 1), "4.5");
    EXPECT_FALSE(data->isWindowModified());
    // Nor does the first pass of the event loop after the command repaint a window: the window
    // system is answered first, and the windows repaint in the passes after it. (The plot, whose
    // timers of its own may fall due in that pass on a busy machine, has had its say.)
    plot->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->isWidgetType())
                ++paints;
            return false;
        }
    } count;
    qApp->installEventFilter(&count);
    QCoreApplication::processEvents();
    EXPECT_EQ(count.paints, 0);
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents();
    EXPECT_GT(count.paints, 0);
    qApp->removeEventFilter(&count);

    // Read without a command, the file is read in one go.
    atTurns.clear();
    data->OpenData(path("d.txt"));
    EXPECT_TRUE(atTurns.isEmpty());
}

// A file of both kinds, opened from the model window: the window system is answered after the model
// (whose times are a long stretch at full scale), after the observations are read, once the cells'
// texts are made, again between the table and the times, and once the times table is written.
TEST_F(DataWin, OpenFileOfBothKindsAnswersTheWindowSystemAfterTheModel)
{
    writeText(path("both.txt"),
              "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,9e+10,2345,0\n"
              "Time,2,4.5,6\n");
    QStringList atTurns; // the first layer's velocity and the cell read, as each turn begins and ends
    fw::setCommandTurnObserver([&] {
        atTurns << QString::number(model->model.layers[1].velocity) + QStringLiteral(" | ") + cell(1, 1);
    });
    struct Restore {
        ~Restore() { fw::setCommandTurnObserver({}); }
    } restore;
    const QString cellBefore = cell(1, 1);
    script.answerFile(path("both.txt"));
    EXPECT_TRUE(model->_FileOpenModel_Action());
    const QString modelRead = QStringLiteral("2345 | ") + cellBefore,
                  tableFilled = QStringLiteral("2345 | 4.5");
    EXPECT_EQ(atTurns, QStringList({modelRead, modelRead, modelRead, modelRead, modelRead, modelRead,
                                    tableFilled, tableFilled, tableFilled, tableFilled}));
    EXPECT_EQ(cell(1, 1), "4.5");
}

// A window asked to close while Open File gives the event loop its turns (by the window manager,
// which reaches the widget through its window, or by a close posted to the widget) stays open until
// the command is over: the file is read into the data window that ran the command, and the window
// closes afterwards as the user's own close does.
TEST_F(DataWin, AWindowAskedToCloseDuringOpenFileClosesAfterTheRead)
{
    writeText(path("d.txt"), "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nTime,2,4.5,6\n");
    const QtsOwnDialogs qtsOwn(script);

    struct Case {
        const char* name;
        bool modelWindow;   // else the data window
        bool throughWindow; // the window system's route: the close goes to the widget's window
    };
    for (const Case& c : {Case{"data window, from the window manager", false, true},
                          Case{"data window, posted", false, false},
                          Case{"model window, from the window manager", true, true}}) {
        SCOPED_TRACE(c.name);
        if (data.isNull()) {
            ASSERT_NO_FATAL_FAILURE(openDataWindow());
        }
        model->show();
        data->bringToFront();
        const QPointer<DataWindow> ran = data;
        const QPointer<QWidget> closing =
            c.modelWindow ? static_cast<QWidget*>(model) : static_cast<QWidget*>(data);
        ASSERT_NE(closing->windowHandle(), nullptr);
        QPointer<QObject> receiver =
            c.throughWindow ? static_cast<QObject*>(closing->windowHandle()) : static_cast<QObject*>(closing);
        script.clear();
        bool dialogSeen = false;
        answerQtsOpenDialog(dialogSeen, [&](QFileDialog& dialog) {
            dialog.selectFile(path("d.txt"));
            // Handled in the first turn after the dialog has gone.
            QCoreApplication::postEvent(receiver, new QCloseEvent);
            static_cast<QDialog&>(dialog).accept();
        });
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
        EXPECT_TRUE(dialogSeen);
        fw::setDialogs(&script);
        // The command was whole: the file is in the window that read it, with the times computed.
        ASSERT_FALSE(ran.isNull());
        EXPECT_TRUE(ran->isVisible());
        EXPECT_TRUE(model->isVisible());
        EXPECT_EQ(model->myDataWindow, ran);
        EXPECT_EQ(ran->DataListBox()->cell(1, 1), "4.5");
        EXPECT_TRUE(script.asked().empty());

        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closing.isNull() || !closing->isVisible());
        if (!c.modelWindow) {
            EXPECT_TRUE(model->myDataWindow.isNull());
        }
    }
}

// The window manager's close of a window that comes in one batch with the key that answers the open
// dialog is handled while the dialog's own event loop still runs, after the dialog has gone: the window
// is no longer blocked by it. The close waits for the end of the command, which reads the file into the
// window that ran it; then the window closes as the user's own close does (the model window alone
// quits the program).
TEST_F(DataWin, AWindowClosedAsTheOpenDialogIsAnsweredClosesAfterTheRead)
{
    writeText(path("d.txt"), "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nTime,2,4.5,6\n");
    writeText(path("m.txt"), "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,10,1234,0\n"
                             "Layer,2,90000000000,2000,0\n");
    const QtsOwnDialogs qtsOwn(script);

    struct Case {
        const char* name;
        bool fromModelWindow; // the command runs in the model window (alone), else in the data window
        bool closingModel;    // the close goes to the model window, else to the data window
    };
    for (const Case& c : {Case{"data window closed, its own Open File", false, false},
                          Case{"model window closed, the data window's Open File", false, true},
                          Case{"model window alone closed, its own Open File", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.fromModelWindow) {
            model->setChanged(false); // no question before the file is read
            model->bringToFront();
            ASSERT_TRUE(data->closeWindow());
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(data.isNull());
            ASSERT_FALSE(model.isNull());
        } else {
            model->show();
            data->bringToFront();
        }
        const QPointer<fw::Window> ran =
            c.fromModelWindow ? static_cast<fw::Window*>(model) : static_cast<fw::Window*>(data);
        const QPointer<QWidget> closing =
            c.closingModel ? static_cast<QWidget*>(model) : static_cast<QWidget*>(data);
        ASSERT_NE(closing->windowHandle(), nullptr);
        const QPointer<QWindow> closingWindow = closing->windowHandle();
        script.clear();
        bool dialogSeen = false;
        answerQtsOpenDialog(dialogSeen, [&](QFileDialog& dialog) {
            dialog.selectFile(path(c.fromModelWindow ? "m.txt" : "d.txt"));
            static_cast<QDialog&>(dialog).accept();
            // The window manager's close, in the same batch: the dialog's loop has not returned yet.
            QCloseEvent close;
            QCoreApplication::sendEvent(closingWindow, &close);
        });
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
        EXPECT_TRUE(dialogSeen);
        fw::setDialogs(&script);
        // The command was whole and its window still stands.
        ASSERT_FALSE(ran.isNull());
        ASSERT_FALSE(closing.isNull());
        EXPECT_TRUE(closing->isVisible());
        if (c.fromModelWindow) {
            EXPECT_EQ(model->model.layers[1].velocity, 1234);
        } else {
            EXPECT_EQ(data->DataListBox()->cell(1, 1), "4.5");
        }
        EXPECT_TRUE(script.asked().empty());

        // Then the close is made again, as the user's own (with its question about an unsaved model).
        script.answerButton(QStringLiteral("Don't Save"));
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closing.isNull() || !closing->isVisible());
        script.clear();
        if (c.fromModelWindow) {
            EXPECT_EQ(quits, 1);
            return;
        }
        if (c.closingModel) {
            ASSERT_FALSE(data.isNull());
            EXPECT_TRUE(data->isVisible());
        } else {
            EXPECT_TRUE(model->myDataWindow.isNull());
            ASSERT_NO_FATAL_FAILURE(openDataWindow());
        }
    }
}

// A paste refused with a message, chosen in the cell editor's own context menu with the keys: the message
// shows once the menu's handling of the key is over, never inside it (the message box takes the focus,
// which ends the edit, and the editor with its menu would be deleted under the menu's handler). Nothing
// is pasted, and the editor and its menu are still there while the message is asked.
TEST_F(DataWin, ARefusedPasteFromTheEditorsMenuIsReportedAfterTheMenuIsDone)
{
    data->show();
    data->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(data));
    struct Case {
        const char* clipboard;
        const char* message;
    };
    for (const Case& c :
         {Case{"abc", "\"abc\" is not a number. Nothing was pasted."},
          Case{"1\t2\t3\t4", "The pasted block is 4 columns wide, but the table has only 2 columns "
                             "from the clicked cell to the right. Nothing was pasted."}}) {
        SCOPED_TRACE(c.clipboard);
        const QStringList before = column(1) + column(2);
        fw::Clipboard::setText(QString::fromUtf8(c.clipboard));
        table().editCell(3, 1);
        const QPointer<QLineEdit> editor = table().activeEditor();
        ASSERT_FALSE(editor.isNull());
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                    editor->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(editor, &menuEvent);
        const QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_FALSE(menu.isNull());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
                paste = action;
        ASSERT_NE(paste, nullptr);
        ASSERT_TRUE(paste->isEnabled());

        bool inMenuKey = false;
        int askedInsideMenu = 0, askedWithEditorGone = 0;
        script.whileAsking([&](const fw::ScriptedDialogs::Asked&) {
            askedInsideMenu += inMenuKey ? 1 : 0;
            askedWithEditorGone += editor.isNull() ? 1 : 0;
        });
        script.answerOk();
        menu->setActiveAction(paste);
        inMenuKey = true;
        QTest::keyClick(menu, Qt::Key_Return);
        inMenuKey = false;
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
        script.whileAsking({});

        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(askedInsideMenu, 0) << "the message ran inside the menu's handler";
        EXPECT_EQ(askedWithEditorGone, 0);
        EXPECT_EQ(column(1) + column(2), before);
        table().cancelEdit();
        script.clear();
    }
}

namespace {

// Qt's own message box for the next question: once it shows, `answer` runs on it (the script answers
// every dialog after it).
void answerQtsMessageBox(fw::ScriptedDialogs& script, bool& seen, std::function<void(QMessageBox&)> answer)
{
    seen = false;
    fw::setDialogs(&fw::platformDialogs());
    auto* poll = new QTimer;
    poll->setInterval(5);
    // A question that can discard work is read first: its reading time passes on this clock as it is seen.
    auto clock = std::make_shared<test::HandClock>();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, &script, &seen, answer = std::move(answer)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        clock->advance(fw::questionReadingMs());
        poll->stop();
        poll->deleteLater();
        seen = true;
        fw::setDialogs(&script);
        answer(*box);
    });
    poll->start();
}

void clickButton(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

} // namespace

// The window manager's close of a window with unsaved work asks the save question; a second close of the
// same window comes in one batch with the answer. The window the user kept (Cancel) stays on the screen,
// and the second close is carried out as the user's own (its question asked again); after Save the window
// has stayed on the screen behind the save dialog, and then closes.
TEST_F(DataWin, ASecondCloseThatComesWithTheSaveQuestionsAnswerIsCarriedOut)
{
    struct Case {
        const char* name;
        bool modelWindow; // else the data window
        bool save;        // else Cancel
    };
    for (const Case& c :
         {Case{"data window, Cancel", false, false}, Case{"data window, Save", false, true},
          Case{"model window, Cancel", true, false}, Case{"model window, Save", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.modelWindow) {
            if (!data.isNull()) {
                data->changed = false;
                ASSERT_TRUE(data->closeWindow());
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            model->show();
            model->setChanged(true);
        } else {
            if (data.isNull()) {
                ASSERT_NO_FATAL_FAILURE(openDataWindow());
            }
            data->show();
            enter(1, 1, QStringLiteral("5"));
            ASSERT_TRUE(data->changed);
        }
        const QPointer<fw::Window> closing =
            c.modelWindow ? static_cast<fw::Window*>(model) : static_cast<fw::Window*>(data);
        const QPointer<QWindow> platformWindow = closing->windowHandle();
        ASSERT_FALSE(platformWindow.isNull());
        const QString cancel = c.modelWindow ? QStringLiteral("Cancel Quit") : QStringLiteral("Cancel");
        const QString file = path(c.modelWindow ? "model.txt" : "data.txt");
        script.clear();
        const int quitsBefore = quits;
        bool seen = false;
        bool shownBehindSaveDialog = true;
        answerQtsMessageBox(script, seen, [&](QMessageBox& box) {
            clickButton(box, c.save ? QStringLiteral("Save") : cancel);
            QCloseEvent second;
            QCoreApplication::sendEvent(platformWindow, &second);
        });
        if (c.save) {
            script.answerFile(file);
            script.whileAsking([&](const fw::ScriptedDialogs::Asked&) {
                shownBehindSaveDialog = !closing.isNull() && closing->isVisible() && platformWindow &&
                                        platformWindow->isVisible();
            });
        } else {
            script.answerButton(cancel); // the second close's question
        }
        QCloseEvent first;
        QCoreApplication::sendEvent(platformWindow, &first);
        for (int k = 0; k < 10 && !seen; ++k)
            QTest::qWait(10);
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        script.whileAsking({});
        fw::setDialogs(&script);
        ASSERT_TRUE(seen);
        ASSERT_TRUE(script.unanswered().empty());

        if (c.save) {
            EXPECT_TRUE(shownBehindSaveDialog);
            EXPECT_TRUE(QFileInfo::exists(file));
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(closing.isNull() || !closing->isVisible());
            EXPECT_EQ(quits, quitsBefore + (c.modelWindow ? 1 : 0));
            if (!c.modelWindow) {
                EXPECT_TRUE(model->myDataWindow.isNull());
            }
            continue;
        }
        ASSERT_EQ(script.asked().size(), 1u) << "the second close asked again";
        ASSERT_FALSE(closing.isNull());
        EXPECT_TRUE(closing->isVisible());
        ASSERT_FALSE(platformWindow.isNull());
        EXPECT_TRUE(platformWindow->isVisible());
        EXPECT_EQ(quits, quitsBefore);
        if (!c.modelWindow) {
            // Window > Data gives the same window, on the screen.
            model->bringToFront();
            EXPECT_TRUE(app->handleMenuItem(QStringLiteral("WindowData")));
            EXPECT_EQ(model->myDataWindow, data);
            EXPECT_TRUE(data->isVisible());
            EXPECT_TRUE(data->windowHandle()->isVisible());
        }
    }
}

// ---- commands, questions and closing ----

TEST_F(DataWin, TheMenuFollowsTheUnsavedDataAndTheTimeUnit)
{
    data->bringToFront();
    auto item = [&](const char* name) { return data->menuItem(QString::fromLatin1(name)); };
    app->updateMenus();
    EXPECT_FALSE(item("FileSaveModel")->enabled());
    EXPECT_EQ(item("FileSaveModel")->text(), "&Save Data...");
    EXPECT_EQ(item("EditCopyModel")->text(), "Copy &Data");
    for (const char* name : {"WindowModel", "FileOpenModel", "FilePrint", "EditCopyModel",
                             "EditPasteModelTimes", "WindowSection"})
        EXPECT_TRUE(item(name)->enabled()) << name;
    EXPECT_TRUE(item("Unitsmillisecondsms")->checked());
    EXPECT_FALSE(item("Unitssecondss")->checked());

    enter(0, 1, "5");
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("Unitssecondss")));
    EXPECT_EQ(model->timeUnit, 1);
    app->updateMenus();
    EXPECT_TRUE(item("FileSaveModel")->enabled());
    EXPECT_TRUE(item("Unitssecondss")->checked());
    EXPECT_FALSE(item("Unitsmillisecondsms")->checked());
    // Window > Section and Window > Model reach the model window's windows.
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("WindowSection")));
    EXPECT_FALSE(model->mySectionWindow.isNull());
    data->bringToFront();
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("WindowModel")));
    EXPECT_EQ(app->frontWindow(), model);
}

TEST_F(DataWin, ClosingWithUnsavedDataAsksUntilAnswered)
{
    model->dataWinLimits = {0, 0, 0, 0, 0};
    enter(0, 1, "5");

    // Cancel: nothing changes.
    script.answerCancel();
    EXPECT_FALSE(data->closeWindow());
    EXPECT_EQ(model->myDataWindow, data);
    EXPECT_EQ(model->dataWinLimits[3], 0);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, "Do you want to save changes to the data before closing?");
    EXPECT_EQ(script.asked()[0].buttons, (QStringList{"Save", "Cancel", "Don't Save"}));

    // Save, then a cancelled save dialog: the question comes again; Save with a file closes.
    script.clear();
    script.answerButton("Save");
    script.answerCancel();
    script.answerButton("Save");
    script.answerFile(path("closing.txt"));
    data->setGeometry(120, 130, 300, 350);
    const QRect g = data->geometry();
    EXPECT_TRUE(data->closeWindow());
    EXPECT_EQ(script.asked().size(), 4u);
    EXPECT_EQ(script.asked()[1].text, "myQuorvelData.txt");
    EXPECT_TRUE(QFile::exists(path("closing.txt")));
    EXPECT_TRUE(model->myDataWindow.isNull());
    EXPECT_EQ(model->dataWinLimits, (std::array<int, 5>{0, g.top(), g.left(), g.height(), g.width()}));

    // The next data window opens where this one was left.
    model->OpenDataWindow();
    EXPECT_EQ(model->myDataWindow->geometry(), g);
}

TEST_F(DataWin, QuittingAsksWithCancelQuit)
{
    enter(0, 1, "5");
    script.answerButton("Cancel Quit");
    EXPECT_FALSE(app->quit());
    ASSERT_FALSE(script.asked().empty());
    EXPECT_EQ(script.asked()[0].buttons, (QStringList{"Save", "Cancel Quit", "Don't Save"}));
    EXPECT_FALSE(data.isNull());
}

TEST_F(DataWin, PastingModelTimesOverwritesTheTimesOnly)
{
    setSpread(3);
    setErrorColumns(true);
    model->ChangeToSecond();
    table().setCell(0, 2, "0.5");
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("EditPasteModelTimes")));
    EXPECT_EQ(column(1), (QStringList{model->formattedString(0.001), model->formattedString(0.002),
                                      model->formattedString(0.003)}));
    EXPECT_EQ(column(3), (QStringList{model->formattedString(0.01), model->formattedString(0.02),
                                      model->formattedString(0.03)}));
    EXPECT_EQ(cell(0, 2), "0.5") << "errors stay";
    EXPECT_EQ(label(), "RMS Misfit = 0 s");
    EXPECT_TRUE(data->changed);

    // With unsaved data the question comes first; Cancel Paste leaves the table.
    table().setCell(0, 1, "9");
    script.clear();
    script.answerButton("Cancel Paste");
    EXPECT_TRUE(data->_EditPasteModelTimes_Action());
    EXPECT_EQ(cell(0, 1), "9");
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].buttons, (QStringList{"Save Data", "Cancel Paste", "Overwrite"}));
    script.answerButton("Overwrite");
    data->_EditPasteModelTimes_Action();
    EXPECT_EQ(cell(0, 1), model->formattedString(0.001));

    // A table sorted on a time column gets each geophone's times in the row that names it.
    setErrorColumns(false);
    model->ChangeToMillisecond();
    for (int r = 0; r < 3; ++r)
        table().setCell(r, 1, QString::number(30 - r));
    table().sortByColumn(1);
    ASSERT_EQ(column(0), (QStringList{"3", "2", "1"}));
    data->changed = false;
    data->_EditPasteModelTimes_Action();
    EXPECT_EQ(column(1),
              (QStringList{model->formattedString(3), model->formattedString(2), model->formattedString(1)}));
    EXPECT_EQ(column(2), (QStringList{model->formattedString(30), model->formattedString(20),
                                      model->formattedString(10)}));
}

// Times calculated for another spread (a count, offset or spacing typed without Update) stand at other
// places: Paste Model Times refuses them and the misfit compares no pick with them, until Update
// calculates the times for the spread typed.
TEST_F(DataWin, TimesCalculatedForAnotherSpreadAreNeitherPastedNorComparedWithPicks)
{
    // Ten picks, forward 4.5 ms and reverse 6 ms, under a model of 6000 m/s calculated for their spread.
    QString text =
        QStringLiteral("NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,9e10,6000,0\n");
    for (int p = 1; p <= 10; ++p)
        text += QStringLiteral("Time,%1,4.5,6\n").arg(p);
    writeText(path("survey.txt"), text);
    script.answerFile(path("survey.txt"));
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    ASSERT_EQ(model->model.layers[1].velocity, 6000);
    ASSERT_TRUE(label().startsWith("RMS Misfit = ")) << label().toStdString();
    const QString refusal =
        QStringLiteral("The model times were calculated for another spread of geophones.  Click \"Update "
                       "Times and Plots\" to calculate them for this spread, then paste them again.");
    const QString noMisfit = QString::fromLatin1(misfitForAnotherSpreadLabel);
    // The misfit of the table's picks against the times of the model's own spread, in ms.
    const auto misfitHere = [&] {
        const ModelDocument& m = model->model;
        double squares = 0;
        int count = 0;
        for (int r = 0; r < std::min(table().rowCount(), m.numGeophone); ++r)
            for (const auto& [column, seconds] :
                 {std::pair{1, m.phones[r + 1].x / 6000},
                  std::pair{2, (m.profileLength() - m.phones[r + 1].x) / 6000}})
                if (!cell(r, column).isEmpty()) {
                    const double d = cell(r, column).toDouble() / 1000 - seconds;
                    squares += d * d;
                    ++count;
                }
        return QString::fromStdString(rmsMisfitLabel(count ? std::sqrt(squares / count) : 0, 0.001));
    };
    // Typed with keys into the model window and left with Tab.
    const auto type = [&](QLineEdit* field, const char* typed) {
        model->bringToFront();
        QApplication::setActiveWindow(model);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(typed));
        QTest::keyClick(field, Qt::Key_Tab);
        QApplication::sendPostedEvents();
    };

    const struct Road {
        const char* name;
        QLineEdit* field;
        const char* typed;
        double reverseOfGeophone1; // ms, for the spread typed: its reverse shot's distance at 6000 m/s
    } roads[] = {
        {"count 15", model->EditNumGeophones(), "15", 150.0 / 6},
        {"offset 20", model->EditShotOffset(), "20", 160.0 / 6},
        {"spacing 5", model->EditGeophoneSpace(), "5", 90.0 / 6},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        script.clear();
        type(road.field, road.typed);
        ASSERT_EQ(road.field->text(), QString::fromLatin1(road.typed));
        ASSERT_EQ(model->StatusText()->text(), "Model not yet calculated");
        EXPECT_EQ(label(), noMisfit);
        EXPECT_LE(QFontMetrics(data->RMSText()->font()).horizontalAdvance(noMisfit), data->RMSText()->width())
            << "the label shows its whole text";

        const QStringList forward = column(1), reverse = column(2);
        const bool unsaved = data->changed;
        data->bringToFront();
        script.answerOk();
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("EditPasteModelTimes")));
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].text, refusal);
        EXPECT_EQ(column(1), forward);
        EXPECT_EQ(column(2), reverse);
        EXPECT_EQ(data->changed, unsaved);
        EXPECT_EQ(label(), noMisfit);

        // Update: the misfit and the paste take the times of this spread.
        model->CalcButton_Action();
        EXPECT_EQ(label(), misfitHere());
        script.clear();
        if (data->changed)
            script.answerButton("Overwrite");
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("EditPasteModelTimes")));
        EXPECT_EQ(cell(0, 2), model->formattedString(road.reverseOfGeophone1));
        EXPECT_EQ(cell(0, 1), model->formattedString(model->model.phones[1].x / 6));
        EXPECT_EQ(label(), misfitHere());
    }

    // Fewer geophones, the pasted picks let go: the reverse shot comes near, and the picks left wait for
    // the times of the new spread.
    script.clear();
    script.answerButton("Yes");
    type(model->EditNumGeophones(), "2");
    ASSERT_EQ(model->model.numGeophone, 2);
    ASSERT_EQ(table().rowCount(), 2);
    EXPECT_EQ(label(), noMisfit);
    model->CalcButton_Action();
    EXPECT_EQ(label(), misfitHere());
    EXPECT_NE(label(), "RMS Misfit = 0 ms");
    // Typed back without Update, the spread the times were calculated for: the misfit is shown again.
    type(model->EditNumGeophones(), "3");
    EXPECT_EQ(label(), noMisfit);
    script.answerButton("Yes"); // the table's picks are still unsaved
    type(model->EditNumGeophones(), "2");
    EXPECT_EQ(label(), misfitHere());
}

// The time headings name the display unit, as the model window's times table does, and follow a change
// of it, with and without the error columns.
TEST_F(DataWin, TimeHeadingsNameTheDisplayUnitAndFollowItsChange)
{
    model->ChangeToSecond();
    EXPECT_EQ(headings(), (QStringList{"Geophone #", "Forward time (s)", "Reverse time (s)"}));
    EXPECT_EQ(model->myDataWindow, data);
    setErrorColumns(true);
    EXPECT_EQ(headings(), (QStringList{"Geophone #", "Forward time (s)", "Forward error (s)",
                                       "Reverse time (s)", "Reverse error (s)"}));
    model->ChangeToMillisecond();
    EXPECT_EQ(headings(), (QStringList{"Geophone #", "Forward time (ms)", "Forward error (ms)",
                                       "Reverse time (ms)", "Reverse error (ms)"}));
    setErrorColumns(false);
    EXPECT_EQ(headings(), (QStringList{"Geophone #", "Forward time (ms)", "Reverse time (ms)"}));
    // A window opened while seconds are shown names them from the start.
    model->ChangeToSecond();
    data->changed = false;
    data->closeWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    model->OpenDataWindow();
    data = model->myDataWindow;
    EXPECT_EQ(headings(), (QStringList{"Geophone #", "Forward time (s)", "Reverse time (s)"}));
    model->ChangeToMillisecond();
}

// The Units help page says the headings name their unit: every heading of the layer table (in each dip
// display mode), the times table and the data table names one, or is quoted on that page as one that does
// not.
TEST_F(DataWin, TheUnitsHelpPageQuotesEveryTableHeadingThatNamesNoUnit)
{
    QFile file(QStringLiteral(QUORVEL_RESOURCE_DIR "/Help/005-ModelWindow/008-Units.htm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    static const QRegularExpression unit(QString::fromUtf8("\\((ms|s|m|km|m/s|km/s|°)\\)$"));
    QStringList checked;
    const auto check = [&](const fw::ListBox& box) {
        for (int c = 0; c < box.columnCount(); ++c) {
            const QString heading = box.heading(c);
            checked << heading;
            if (!unit.match(heading).hasMatch()) {
                EXPECT_TRUE(page.contains(QLatin1Char('"') + heading + QLatin1Char('"')))
                    << heading.toStdString();
            }
        }
    };
    for (int mode : {1, 2, 0}) {
        Utilities::UseLayerDips = mode;
        model->ToggleDipDisplay();
        check(*model->ListBox1());
    }
    check(*model->TimesListBox());
    check(table());
    setErrorColumns(true);
    check(table());
    EXPECT_TRUE(checked.contains(QStringLiteral("Thickness (SP1)")));
    EXPECT_TRUE(checked.contains(QStringLiteral("Reverse error (ms)")));
}

// ---- copying and printing ----

TEST_F(DataWin, CopyDataGivesTitleSpreadAndTable)
{
    setSpread(2);
    setErrorColumns(true);
    table().setCell(0, 1, "12.5");
    table().setCell(1, 3, "30");
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("EditCopyModel")));
    EXPECT_EQ(test::clipboardText(), "Data\n2 geophones spaced " + model->formattedString(10) +
                                         " meters apart\nShots " + model->formattedString(10) +
                                         " meters from end geophones\n" +
                                         "Geophone #\tForward time (ms)\tForward error (ms)\tReverse time "
                                         "(ms)\tReverse error (ms)\n1\t12.5\t\t\t\n2\t\t\t30\t\n");

    model->changeTokm();
    const QStringList lines = data->dataText().split('\n');
    EXPECT_EQ(lines[1], "2 geophones spaced " + model->formattedString(0.01) + " km apart");
    EXPECT_EQ(lines[2], "Shots " + model->formattedString(0.01) + " km from end geophones");
}

TEST_F(DataWin, PrintReturnsWhetherAPageWasPrinted)
{
    const QString pdf = path("print.pdf");
    script.setPrintOutput(pdf);
    script.answerCancel(); // page setup
    EXPECT_FALSE(data->_FilePrint_Action());
    script.answerOk();
    script.answerCancel(); // print dialog
    EXPECT_FALSE(data->_FilePrint_Action());
    script.answerPrint(300);
    EXPECT_TRUE(data->_FilePrint_Action());
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    // The page at 72 dpi, to look at.
    setSpread(3);
    table().setCell(0, 1, "12.5");
    table().setCell(2, 2, "30");
    QImage page(612, 300, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        fw::Graphics g(&page);
        data->PrintData(g, 72);
    }
    test::keepPicture(page, QStringLiteral("datawindow-print"));
    // The heading and the typed times are printed on the page.
    EXPECT_FALSE(test::inkBox(page, QRect(0, 0, page.width(), page.height() / 2)).isEmpty());
}

// The data page and the model page are laid out by the same rules: at a resolution where the
// indent (15/72 inch) and the table's top fall between two dots, both pages still put their
// summary lines and their tables on the same dots.
TEST_F(DataWin, PrintedDataAndModelPagesPlaceTheirSummaryAndTableAlike)
{
    setSpread(3);
    const auto texts = [](const std::function<void(fw::Graphics&)>& print) {
        test::TextRecorder page(2550, 3300, 300);
        {
            fw::Graphics g(&page);
            print(g);
        }
        return page.texts();
    };
    const auto dataPage = texts([&](fw::Graphics& g) { data->PrintData(g, 300); });
    const auto modelPage = texts([&](fw::Graphics& g) { model->printModel(g, 300); });
    // The second and third texts are the spread and shot lines, the fourth the table's first.
    ASSERT_GE(dataPage.size(), 4u);
    ASSERT_GE(modelPage.size(), 4u);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(dataPage[i].text, modelPage[i].text);
        EXPECT_EQ(dataPage[i].rect.left(), modelPage[i].rect.left()) << dataPage[i].text.toStdString();
    }
    EXPECT_EQ(dataPage[3].rect.top(), modelPage[3].rect.top()) << "the tables start on one row of dots";
}

TEST_F(DataWin, WindowPlotShowsTheDataAndQuittingKeepsThePlotsLink)
{
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("WindowPlot")));
    ASSERT_FALSE(model->myPlotWindow.isNull());
    EXPECT_EQ(model->myPlotWindow->myDataWindow, data);

    // While the program quits, the plot is left as it is.
    const QPointer<PlotWindow> plot = model->myPlotWindow;
    script.answerButton("Don't Save"); // opening the plot computed the model
    EXPECT_TRUE(app->quit());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(data->isClosed());
    EXPECT_TRUE(model->myDataWindow.isNull());
    ASSERT_FALSE(plot.isNull());
    EXPECT_EQ(plot->myDataWindow, data);
}

TEST_F(DataWin, ClosingTheLastWindowBesideAHiddenModelWindowQuits)
{
    EXPECT_FALSE(model->closeWindow()) << "only hidden while the data window is open";
    EXPECT_FALSE(model->isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(data->closeWindow());
    EXPECT_EQ(quits, 1);
}

TEST_F(DataWin, AModelFileWithAnotherCountResizesTheTable)
{
    enter(1, 1, "4.5");
    data->changed = false;
    writeText(path("m.txt"), "NumberGeophones,4\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,9e+10,2000,0\n");
    script.answerButton("Yes");
    model->OpenModel(path("m.txt"));
    EXPECT_EQ(table().rowCount(), 4);
    EXPECT_EQ(cell(1, 1), "4.5");
    EXPECT_NE(label(), "RMS Misfit:") << "the recalculation refreshed the misfit";
}

// ---- the model window's and the preferences' calls ----

TEST_F(DataWin, FewerGeophonesAskBeforeUnsavedObservationsGo)
{
    setSpread(4);
    enter(3, 1, "5");
    script.clear();
    script.answerButton("No");
    model->EditNumGeophones()->setText("2");
    model->EditNumGeophones_LostFocus();
    EXPECT_EQ(table().rowCount(), 4);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(
        script.asked()[0].text.startsWith("Changing number of geophones will remove some unsaved data"));
    script.answerButton("Yes");
    model->EditNumGeophones()->setText("2");
    model->EditNumGeophones_LostFocus();
    EXPECT_EQ(table().rowCount(), 2);
}

TEST_F(DataWin, CalculatingRefreshesTheMisfit)
{
    table().setCell(0, 1, "1000");
    model->CalcButton_Action();
    EXPECT_NE(label(), "RMS Misfit:");
    EXPECT_NE(label(), "RMS Misfit = 0 ms");
}

TEST_F(DataWin, ThePreferencesRenumberAndSwitchTheErrorColumns)
{
    data->setGeometry(140, 150, 310, 320);
    PrefsWindow* prefs = PrefsWindow::instance();
    prefs->FirstGeophEF()->setText("21");
    prefs->UncertaintyCheckbox()->setChecked(true);
    // A reverse time still being typed is kept as the user's edit.
    data->changed = false;
    table().editCell(0, 2);
    ASSERT_NE(table().activeEditor(), nullptr);
    table().activeEditor()->setText("30");
    prefs->OKButton_Action();
    EXPECT_EQ(cell(0, 0), "21");
    EXPECT_EQ(table().columnCount(), 5);
    EXPECT_EQ(cell(0, 3), "30");
    EXPECT_TRUE(data->changed);

    // The preferences file keeps the open data window's place.
    const QString file = path("prefs");
    ASSERT_TRUE(PrefsWindow::SavePrefs(file));
    const QRect g = data->geometry();
    EXPECT_TRUE(readText(file).contains(
        QStringLiteral("dataWindow,%1,%2,%3,%4").arg(g.top()).arg(g.left()).arg(g.height()).arg(g.width())));
}

// What a plot shows of the observed times: every point slot, its marker and error, and the limits.
struct PlottedPoints {
    std::vector<double> x, y, error;
    std::vector<int> shown, shape;
    double xMin, xMax, yMin, yMax;
    bool operator==(const PlottedPoints&) const = default;
};

PlottedPoints plotted(const SectionCanvas& c)
{
    return {c.points->xd_Data, c.points->yd_Data, c.points->yd_err, c.points->pt_vis, c.points->shape,
            c.x_Min,           c.x_Max,           c.y_Min,          c.y_Max};
}

// Reading a file brings the misfit and the plot's observed points up to date once, reusing what did not
// change; the result must be what a plot opened afresh and a misfit computed from the cells give, for a
// first file, another file over it (with a table sorted on a time column), and the same file again.
TEST_F(DataWin, AReadFileShowsInThePlotAndMisfitAsAFreshLoadDoes)
{
    setSpread(6);
    model->calculateTimes();
    QPointer<PlotWindow> plot = model->OpenPlotWindow();
    ASSERT_NE(plot, nullptr);
    writeText(path("a.txt"), "NumberGeophones,6\nShotOffset,10\nGeophoneSpacing,10\n"
                             "Time,1,12.5,0.5,60,1\nTime,2,14,,58,2\nTime,3, ,0.25,55,\n"
                             "Time,5,30,1,41,0.5\nTime,6,33,1.5,38,\n");
    writeText(path("b.txt"), "NumberGeophones,6\nShotOffset,10\nGeophoneSpacing,10\n"
                             "Time,1,11, \nTime,2,15,57\nTime,4,26,47\nTime,6,35,36\n");
    int step = 0;
    for (const char* file : {"a.txt", "b.txt", "b.txt"}) {
        SCOPED_TRACE(file);
        if (++step == 2) {
            table().setColumnSortDirection(1, fw::ListBox::SortAscending);
            table().sortByColumn(1);
        }
        data->OpenData(path(file));
        EXPECT_TRUE(script.asked().empty());
        const PlottedPoints afterRead = plotted(*plot->myPlotCanvas());

        ObservationTable cells;
        cells.revTimeColumn = data->revTimeColumn;
        for (int r = 0; r < table().rowCount(); ++r) {
            cells.rows.emplace_back();
            for (int c = 0; c < table().columnCount(); ++c)
                cells.rows.back().push_back(cell(r, c).toStdString());
        }
        const RmsMisfit misfit = rmsMisfit(cells, model->model, Utilities::FirstGeophone, model->timeUnit);
        EXPECT_GT(misfit.count, 0);
        EXPECT_EQ(label().toStdString(), rmsMisfitLabel(misfit.seconds, model->timeUnit));

        ASSERT_TRUE(plot->closeWindow());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plot = model->OpenPlotWindow();
        ASSERT_NE(plot, nullptr);
        const PlottedPoints fresh = plotted(*plot->myPlotCanvas());
        EXPECT_GT(fresh.x.size(), 13u) << "observed slots after the model's";
        EXPECT_TRUE(afterRead == fresh);
    }
    EXPECT_TRUE(Utilities::useErrorBars);
}

} // namespace
} // namespace quorvel
