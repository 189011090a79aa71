// Keys pressed or released while a mouse button is down, on X: a click that leaves a field or a cell puts off
// the field's or cell's handling until the button is released, and a key typed meanwhile must neither be
// lost nor keep the release (and everything after it) from the program. Each road is queued in one batch
// and slowly; after it the program is idle with nothing held, the values typed are where they were typed,
// and a later key and Ctrl+S still work.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/queuedinput.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/unixbutton.h"
#include "framework/listbox.h"
#include "support/inputqueue.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using test::programIdle;
using test::queueKey;
using test::queueKeyEvent;
using test::queueMouse;
using test::runUntil;

enum class Road { CountThenOffset, LayerCellThenNextRow, ShiftClickOnOffset, PickThenNextCell };

struct ClickRoad {
    Road road;
    bool slowly;
};

void PrintTo(const ClickRoad& road, std::ostream* out)
{
    *out << static_cast<int>(road.road) << (road.slowly ? ", slowly" : ", in one batch");
}

class KeysDuringAClickOnX : public test::ProgramOnX, public ::testing::WithParamInterface<ClickRoad> {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
        ASSERT_TRUE(m_files.isValid());
        model->setChanged(false);
    }

    static void giveKeysTo(fw::Window* window)
    {
        ASSERT_NE(window, nullptr);
        window->bringToFront();
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == window; }));
    }

    // Each input event in turn: in one batch, all queued before the event loop runs; slowly, each once the
    // one before has been handled (or has been waited on for a while: a key held for good still lets the
    // road go on, to show what follows).
    void run(const std::vector<std::function<void()>>& events)
    {
        for (const auto& event : events) {
            event();
            if (GetParam().slowly)
                runUntil(programIdle, 2000);
        }
    }

    // A character key, pressed and released, into `window`.
    static std::function<void()> typed(QWindow* window, QChar c)
    {
        const int key = c == QLatin1Char('.') ? int(Qt::Key_Period) : int(c.toUpper().unicode());
        return [window, key, c] { queueKey(window, key, Qt::NoModifier, QString(c)); };
    }

    // The program idle, with no input and no button held.
    static void expectInputGoesOn()
    {
        EXPECT_TRUE(runUntil(programIdle, 5000)) << "input is held for good";
        EXPECT_FALSE(fw::inputHeldBack());
        EXPECT_FALSE(fw::mouseButtonHeld());
    }

    // Ctrl+S saves the model (to a file the script gives).
    void expectSaveByKey(QWindow* window)
    {
        const QString path = m_files.filePath(QStringLiteral("model.txt"));
        script.answerFile(path);
        queueKey(window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(runUntil([&] { return QFile::exists(path) && programIdle(); }, 5000))
            << "Ctrl+S did nothing";
        EXPECT_FALSE(model->isChanged());
    }

    QTemporaryDir m_files;
};

// The middle of a field's right end: a press there puts the cursor after its text.
QPoint rightEnd(const QWidget* field)
{
    return {field->width() - 3, field->height() / 2};
}

QPoint cellCenter(const fw::ListBox& table, int row, int column)
{
    return table.visualRect(table.model()->index(row, column)).center();
}

// `12` typed in the count field; the mouse pressed on the shot offset field; `8` pressed and released; the
// button released. The count is entered, the press gave the offset field the keys, and the 8 is typed there,
// after its text.
TEST_P(KeysDuringAClickOnX, AKeyBetweenAPressAndItsReleaseIsTypedAndInputGoesOn)
{
    const ClickRoad road = GetParam();
    QWindow* window = model->windowHandle();
    QLineEdit* count = model->EditNumGeophones();
    QLineEdit* offset = model->EditShotOffset();
    const QString offsetBefore = offset->text();
    switch (road.road) {
    case Road::CountThenOffset: {
        giveKeysTo(model);
        count->setFocus();
        count->selectAll();
        run({typed(window, u'1'), typed(window, u'2'),
             [&] { queueMouse(offset, rightEnd(offset), QEvent::MouseButtonPress); },
             [&] { queueKeyEvent(window, QEvent::KeyPress, Qt::Key_8, {}, QStringLiteral("8")); },
             [&] { queueKeyEvent(window, QEvent::KeyRelease, Qt::Key_8, {}, QStringLiteral("8")); },
             [&] { queueMouse(offset, rightEnd(offset), QEvent::MouseButtonRelease); }});
        expectInputGoesOn();
        EXPECT_EQ(model->model.numGeophone, 12);
        EXPECT_EQ(QApplication::focusWidget(), offset);
        EXPECT_EQ(offset->text(), offsetBefore + QStringLiteral("8"));
        // A later key: Tab leaves the offset field, which is entered.
        queueKey(window, Qt::Key_Tab, {}, QStringLiteral("\t"));
        EXPECT_TRUE(runUntil([&] { return model->model.shotOffset == 108 && programIdle(); }, 5000))
            << "the offset typed is not entered: " << model->model.shotOffset;
        expectSaveByKey(window);
        break;
    }
    case Road::ShiftClickOnOffset: {
        // Shift held over the press on the offset field, and let go before the button.
        giveKeysTo(model);
        count->setFocus();
        count->selectAll();
        run({typed(window, u'1'), typed(window, u'2'),
             [&] { queueKeyEvent(window, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier); },
             [&] { queueMouse(offset, rightEnd(offset), QEvent::MouseButtonPress, Qt::ShiftModifier); },
             [&] { queueKeyEvent(window, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier); },
             [&] { queueMouse(offset, rightEnd(offset), QEvent::MouseButtonRelease); }});
        expectInputGoesOn();
        EXPECT_EQ(model->model.numGeophone, 12);
        EXPECT_EQ(QApplication::focusWidget(), offset);
        EXPECT_EQ(offset->text(), offsetBefore);
        expectSaveByKey(window);
        break;
    }
    case Road::LayerCellThenNextRow: {
        // Layer 1's thickness edited to 5; `7` pressed over a press on the half-space's velocity and let go
        // before the button. The thickness is entered, and the 7 goes to the cell the click opens.
        model->AddLayerButton()->click();
        giveKeysTo(model);
        fw::ListBox& layers = *model->ListBox1();
        ASSERT_EQ(layers.rowCount(), 2);
        layers.editCell(0, 1);
        ASSERT_NE(layers.activeEditor(), nullptr);
        layers.activeEditor()->selectAll();
        QWidget* cells = layers.viewport();
        const QPoint velocity = cellCenter(layers, 1, 2);
        run({typed(window, u'5'), [&] { queueMouse(cells, velocity, QEvent::MouseButtonPress); },
             [&] { queueKeyEvent(window, QEvent::KeyPress, Qt::Key_7, {}, QStringLiteral("7")); },
             [&] { queueKeyEvent(window, QEvent::KeyRelease, Qt::Key_7, {}, QStringLiteral("7")); },
             [&] { queueMouse(cells, velocity, QEvent::MouseButtonRelease); }});
        expectInputGoesOn();
        EXPECT_EQ(model->model.layers[1].thickness, 5);
        ASSERT_NE(layers.activeEditor(), nullptr) << "the clicked cell is not being edited";
        EXPECT_EQ(layers.currentIndex(), layers.model()->index(1, 2));
        EXPECT_EQ(layers.activeEditor()->text(), "7");
        // A later key: Return enters it.
        queueKey(window, Qt::Key_Return, {}, QStringLiteral("\r"));
        EXPECT_TRUE(runUntil([&] { return !layers.isEditing() && programIdle(); }, 5000));
        EXPECT_EQ(model->model.layers[2].velocity, 7);
        expectSaveByKey(window);
        break;
    }
    case Road::PickThenNextCell: {
        // Geophone 1's forward time typed as 4.5, then `2` held over a press on geophone 2's: the pick is
        // 4.52, and the clicked cell is edited.
        model->OpenDataWindow();
        QPointer<DataWindow> data = model->myDataWindow;
        ASSERT_NE(data, nullptr);
        giveKeysTo(data);
        QWindow* dataWindow = data->windowHandle();
        fw::ListBox& picks = *data->DataListBox();
        picks.editCell(0, 1);
        ASSERT_NE(picks.activeEditor(), nullptr);
        QWidget* cells = picks.viewport();
        const QPoint next = cellCenter(picks, 1, 1);
        run({typed(dataWindow, u'4'), typed(dataWindow, u'.'), typed(dataWindow, u'5'),
             [&] { queueKeyEvent(dataWindow, QEvent::KeyPress, Qt::Key_2, {}, QStringLiteral("2")); },
             [&] { queueMouse(cells, next, QEvent::MouseButtonPress); },
             [&] { queueKeyEvent(dataWindow, QEvent::KeyRelease, Qt::Key_2, {}, QStringLiteral("2")); },
             [&] { queueMouse(cells, next, QEvent::MouseButtonRelease); }});
        expectInputGoesOn();
        EXPECT_EQ(picks.cell(0, 1), "4.52");
        ASSERT_NE(picks.activeEditor(), nullptr) << "the clicked cell is not being edited";
        EXPECT_EQ(picks.currentIndex(), picks.model()->index(1, 1));
        // Later keys: 3 and Return give geophone 2 its pick.
        queueKey(dataWindow, Qt::Key_3, {}, QStringLiteral("3"));
        queueKey(dataWindow, Qt::Key_Return, {}, QStringLiteral("\r"));
        EXPECT_TRUE(runUntil([&] { return !picks.isEditing() && programIdle(); }, 5000));
        EXPECT_EQ(picks.cell(1, 1), "3");
        data->changed = false;
        break;
    }
    }
}

std::vector<ClickRoad> clickRoads()
{
    std::vector<ClickRoad> roads;
    for (const Road road : {Road::CountThenOffset, Road::LayerCellThenNextRow, Road::ShiftClickOnOffset,
                            Road::PickThenNextCell})
        for (const bool slowly : {false, true})
            roads.push_back({road, slowly});
    return roads;
}

std::string clickRoadName(const ::testing::TestParamInfo<ClickRoad>& named)
{
    static const char* const roads[] = {"CountThenOffset", "LayerCellThenNextRow", "ShiftClickOnOffset",
                                        "PickThenNextCell"};
    return std::string(roads[static_cast<int>(named.param.road)]) +
           (named.param.slowly ? "_Slowly" : "_InOneBatch");
}

INSTANTIATE_TEST_SUITE_P(FieldsAndCells, KeysDuringAClickOnX, ::testing::ValuesIn(clickRoads()),
                         clickRoadName);

} // namespace
} // namespace quorvel
