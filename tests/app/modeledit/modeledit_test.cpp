// Editing a model in its window the way a user does: typing into the spread fields and the layer
// table, tabbing, Add and Delete Layer, "Update Times and Plots", the Units commands and the menu
// enabling, all headless through the window's event handlers and the scripted dialogs.
#include "app/modelwindow/modeltable.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/model/constants.h"
#include "framework/imagewell.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"
#include "support/programtest.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
}

class ModelEdit : public test::OwnConfigFolderTest {
  protected:
    void SetUp() override
    {
        window = new ModelTable();
        window->open();
        window->show();
        Utilities::significantDigits = 3;
        setMode(0);
        script.clear();
    }

    void TearDown() override
    {
        setMode(0);
        window->setChanged(false);
        window->closeWindow();
        delete window.data();
    }

    void setMode(int mode)
    {
        Utilities::UseLayerDips = mode;
        window->ToggleDipDisplay();
    }

    fw::ListBox& table() { return *window->ListBox1(); }
    QString cell(int row, int column) { return table().cell(row, column); }
    QString shown(double value) { return window->formattedString(value); }
    QString status() { return window->StatusText()->text(); }

    // Starts editing a cell and types text over it (the edit is still open).
    void typeInto(int row, int column, const QString& text)
    {
        table().editCell(row, column);
        ASSERT_NE(table().activeEditor(), nullptr);
        table().activeEditor()->setText(text);
    }

    void tab(bool backwards = false)
    {
        ASSERT_NE(table().activeEditor(), nullptr);
        if (backwards)
            sendKey(table().activeEditor(), Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
        else
            sendKey(table().activeEditor(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        // The edit Tab ended is entered, and the next cell edited, from the event loop.
        QCoreApplication::processEvents();
    }

    // Types into a cell and tabs out of it.
    void enter(int row, int column, const QString& text)
    {
        typeInto(row, column, text);
        tab();
    }

    // Types into a spread field and leaves it.
    void typeField(QLineEdit* field, const QString& text)
    {
        field->clear(); // typing over the whole text, key by key
        field->setText(text);
        leave(field);
    }

    // The field's handler runs once the focus change is over.
    void leave(QLineEdit* field)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
        QApplication::sendPostedEvents();
    }

    // The example model: 10 m at 1000 m/s and 20 m at 2000 m/s over 4000 m/s, in the table.
    void loadExample()
    {
        window->addLayer();
        window->addLayer();
        ModelDocument& m = window->model;
        m.layers[1].thickness = 10;
        m.layers[1].velocity = 1000;
        m.layers[2].thickness = 20;
        m.layers[2].velocity = 2000;
        m.layers[3].velocity = 4000;
        window->updateLayers();
        window->CalcButton_Action();
        window->setChanged(false);
        script.clear();
    }

    QStringList row(int r) { return {cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3)}; }

    fw::ScriptedDialogs script;
    QPointer<ModelTable> window;
};

TEST_F(ModelEdit, NewUserTypesTabsAndUpdatesTimes)
{
    // The start model: one half-space of 8000 m/s.
    ASSERT_EQ(table().rowCount(), 1);
    EXPECT_EQ(row(0), (QStringList{"1", "infinite", shown(8000), "---"}));
    const double before = window->model.phones[10].forwardTime;

    window->AddLayerButton()->click();
    ASSERT_EQ(window->model.layerCount(), 2);
    EXPECT_EQ(row(0), (QStringList{"1", shown(10), shown(4000.0005), shown(0)}));
    EXPECT_EQ(row(1), (QStringList{"2", "infinite", shown(8000), "---"}));
    EXPECT_EQ(status(), "Model not yet calculated");
    EXPECT_TRUE(window->CalcButton()->isEnabled());
    EXPECT_TRUE(window->DeleteLayerButton()->isEnabled());
    EXPECT_TRUE(window->isChanged());
    EXPECT_TRUE(window->isWindowModified());

    // Thickness 5, Tab, velocity 500, Tab, dip untouched, Tab to the half-space's velocity: 3000, Tab.
    enter(0, 1, "5");
    EXPECT_EQ(table().editingRow(), 0);
    EXPECT_EQ(table().editingColumn(), 2);
    EXPECT_EQ(table().activeEditor()->selectedText(), cell(0, 2));
    table().activeEditor()->setText("500");
    tab();
    tab();
    EXPECT_EQ(table().editingRow(), 1);
    EXPECT_EQ(table().editingColumn(), 2);
    table().activeEditor()->setText("3000");
    tab();
    EXPECT_EQ(table().editingRow(), 0);
    EXPECT_EQ(table().editingColumn(), 1);
    table().commitEdit();

    EXPECT_EQ(window->model.layers[1].thickness, 5);
    EXPECT_EQ(window->model.layers[1].velocity, 500);
    EXPECT_EQ(window->model.layers[1].dip, 0);
    EXPECT_EQ(window->model.layers[2].velocity, 3000);
    EXPECT_EQ(window->model.phones[10].forwardTime, before); // not yet calculated
    EXPECT_EQ(script.beeps(), 0);

    window->CalcButton()->click();
    EXPECT_EQ(status(), "Model shown produced times and curves");
    EXPECT_FALSE(window->CalcButton()->isEnabled());
    // Geophone 10 at 100 m: head wave 100 / 3000 + 2 * 5 * cos(asin(1/6)) / 500 s.
    const double expected = 100.0 / 3000 + 2 * 5 * std::sqrt(1 - 1.0 / 36) / 500;
    EXPECT_NEAR(window->model.phones[10].forwardTime, expected, 1e-12);
    EXPECT_EQ(window->TimesListBox()->cell(9, 2), shown(expected / window->timeUnit));
    test::grabToPng(window, "modeledit-two-layers");
}

struct WindowEditCase {
    const char* name;
    int mode;
    int row;
    int column;
    const char* typed;
    const char* message; // "" for none
    bool beep;
    double thickness1, thickness2, dip1, dip2, velocity3;
};

TEST_F(ModelEdit, CellEditsInEveryMode)
{
    const double up = 1.041626676009974;
    const WindowEditCase cases[] = {
        {"thickness", 0, 0, 1, "15", "", false, 15, 20, 0, 0, 4000},
        {"negative thickness", 0, 0, 1, "-5", "", true, 10, 20, 0, 0, 4000},
        {"dip of 90", 0, 0, 3, "90", "", true, 10, 20, 0, 0, 4000},
        {"zero velocity", 0, 2, 2, "0", "", true, 10, 20, 0, 0, 4000},
        {"half-space velocity", 1, 2, 2, "5000", "", false, 10, 20, 0, 0, 5000},
        {"SP2 thickness", 1, 0, 3, "12", "", false, 10, 20, -up, -up, 4000},
        {"SP1 thickness", 1, 0, 1, "12", "", false, 12, 20, up, up, 4000},
        {"SP1 depth above the top", 2, 1, 1, "8",
         "Interface is shallower than layer above. Decrease depth of layer above first.", true, 10, 20, 0, 0,
         4000},
        {"SP1 depth below the next base", 2, 0, 1, "35",
         "Exceeds lower layer depth.  Please increase deeper layer first", true, 10, 20, 0, 0, 4000},
        {"SP2 depth below the next base", 2, 0, 3, "31",
         "Interface is deeper than layer below. Increase depth of layer below first.", true, 10, 20, 0, 0,
         4000},
        {"SP2 depth", 2, 0, 3, "12", "", false, 10, 20, -up, 0, 4000},
    };
    for (const WindowEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        loadExample();
        setMode(c.mode);
        const QString old = cell(c.row, c.column);
        typeInto(c.row, c.column, c.typed);
        table().commitEdit();

        EXPECT_EQ(script.beeps(), c.beep ? 1 : 0);
        if (*c.message) {
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked()[0].text, c.message);
        } else {
            EXPECT_TRUE(script.asked().empty());
        }
        const ModelDocument& m = window->model;
        EXPECT_NEAR(m.layers[1].thickness, c.thickness1, 1e-9);
        EXPECT_NEAR(m.layers[2].thickness, c.thickness2, 1e-9);
        EXPECT_NEAR(m.layers[1].dip, c.dip1, 1e-9);
        EXPECT_NEAR(m.layers[2].dip, c.dip2, 1e-9);
        EXPECT_EQ(m.layers[3].velocity, c.velocity3);
        if (c.beep) {
            EXPECT_EQ(cell(c.row, c.column), old); // the shown value is put back
            EXPECT_FALSE(window->isChanged());
            EXPECT_FALSE(window->CalcButton()->isEnabled());
        } else {
            EXPECT_EQ(cell(c.row, c.column), c.typed); // the typed text stays
            EXPECT_TRUE(window->isChanged());
            EXPECT_TRUE(window->CalcButton()->isEnabled());
            EXPECT_EQ(status(), "Model not yet calculated");
            // Every other cell still shows the model: rewriting the table changes none of them.
            const QStringList now = {cell(0, 1), cell(0, 3), cell(1, 1), cell(1, 3)};
            window->updateLayers();
            const QStringList rewritten = {cell(0, 1), cell(0, 3), cell(1, 1), cell(1, 3)};
            for (int i = 0; i < 4; ++i) {
                const int r = i / 2, col = i % 2 ? 3 : 1;
                if (r != c.row || col != c.column) {
                    EXPECT_EQ(now[i], rewritten[i]) << r << "," << col;
                }
            }
        }
    }
}

TEST_F(ModelEdit, ShiftTabWalksBackwardsAndWraps)
{
    loadExample();
    table().editCell(0, 1);
    tab(true);
    EXPECT_EQ(table().editingRow(), 2);
    EXPECT_EQ(table().editingColumn(), 2);
    EXPECT_EQ(table().activeEditor()->selectedText(), cell(2, 2));
    tab(true);
    EXPECT_EQ(table().editingRow(), 1);
    EXPECT_EQ(table().editingColumn(), 3);
    tab(true);
    EXPECT_EQ(table().editingColumn(), 2);
    table().commitEdit();
}

TEST_F(ModelEdit, TabbingThroughLeavesTheModelAlone)
{
    loadExample();
    window->model.layers[1].thickness = 12.345;
    window->model.layers[1].velocity = 1234.5;
    window->model.layers[2].dip = 1.2345;
    window->setChanged(false); // the model as saved: tabbing through its cells must keep it so
    for (int mode : {0, 1, 2}) {
        setMode(mode);
        window->updateLayers();
        const ModelDocument before = window->model;
        table().editCell(0, 1);
        for (int i = 0; i < 8; ++i)
            tab();
        table().commitEdit();
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(window->model.layers[k].thickness, before.layers[k].thickness) << mode << k;
            EXPECT_EQ(window->model.layers[k].velocity, before.layers[k].velocity) << mode << k;
            EXPECT_EQ(window->model.layers[k].dip, before.layers[k].dip) << mode << k;
        }
    }
    EXPECT_FALSE(window->isChanged());
    EXPECT_EQ(script.beeps(), 0);
}

TEST_F(ModelEdit, TabWalksTheWindowsControlsInOrderAndKeepsTheChosenLayer)
{
    loadExample();
    window->CalcButton()->setEnabled(true);
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window.data());
    table().setListIndex(1); // the layer the user picked for Delete Layer
    window->EditNumGeophones()->setFocus(Qt::TabFocusReason);

    // The labels and the hidden caution picture are passed by; the disabled Model from Plot too.
    const std::vector<QWidget*> forward{window->EditShotOffset(),    window->EditGeophoneSpace(),
                                        window->ListBox1(),          window->AddLayerButton(),
                                        window->DeleteLayerButton(), window->TimesListBox(),
                                        window->CalcButton(),        window->EditNumGeophones()};
    for (QWidget* expected : forward) {
        sendKey(QApplication::focusWidget(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->metaObject()->className();
        EXPECT_EQ(table().listIndex(), 1) << "Tab leaves the layer table's selection alone";
        EXPECT_FALSE(table().isEditing());
    }
    // Backwards from the first field: round to Update Times and Plots and on back to the start.
    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
        sendKey(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
        EXPECT_EQ(QApplication::focusWidget(), *it) << (*it)->metaObject()->className();
        EXPECT_EQ(table().listIndex(), 1);
    }
    sendKey(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
    EXPECT_EQ(QApplication::focusWidget(), window->EditNumGeophones());

    // Delete Layer still deletes the layer the user picked.
    window->DeleteLayerButton()->click();
    ASSERT_EQ(window->model.layerCount(), 2);
    EXPECT_EQ(window->model.layers[1].thickness, 10);
    EXPECT_EQ(window->model.layers[1].velocity, 1000);
    EXPECT_EQ(window->model.layers[2].velocity, 4000);
}

TEST_F(ModelEdit, OneClickOnAnEditableCellStartsEditingIt)
{
    loadExample();
    QWidget* viewport = table().viewport();
    const auto click = [&](int row, int column) {
        const QPoint at = table().visualRect(table().model()->index(row, column)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    };

    click(1, 2);
    EXPECT_TRUE(table().isEditing());
    EXPECT_EQ(table().editingRow(), 1);
    EXPECT_EQ(table().editingColumn(), 2);
    EXPECT_EQ(table().listIndex(), 1);
    ASSERT_NE(table().activeEditor(), nullptr);
    table().activeEditor()->setText("2500");

    // A click on the next cell applies the edit and edits that one.
    click(0, 1);
    EXPECT_EQ(window->model.layers[2].velocity, 2500);
    EXPECT_EQ(table().editingRow(), 0);
    EXPECT_EQ(table().editingColumn(), 1);
    table().commitEdit();

    // The layer numbers and the half-space's thickness take no edit: a click only selects the row.
    for (auto [row, column] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{2, 3}}) {
        click(row, column);
        EXPECT_FALSE(table().isEditing()) << row << "," << column;
        EXPECT_EQ(table().listIndex(), row);
    }
    EXPECT_EQ(script.beeps(), 0);
}

// The status line, Update Times and Plots and the unsaved mark say how the model stands to the times shown
// and to the model last read or saved, whatever road led there: a value typed back, a cell typed key by key.
TEST_F(ModelEdit, StatusButtonAndMarkFollowTheModelOnEveryRoad)
{
    const QString shownTimes = QStringLiteral("Model shown produced times and curves");
    const QString notCalculated = QStringLiteral("Model not yet calculated");
    // The half-space's velocity typed key by key and entered with Return.
    const auto typeVelocity = [&](const char* keys) {
        table().editCell(0, 2);
        ASSERT_NE(table().activeEditor(), nullptr);
        table().activeEditor()->selectAll();
        QTest::keyClicks(table().activeEditor(), keys);
        QTest::keyClick(table().activeEditor(), Qt::Key_Return);
        QApplication::processEvents(); // Qt ends the edit in the next turn
        ASSERT_FALSE(table().isEditing());
    };
    struct Step {
        const char* road;
        std::function<void()> act;
        QString status;
        bool updateEnabled;
        bool changed;
    };
    const Step steps[] = {
        {"the window just opened", [] {}, shownTimes, false, false},
        {"offset typed", [&] { typeField(window->EditShotOffset(), "12"); }, notCalculated, true, true},
        {"offset typed back", [&] { typeField(window->EditShotOffset(), "10"); }, shownTimes, false, false},
        {"count typed", [&] { typeField(window->EditNumGeophones(), "12"); }, notCalculated, true, true},
        {"count typed back", [&] { typeField(window->EditNumGeophones(), "10"); }, shownTimes, false, false},
        {"velocity typed", [&] { typeVelocity("2500"); }, notCalculated, true, true},
        {"Update", [&] { window->CalcButton()->click(); }, shownTimes, false, true},
        {"velocity typed back", [&] { typeVelocity("8000"); }, notCalculated, true, false},
        {"Update again", [&] { window->CalcButton()->click(); }, shownTimes, false, false},
        {"Add Layer", [&] { window->AddLayerButton()->click(); }, notCalculated, true, true},
        {"Delete Layer",
         [&] {
             table().setListIndex(0);
             window->DeleteLayerButton()->click();
         },
         "Model updated", false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.road);
        step.act();
        EXPECT_EQ(status(), step.status);
        EXPECT_EQ(window->CalcButton()->isEnabled(), step.updateEnabled);
        EXPECT_EQ(window->isChanged(), step.changed);
        EXPECT_EQ(window->isWindowModified(), step.changed);
    }
    EXPECT_EQ(script.beeps(), 0);
}

TEST_F(ModelEdit, UpdateCommitsThePendingEdit)
{
    loadExample();
    // The button is disabled until an edit is applied; then a cell still being typed in goes in too.
    EXPECT_FALSE(window->CalcButton()->isEnabled());
    enter(0, 1, "15");
    ASSERT_TRUE(window->CalcButton()->isEnabled());
    ASSERT_EQ(table().editingColumn(), 2);
    table().activeEditor()->setText("1500");
    window->CalcButton()->click();
    EXPECT_EQ(window->model.layers[1].thickness, 15);
    EXPECT_EQ(window->model.layers[1].velocity, 1500);
    EXPECT_FALSE(table().isEditing());
    EXPECT_EQ(status(), "Model shown produced times and curves");
    EXPECT_FALSE(window->CalcButton()->isEnabled());
    // Geophone 1 at 10 m: the direct wave in the new top layer.
    EXPECT_NEAR(window->model.phones[1].forwardTime, 10.0 / 1500, 1e-12);

    // A spread field being typed in is applied too.
    enter(2, 2, "5000");
    table().commitEdit();
    window->EditShotOffset()->setFocus();
    window->EditShotOffset()->setText("20");
    window->CalcButton()->click();
    EXPECT_EQ(window->model.shotOffset, 20);
    EXPECT_EQ(window->model.phones[1].x, 20);
    EXPECT_NEAR(window->model.phones[1].forwardTime, 20.0 / 1500, 1e-12);
    EXPECT_FALSE(window->CalcButton()->isEnabled());

    // A calculation started elsewhere (opening the plot window) while the button is disabled and
    // a field of the active window is being typed in: the disabled button cannot take the focus,
    // and the field's edit still goes in first.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->isActiveWindow());
    window->EditNumGeophones()->setFocus();
    ASSERT_EQ(window->focusWidget(), window->EditNumGeophones());
    window->EditNumGeophones()->setText("12");
    window->calculateTimes();
    ASSERT_EQ(window->model.numGeophone, 12);
    EXPECT_EQ(window->TimesListBox()->rowCount(), 12);
    EXPECT_GT(window->model.phones[12].forwardTime, 0);
}

// A velocity typed into a cell opened by a click, then Update Times and Plots pressed and held as a hand
// holds it: the event loop turns while the button is down (the closed editor goes meanwhile), and the
// release still runs the command with the typed velocity.
TEST_F(ModelEdit, AHeldClickOnUpdateEntersTheTypedCellAndCalculates)
{
    window->bringToFront();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {},
                      table().visualRect(table().model()->index(0, 2)).center());
    ASSERT_NE(table().activeEditor(), nullptr);
    table().activeEditor()->selectAll();
    QTest::keyClicks(table().activeEditor(), "2500");
    ASSERT_TRUE(window->CalcButton()->isEnabled());

    QTest::mousePress(window->CalcButton(), Qt::LeftButton);
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window->CalcButton()->isDown());
    QTest::mouseRelease(window->CalcButton(), Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(window->model.layers[1].velocity, 2500);
    EXPECT_NEAR(window->model.phones[1].forwardTime, 10.0 / 2500, 1e-12);
    EXPECT_EQ(status(), "Model shown produced times and curves");
    EXPECT_FALSE(window->CalcButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &table());
    EXPECT_EQ(script.beeps(), 0);
}

TEST_F(ModelEdit, DeleteLayerWithAndWithoutSelection)
{
    loadExample();
    setMode(1);
    window->model.layers[1].dip = 2;
    window->model.layers[2].dip = -1;
    window->updateLayers();

    // The top row: labels drop by one and the rows below show the model as it now is.
    table().setListIndex(0);
    window->DeleteLayerButton()->click();
    ASSERT_EQ(window->model.layerCount(), 2);
    EXPECT_EQ(window->model.layers[1].thickness, 20);
    EXPECT_EQ(window->model.layers[1].dip, -1);
    EXPECT_EQ(row(0),
              (QStringList{"1", shown(20), shown(2000), shown(20 - 110 * std::tan(-1 * degreesToRadians))}));
    EXPECT_EQ(row(1), (QStringList{"2", "infinite", shown(4000), "---"}));
    EXPECT_EQ(status(), "Model updated");
    EXPECT_FALSE(window->CalcButton()->isEnabled());
    EXPECT_TRUE(window->isChanged());
    EXPECT_TRUE(window->DeleteLayerButton()->isEnabled());

    // No selection: the half-space goes; the last row becomes the half-space row, down to one row.
    table().setListIndex(-1);
    window->DeleteLayerButton()->click();
    ASSERT_EQ(window->model.layerCount(), 1);
    EXPECT_EQ(window->model.layers[1].thickness, 20);
    EXPECT_EQ(row(0), (QStringList{"1", "infinite", shown(2000), "---"}));
    EXPECT_FALSE(window->DeleteLayerButton()->isEnabled());
    EXPECT_FALSE(table().isCellEditable(0, 1));
    EXPECT_TRUE(table().isCellEditable(0, 2));

    // One row left: a delete request only disables the button.
    window->DeleteLayerButton()->setEnabled(true);
    window->setChanged(false);
    window->DeleteLayerButton_Action();
    EXPECT_EQ(window->model.layerCount(), 1);
    EXPECT_FALSE(window->DeleteLayerButton()->isEnabled());
    EXPECT_FALSE(window->isChanged());
    EXPECT_EQ(status(), "Model updated");
}

TEST_F(ModelEdit, DeleteLayerRunsTheModelCheck)
{
    loadExample();
    enter(1, 2, "500"); // slower than the layer above: the caution shows
    table().commitEdit();
    EXPECT_TRUE(window->isAlerted());
    table().setListIndex(1);
    window->DeleteLayerButton()->click();
    EXPECT_FALSE(window->isAlerted());
    EXPECT_FALSE(window->CautionBox()->isVisible());
}

TEST_F(ModelEdit, AddLayerUnderADippingBottomLayerShowsTheModel)
{
    loadExample();
    setMode(2);
    // Delete the half-space: layer 2 (20 m, now dipping) becomes the bottom layer.
    window->model.layers[2].dip = 3;
    table().setListIndex(-1);
    window->DeleteLayerButton()->click();
    window->AddLayerButton()->click();
    const ModelDocument& m = window->model;
    ASSERT_EQ(m.layerCount(), 3);
    EXPECT_EQ(m.layers[2].dip, 3);
    EXPECT_EQ(m.layers[2].thickness, 10); // level top at 10 m: the margin
    EXPECT_EQ(row(1),
              (QStringList{"2", shown(m.layerDepth(0, 2)), shown(1500), shown(m.layerDepth(110, 2))}));
    EXPECT_EQ(row(2), (QStringList{"3", "infinite", shown(2000), "---"}));
    EXPECT_TRUE(table().isCellEditable(1, 1));
    EXPECT_TRUE(table().isCellEditable(1, 3));
    EXPECT_FALSE(table().isCellEditable(2, 3));
}

TEST_F(ModelEdit, AddLayerInKilometres)
{
    window->_Unitskilometers_Action();
    window->AddLayerButton()->click();
    EXPECT_EQ(window->model.layers[1].thickness, 1000);
    EXPECT_EQ(cell(0, 1), shown(1));
}

TEST_F(ModelEdit, GeophoneCountField)
{
    const double forward = window->model.phones[10].forwardTime;
    typeField(window->EditNumGeophones(), "12");
    ASSERT_EQ(window->model.numGeophone, 12);
    ASSERT_EQ(window->model.phones.size(), 13u);
    EXPECT_EQ(window->model.phones[11].x, 110);
    EXPECT_EQ(window->model.phones[12].x, 120);
    EXPECT_EQ(window->model.phones[10].forwardTime, forward);
    EXPECT_EQ(window->TimesListBox()->rowCount(), 10); // not yet calculated
    EXPECT_EQ(status(), "Model not yet calculated");
    EXPECT_TRUE(window->isChanged());

    for (const char* bad : {"0", "-3", "10001", "999999999"}) {
        script.clear();
        typeField(window->EditNumGeophones(), bad);
        EXPECT_EQ(script.beeps(), 1) << bad;
        EXPECT_EQ(window->EditNumGeophones()->text(), "12") << bad;
        EXPECT_EQ(window->model.numGeophone, 12) << bad;
    }
    script.clear();
    window->setChanged(false);
    typeField(window->EditNumGeophones(), "12.0");
    EXPECT_EQ(window->EditNumGeophones()->text(), "12");
    EXPECT_FALSE(window->isChanged());
    EXPECT_EQ(script.beeps(), 0);
}

TEST_F(ModelEdit, OffsetAndSpacingFields)
{
    window->CalcButton_Action();
    window->setChanged(false);
    typeField(window->EditShotOffset(), "10");
    EXPECT_FALSE(window->isChanged());
    typeField(window->EditShotOffset(), "12");
    EXPECT_EQ(window->model.shotOffset, 12);
    EXPECT_EQ(window->model.phones[1].x, 12);
    EXPECT_TRUE(window->isChanged());
    EXPECT_TRUE(window->CalcButton()->isEnabled());
    EXPECT_EQ(status(), "Model not yet calculated");

    // Zero: beep and the stored value comes back exactly, whatever the digits, as a typed value shows.
    window->model.spacing = 12.345;
    typeField(window->EditGeophoneSpace(), "0");
    EXPECT_EQ(script.beeps(), 1);
    EXPECT_EQ(window->EditGeophoneSpace()->text(), "12.345");
    // Leaving the field again without typing keeps 12.345.
    leave(window->EditGeophoneSpace());
    EXPECT_EQ(window->model.spacing, 12.345);
    // Typing another value is an edit like any other.
    typeField(window->EditGeophoneSpace(), "12.3");
    EXPECT_EQ(window->model.spacing, 12.3);

    // An empty field: no beep, no change.
    typeField(window->EditShotOffset(), "");
    EXPECT_EQ(script.beeps(), 1);
    EXPECT_EQ(window->model.shotOffset, 12);

    // In kilometres.
    window->_Unitskilometers_Action();
    typeField(window->EditGeophoneSpace(), "0.015");
    EXPECT_DOUBLE_EQ(window->model.spacing, 15);
}

TEST_F(ModelEdit, SpreadLengthKeepsWhatColumnThreeShows)
{
    loadExample();
    window->model.layers[1].dip = 2;
    window->model.layers[2].dip = -1;
    for (int mode : {1, 2}) {
        setMode(mode);
        window->updateLayers();
        const QStringList shownBefore = {cell(0, 1), cell(0, 3), cell(1, 1), cell(1, 3)};
        const double depth2 = window->model.layerDepth(window->model.profileLength(), 2);
        typeField(window->EditGeophoneSpace(), mode == 1 ? "20" : "10");
        EXPECT_NEAR(window->model.layerDepth(window->model.profileLength(), 2), depth2, 1e-9);
        window->updateLayers();
        EXPECT_EQ((QStringList{cell(0, 1), cell(0, 3), cell(1, 1), cell(1, 3)}), shownBefore) << mode;
    }
    test::grabToPng(window, "modeledit-depths");
}

TEST_F(ModelEdit, RefreshAllValuesRoundsTheTablesButNotTheSpreadAndStoresNothing)
{
    window->model.shotOffset = 12.345;
    window->model.updatePhones();
    window->calculateTimes();
    window->setChanged(false); // as read from a file
    Utilities::significantDigits = 2;
    window->refreshAllValues();
    EXPECT_EQ(window->EditShotOffset()->text(), "12.345");
    EXPECT_EQ(window->TimesListBox()->cell(0, 1), shown(12.345));
    EXPECT_EQ(cell(0, 2), shown(8000));
    leave(window->EditShotOffset());
    EXPECT_EQ(window->model.shotOffset, 12.345);
    EXPECT_FALSE(window->isChanged());
}

TEST_F(ModelEdit, UnitCommandsAndMenuEnabling)
{
    EXPECT_TRUE(window->_Unitskilometers_Action());
    EXPECT_EQ(window->distanceUnit, 1000);
    EXPECT_TRUE(window->_Unitsmetersm_Action());
    EXPECT_EQ(window->distanceUnit, 1);
    EXPECT_TRUE(window->_Unitskms_Action());
    EXPECT_EQ(window->speedUnit, 1000);
    EXPECT_FALSE(window->_Unitskms_Action());
    EXPECT_TRUE(window->_Unitsms_Action());
    EXPECT_TRUE(window->_Unitssecondss_Action());
    EXPECT_EQ(window->timeUnit, 1);
    EXPECT_TRUE(window->_Unitsmillisecondsms_Action());
    EXPECT_EQ(window->timeUnit, 0.001);
    EXPECT_FALSE(window->isChanged());

    auto item = [&](const char* name) { return window->menuItem(QString::fromLatin1(name)); };
    window->Event_EnableMenuItems();
    ASSERT_NE(item("FileSaveModel"), nullptr);
    EXPECT_FALSE(item("FileSaveModel")->enabled());
    EXPECT_EQ(item("FileSaveModel")->text(), "&Save Model...");
    EXPECT_EQ(item("EditCopyModel")->text(), "Copy &Model");
    for (const char* name : {"Unitskilometers", "Unitskms", "Unitsmetersm", "Unitsmillisecondsms", "Unitsms",
                             "Unitssecondss", "FileOpenModel", "FilePrint", "EditCopyModel"})
        EXPECT_TRUE(item(name)->enabled()) << name;
    // Enabled once the plot, data and section windows register their commands.
    for (const char* name : {"WindowPlot", "WindowData", "WindowSection"})
        EXPECT_EQ(item(name)->enabled(), window->hasMenuHandler(QString::fromLatin1(name))) << name;
    window->AddLayerButton()->click();
    window->Event_EnableMenuItems();
    EXPECT_TRUE(item("FileSaveModel")->enabled());
}

// Depth edits of the deepest finite base, under SP1 and SP2, and of the base above it: the saved model
// still holds the half-space's marker thickness.
TEST_F(ModelEdit, DepthEditsKeepTheHalfSpaceInTheSavedModel)
{
    loadExample();
    setMode(2);
    enter(1, 1, "43.15");
    enter(1, 3, "40");
    enter(0, 1, "12");
    ASSERT_EQ(script.beeps(), 0);
    ASSERT_NEAR(window->model.layerDepth(0, 2), 43.15, 1e-9);
    EXPECT_EQ(cell(2, 1), "infinite");
    window->CalcButton_Action();
    QTemporaryDir dir;
    const QString path = dir.filePath("depths.txt");
    ASSERT_TRUE(window->SaveModel(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Layer,3,9e+10,4000,"))) << lines[5].toStdString();
}

// A text that is not one number is refused whole, typed or pasted, in every field and cell of the model
// window: "1 234" is never taken as 1, nor "4.25<tab>33" as 4.25.
TEST_F(ModelEdit, TextThatIsNotOneNumberIsRefusedInTheFieldsAndCells)
{
    loadExample();
    for (const char* text : {"1 234", "12abc", "1,5", "4.25\t33", "20 m"}) {
        SCOPED_TRACE(text);
        script.clear();
        typeField(window->EditNumGeophones(), text);
        typeField(window->EditShotOffset(), text);
        typeField(window->EditGeophoneSpace(), text);
        EXPECT_EQ(script.beeps(), 3);
        EXPECT_EQ(window->model.numGeophone, 10);
        EXPECT_EQ(window->model.shotOffset, 10);
        EXPECT_EQ(window->model.spacing, 10);
        EXPECT_EQ(window->EditNumGeophones()->text(), "10");
        EXPECT_EQ(window->EditShotOffset()->text(), "10");
        EXPECT_EQ(window->EditGeophoneSpace()->text(), "10");

        const QStringList before = row(0);
        script.clear();
        for (int column = 1; column <= 3; ++column)
            enter(0, column, text);
        table().commitEdit();
        EXPECT_EQ(script.beeps(), 3);
        EXPECT_EQ(window->model.layers[1].thickness, 10);
        EXPECT_EQ(window->model.layers[1].velocity, 1000);
        EXPECT_EQ(window->model.layers[1].dip, 0);
        EXPECT_EQ(row(0), before);
        EXPECT_FALSE(window->isChanged());
    }

    // Pasted into a cell's editor from the clipboard, as the editor's own paste does.
    QApplication::clipboard()->setText(QStringLiteral("1 234"));
    script.clear();
    table().editCell(0, 2);
    ASSERT_NE(table().activeEditor(), nullptr);
    table().activeEditor()->selectAll();
    table().activeEditor()->paste();
    tab();
    table().commitEdit();
    EXPECT_EQ(script.beeps(), 1);
    EXPECT_EQ(window->model.layers[1].velocity, 1000);
}

} // namespace
} // namespace quorvel
