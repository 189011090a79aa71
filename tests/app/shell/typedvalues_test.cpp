// A value typed into a spread field or a layer cell and not left yet, then a button clicked with its
// press and release delivered back to back (as a quick click or xdotool gives them): every button and
// command enters the value before it acts, or stops with the refusal said; a question raised by the
// value waits until the click is over and decides whether the button acts.
#include "activemodelwindowtest.h"

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefswindow.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/menu.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

class TypedValues : public test::ActiveModelWindowTest {
  protected:
    // Clicks a layer cell (which starts editing it) and types over its text, without leaving it.
    void typeIntoCell(int row, int column, const QString& text)
    {
        fw::ListBox& box = layers();
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {},
                          box.visualRect(box.model()->index(row, column)).center());
        QLineEdit* editor = box.activeEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }

    // Clicks a spread field and types over its text, without leaving it.
    static void typeIntoField(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // Press and release delivered together, with no turn of the event loop between them.
    static void click(QWidget* button)
    {
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // What the event loop still has to run after the click (a late cell or field action).
    static void settle()
    {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    std::vector<std::string> askedTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& asked : script.asked())
            texts.push_back(asked.text.toStdString());
        return texts;
    }
};

// Every button of the model window and the preferences, and commands through a shortcut and a menu,
// with a velocity still in layer 1's cell and with a shot offset still in its field.
TEST_F(TypedValues, EveryButtonAndCommandEntersTheValueStillBeingTyped)
{
    model->OpenDataWindow();
    settle();
    activate(model);

    enum class After { Kept, RowGone, LayersReplaced };
    struct Command {
        const char* name;
        std::function<void()> run;
        // What becomes of a velocity typed into layer 1: kept; gone with its row (Delete Layer deletes
        // the row being edited); or replaced by the command's own layers (Model from Plot).
        After velocity = After::Kept;
    };
    const Command commands[] = {
        {"Add Layer", [&] { click(model->AddLayerButton()); }},
        {"Delete Layer", [&] { click(model->DeleteLayerButton()); }, After::RowGone},
        {"Update Times and Plots", [&] { click(model->CalcButton()); }},
        {"Model from Plot",
         [&] {
             script.answerOk(); // a changed spread: the line fits were laid for another one
             click(model->FromPlotButton());
         },
         After::LayersReplaced},
        {"Preferences OK",
         [&] {
             PrefsWindow* prefs = PrefsWindow::instance();
             prefs->show();
             click(prefs->OKButton());
         }},
        {"Units > km/s",
         [&] {
             QMenuBar* bar = qobject_cast<QMenuBar*>(model->menuWidget());
             fw::MenuItem* units = model->menuItem(QStringLiteral("UnitsMenu"));
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(units->action()).center());
             QCoreApplication::processEvents(); // the value is entered before the menu opens
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             QAction* kms = Menu::instance().item("Unitskms")->action();
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(kms).center());
             EXPECT_EQ(model->speedUnit, 1000);
             model->ChangeTomps();
         }},
        {"the data window's Ctrl+P, cancelled",
         [&] {
             DataWindow* data = model->myDataWindow;
             activate(data);
             script.answerCancel();
             QTest::keyClick(data->DataListBox(), Qt::Key_P, Qt::ControlModifier);
             EXPECT_EQ(script.asked().size(), 1u);
         }},
        {"Ctrl+P, cancelled",
         [&] {
             script.answerCancel();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
         }},
    };

    double velocity = 1200;
    double offset = 20;
    for (const Command& command : commands) {
        for (bool inCell : {true, false}) {
            SCOPED_TRACE(std::string(command.name) + (inCell ? ", velocity cell" : ", shot offset field"));
            activate(model);
            while (model->model.layerCount() < 3)
                model->AddLayerButton()->click();
            model->CalcButton()->click();
            // Opening the plot offers Model from Plot, with line fits laid for the model as it is.
            model->OpenPlotWindow();
            settle(); // the plot window's own activation comes first
            activate(model);
            // An entered edit makes the times stale, which enables Update Times and Plots.
            typeIntoCell(1, 1, QString::number(5 + velocity / 1000));
            QTest::keyClick(layers().activeEditor(), Qt::Key_Tab);
            QCoreApplication::processEvents(); // the edit Tab ended is entered from the event loop
            ASSERT_TRUE(model->CalcButton()->isEnabled());
            ASSERT_TRUE(model->FromPlotButton()->isEnabled());
            const double secondVelocity = model->model.layers[2].velocity;
            script.clear();
            velocity += 100; // three significant digits, as the table shows it
            offset += 1;
            if (inCell)
                typeIntoCell(0, 2, QString::number(velocity));
            else
                typeIntoField(model->EditShotOffset(), QString::number(offset));

            command.run();
            const ModelDocument afterCommand = model->model;
            settle();

            EXPECT_FALSE(layers().isEditing());
            if (!inCell) {
                EXPECT_EQ(afterCommand.shotOffset, offset) << "not entered before the command";
                EXPECT_EQ(model->model.shotOffset, offset);
            } else if (command.velocity == After::Kept) {
                EXPECT_EQ(afterCommand.layers[1].velocity, velocity) << "not entered before the command";
                EXPECT_EQ(model->model.layers[1].velocity, velocity);
                EXPECT_EQ(layers().cell(0, 2), QString::number(velocity));
            } else if (command.velocity == After::RowGone) {
                EXPECT_EQ(model->model.layers[1].velocity, secondVelocity) << "entered into the layer below";
            } else {
                EXPECT_NE(model->model.layers[1].velocity, velocity) << "entered over the inverted model";
                EXPECT_EQ(model->StatusText()->text(),
                          "Model derived from plot lines produced times and curves ");
            }
            for (const auto& asked : script.unanswered())
                ADD_FAILURE() << "a dialog without an answer: " << asked.text.toStdString();
            script.clear();
        }
    }
    EXPECT_EQ(quits, 0);

    // With the times up to date, a value typed and not entered makes Update Times and Plots ready for it:
    // one click enters it and calculates.
    for (bool inCell : {true, false}) {
        SCOPED_TRACE(inCell ? "velocity cell" : "shot offset field");
        activate(model);
        if (model->CalcButton()->isEnabled())
            click(model->CalcButton());
        ASSERT_FALSE(model->CalcButton()->isEnabled());
        if (inCell)
            typeIntoCell(0, 2, QStringLiteral("3300"));
        else
            typeIntoField(model->EditShotOffset(), QStringLiteral("44"));
        click(model->CalcButton());
        settle();
        EXPECT_EQ(model->model.layers[1].velocity, 3300);
        EXPECT_EQ(model->StatusText()->text().toStdString(), "Model shown produced times and curves");
        EXPECT_EQ(model->model.shotOffset, inCell ? offset : 44);
        EXPECT_FALSE(model->CalcButton()->isEnabled()) << "Update Times and Plots did not run";
    }
}

// A count with a fraction, typed and left with Tab, is refused as a count out of range is: a beep, and the
// field shows the count kept. It is never cut to the count it starts with.
TEST_F(TypedValues, AGeophoneCountWithAFractionIsRefused)
{
    QLineEdit* field = model->EditNumGeophones();
    const int count = model->model.numGeophone;
    for (const char* typed : {"10.9", "7.5", "12.000001"}) {
        SCOPED_TRACE(typed);
        script.clear();
        typeIntoField(field, QString::fromLatin1(typed));
        ASSERT_EQ(field->text(), QString::fromLatin1(typed));
        QTest::keyClick(field, Qt::Key_Tab);
        settle();
        EXPECT_FALSE(field->hasFocus()) << "Tab left the field";
        EXPECT_EQ(script.beeps(), 1);
        EXPECT_EQ(model->model.numGeophone, count);
        EXPECT_EQ(field->text(), QString::number(count));
        EXPECT_EQ(model->TimesListBox()->rowCount(), count);
    }
    // A whole number written with a fraction's digits is the count it reads as.
    script.clear();
    typeIntoField(field, QStringLiteral("12.0"));
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    EXPECT_EQ(script.beeps(), 0);
    EXPECT_EQ(model->model.numGeophone, 12);
    EXPECT_EQ(field->text(), QStringLiteral("12"));
}

// A refused value pending when a button or command comes: the command stops, and says why.
TEST_F(TypedValues, ACommandStoppedByARefusedValueSaysWhy)
{
    model->AddLayerButton()->click();
    model->CalcButton()->click();
    activate(model);

    struct Case {
        const char* what;
        std::function<void()> type;
        std::function<void()> command;
        const char* message;
        std::function<bool()> commandRan;
    };
    const int layersBefore = model->model.layerCount();
    const Case cases[] = {
        {"0 geophones, Ctrl+Q", [&] { typeIntoField(model->EditNumGeophones(), QStringLiteral("0")); },
         [&] { QTest::keyClick(model->EditNumGeophones(), Qt::Key_Q, Qt::ControlModifier); },
         "The number of geophones cannot be \"0\": it must be a whole number from 1 to 10000.",
         [&] { return quits != 0; }},
        {"10.9 geophones, Ctrl+Q", [&] { typeIntoField(model->EditNumGeophones(), QStringLiteral("10.9")); },
         [&] { QTest::keyClick(model->EditNumGeophones(), Qt::Key_Q, Qt::ControlModifier); },
         "The number of geophones cannot be \"10.9\": it must be a whole number from 1 to 10000.",
         [&] { return quits != 0; }},
        {"spacing 0, the Units menu opened for km/s",
         [&] { typeIntoField(model->EditGeophoneSpace(), QStringLiteral("0")); },
         [&] {
             QMenuBar* bar = qobject_cast<QMenuBar*>(model->menuWidget());
             fw::MenuItem* units = model->menuItem(QStringLiteral("UnitsMenu"));
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(units->action()).center());
             QCoreApplication::processEvents();
             EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu opened over the refusal";
         },
         "The geophone spacing cannot be \"0\": it must be a number greater than 0.",
         [&] { return model->speedUnit != 1; }},
        {"velocity 0, Add Layer", [&] { typeIntoCell(0, 2, QStringLiteral("0")); },
         [&] { click(model->AddLayerButton()); },
         "Layer 1's velocity cannot be \"0\": it must be greater than 0.",
         [&] { return model->model.layerCount() != layersBefore; }},
        // The times table, emptied here, is written again by any calculation of the times.
        {"dip 95, Update",
         [&] {
             model->TimesListBox()->setRowCount(0);
             typeIntoCell(0, 3, QStringLiteral("95"));
         },
         [&] { click(model->CalcButton()); },
         "Layer 1's dip cannot be \"95\": it must lie between -90 and 90 degrees.",
         [&] { return model->TimesListBox()->rowCount() != 0; }},
        {"thickness -5, Delete Layer", [&] { typeIntoCell(0, 1, QStringLiteral("-5")); },
         [&] { click(model->DeleteLayerButton()); },
         "Layer 1's thickness cannot be \"-5\": it must be 0 or more.",
         [&] { return model->model.layerCount() != layersBefore; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activate(model);
        const ModelDocument before = model->model;
        script.clear();
        model->StatusText()->setText(QStringLiteral("before the command"));
        c.type();
        ASSERT_TRUE(model->CalcButton()->isEnabled()) << "typing makes Update Times and Plots ready";
        script.answerOk();
        c.command();
        settle();
        EXPECT_EQ(askedTexts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(c.commandRan());
        // The value refused, nothing changed: nothing is left to update.
        EXPECT_FALSE(model->CalcButton()->isEnabled());
        EXPECT_EQ(model->model.numGeophone, before.numGeophone);
        EXPECT_EQ(model->model.spacing, before.spacing);
        EXPECT_EQ(model->model.layers[1].velocity, before.layers[1].velocity);
        EXPECT_EQ(model->model.layers[1].thickness, before.layers[1].thickness);
        EXPECT_EQ(model->model.layers[1].dip, before.layers[1].dip);
        EXPECT_GE(script.beeps(), 1);
    }

    // A depth that its own message refuses says that message, once.
    model->AddLayerButton()->click();
    Utilities::UseLayerDips = 2;
    model->ToggleDipDisplay();
    activate(model);
    script.clear();
    ASSERT_EQ(layers().rowCount(), 3);
    typeIntoCell(1, 1, QStringLiteral("1"));
    script.answerOk();
    click(model->AddLayerButton());
    settle();
    EXPECT_EQ(askedTexts(),
              std::vector<std::string>{
                  "Interface is shallower than layer above. Decrease depth of layer above first."});
    EXPECT_EQ(layers().rowCount(), 3);

    // Left by a click on a control that is no command, a refusal stays a beep.
    script.clear();
    typeIntoCell(0, 2, QStringLiteral("0"));
    QTest::mouseClick(model->EditShotOffset(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(script.beeps(), 1);
}

// Fewer geophones typed while the data window holds unsaved times: the question waits until the mouse
// is released on the button, and its answer decides whether the button acts.
TEST_F(TypedValues, TheQuestionOfALowerCountWaitsForTheClickAndDecidesTheButton)
{
    model->OpenDataWindow();
    QPointer<DataWindow> data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    data->DataListBox()->setCell(2, 1, QStringLiteral("12.5"));
    data->DataListBox_Change();
    ASSERT_TRUE(data->changed);
    settle(); // the data window's own activation comes first
    activate(model);

    for (const char* answer : {"Yes", "No"}) {
        SCOPED_TRACE(answer);
        const bool yes = QString::fromLatin1(answer) == QLatin1String("Yes");
        const int count = model->model.numGeophone;
        const int rows = layers().rowCount();
        script.clear();
        typeIntoField(model->EditNumGeophones(), QString::number(count - 2));

        QTest::mousePress(model->AddLayerButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(script.asked().empty()) << "asked while the button is held";
        EXPECT_TRUE(model->AddLayerButton()->isDown());

        script.answerButton(QString::fromLatin1(answer));
        QTest::mouseRelease(model->AddLayerButton(), Qt::LeftButton);
        settle();
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_TRUE(
            script.asked()[0].text.startsWith("Changing number of geophones will remove some unsaved data"));
        EXPECT_EQ(script.asked()[0].answeredWith.toStdString(), answer);
        EXPECT_FALSE(model->AddLayerButton()->isDown());
        EXPECT_EQ(layers().rowCount(), yes ? rows + 1 : rows) << "the answer decides whether Add Layer acts";
        EXPECT_EQ(model->model.numGeophone, yes ? count - 2 : count);
        EXPECT_EQ(model->EditNumGeophones()->text(), QString::number(model->model.numGeophone));
        data->DataListBox_Change(); // unsaved again
        activate(model);
    }

    // Pressed and released together: the same question, then Add Layer.
    script.clear();
    const int rows = layers().rowCount();
    typeIntoField(model->EditNumGeophones(), QStringLiteral("3"));
    script.answerButton(QStringLiteral("Yes"));
    click(model->AddLayerButton());
    settle();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(model->model.numGeophone, 3);
    EXPECT_EQ(layers().rowCount(), rows + 1);
}

} // namespace
} // namespace quorvel
