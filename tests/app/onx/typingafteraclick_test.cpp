// Keys typed after a click on another cell of the row being edited, through the X server as a user types
// them: they go to the cell clicked, typed at once or a while after the click or with the button still held,
// the program reading each as it comes or finding them all waiting at once. Then Tab enters the cell.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/queuedinput.h"
#include "app/shell/unixbutton.h"
#include "framework/listbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using test::runUntil;

enum class Table { Layers, Data };

enum class Pace {
    After5ms,
    After100ms,
    After200ms,
    WhileHeld,           // pressed, typed, released
    InOneBatch,          // click and keys all waiting when the program looks
    WhileHeldInOneBatch, // the same with the keys typed while the button is held
};

struct Road {
    Table table;
    Pace pace;
};

const char* nameOf(Pace pace)
{
    switch (pace) {
    case Pace::After5ms:
        return "After5ms";
    case Pace::After100ms:
        return "After100ms";
    case Pace::After200ms:
        return "After200ms";
    case Pace::WhileHeld:
        return "WhileHeld";
    case Pace::InOneBatch:
        return "InOneBatch";
    case Pace::WhileHeldInOneBatch:
        return "WhileHeldInOneBatch";
    }
    return "";
}

std::string nameOf(const Road& road)
{
    return std::string(road.table == Table::Layers ? "LayerTable_" : "DataTable_") + nameOf(road.pace);
}

void PrintTo(const Road& road, std::ostream* out)
{
    *out << nameOf(road);
}

// The view's complaints of an edit it would not start ("edit: editing failed"), as written on stderr.
class EditComplaints {
  public:
    EditComplaints()
    {
        s_seen = &m_seen;
        s_before = qInstallMessageHandler(&note);
    }
    ~EditComplaints()
    {
        qInstallMessageHandler(s_before);
        s_seen = nullptr;
    }
    EditComplaints(const EditComplaints&) = delete;
    EditComplaints& operator=(const EditComplaints&) = delete;

    const QStringList& seen() const { return m_seen; }

  private:
    static void note(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_seen && text.startsWith(QLatin1String("edit:")))
            s_seen->append(text);
        if (s_before)
            s_before(type, context, text);
    }

    static inline QStringList* s_seen = nullptr;
    static inline QtMessageHandler s_before = nullptr;
    QStringList m_seen;
};

class TypingAfterAClickOnX : public test::ProgramOnX, public ::testing::WithParamInterface<Road> {
  protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "no xdotool";
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
    }

    // xdotool's commands through the X server, the program running meanwhile; once they are done, the program
    // has read all they led the server to send it.
    static void typeSlowly(const QStringList& commands)
    {
        QProcess typist;
        typist.start(QStringLiteral("xdotool"), commands);
        ASSERT_TRUE(typist.waitForStarted());
        EXPECT_TRUE(runUntil([&] { return typist.state() == QProcess::NotRunning; }));
        EXPECT_EQ(typist.exitCode(), 0);
        EXPECT_TRUE(test::everythingSentIsIn());
    }

    // The same, all with the X server before the program reads any of it.
    static void typeInOneBatch(const QStringList& commands)
    {
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), commands), 0);
        EXPECT_TRUE(test::everythingSentIsIn());
    }

    // Where xdotool points at the middle of a cell.
    static QStringList pointAt(const fw::ListBox& table, int row, int column)
    {
        const QPoint at =
            table.viewport()->mapToGlobal(table.visualRect(table.model()->index(row, column)).center());
        return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
    }
};

// A cell of the table opened by a click, its text selected and `3` typed; one click on another cell of that
// row (selected now), `95` typed at the road's pace, then Tab. The first cell holds 3, the clicked one 95,
// both entered, and the view never refused to open a cell.
TEST_P(TypingAfterAClickOnX, KeysTypedAfterAClickGoToTheCellClicked)
{
    const Road road = GetParam();
    fw::ListBox* table = nullptr;
    int row = 0;
    int edited = 0;
    int clicked = 0;
    if (road.table == Table::Layers) {
        // Layer 1's thickness, then its velocity.
        model->AddLayerButton()->click();
        giveKeysTo(model);
        table = model->ListBox1();
        ASSERT_EQ(table->rowCount(), 2);
        edited = 1;
        clicked = 2;
    } else {
        // Geophone 2's reverse time, then its forward time.
        model->OpenDataWindow();
        QPointer<DataWindow> data = model->myDataWindow;
        ASSERT_NE(data, nullptr);
        giveKeysTo(data);
        table = data->DataListBox();
        ASSERT_GE(table->rowCount(), 2);
        row = 1;
        edited = data->revTimeColumn;
        clicked = 1;
    }
    const EditComplaints complaints;

    // The first cell: a click opens it.
    ASSERT_NO_FATAL_FAILURE(
        typeSlowly(pointAt(*table, row, edited) << QStringLiteral("click") << QStringLiteral("1")));
    ASSERT_TRUE(runUntil(test::programIdle));
    ASSERT_NE(table->activeEditor(), nullptr) << "the click opened no cell";
    ASSERT_EQ(table->currentIndex(), table->model()->index(row, edited));
    table->activeEditor()->selectAll();
    ASSERT_NO_FATAL_FAILURE(typeSlowly({QStringLiteral("key"), QStringLiteral("3")}));
    ASSERT_TRUE(runUntil([&] { return test::programIdle() && table->activeEditor(); }));
    ASSERT_EQ(table->activeEditor()->text(), QStringLiteral("3"));

    QStringList keys = pointAt(*table, row, clicked);
    const QStringList typed = {QStringLiteral("key"), QStringLiteral("9"), QStringLiteral("5")};
    const QStringList tab = {QStringLiteral("key"), QStringLiteral("Tab")};
    const auto after = [](const char* seconds) {
        return QStringList{QStringLiteral("sleep"), QString::fromLatin1(seconds)};
    };
    switch (road.pace) {
    case Pace::After5ms:
    case Pace::After100ms:
    case Pace::After200ms:
        keys << QStringLiteral("click") << QStringLiteral("1")
             << after(road.pace == Pace::After5ms     ? "0.005"
                      : road.pace == Pace::After100ms ? "0.1"
                                                      : "0.2")
             << typed << tab;
        break;
    case Pace::InOneBatch:
        keys << QStringLiteral("click") << QStringLiteral("1") << typed << tab;
        break;
    case Pace::WhileHeld:
        keys << QStringLiteral("mousedown") << QStringLiteral("1") << after("0.1") << typed << after("0.1")
             << QStringLiteral("mouseup") << QStringLiteral("1") << tab;
        break;
    case Pace::WhileHeldInOneBatch:
        keys << QStringLiteral("mousedown") << QStringLiteral("1") << typed << QStringLiteral("mouseup")
             << QStringLiteral("1") << tab;
        break;
    }
    if (road.pace == Pace::InOneBatch || road.pace == Pace::WhileHeldInOneBatch)
        typeInOneBatch(keys);
    else
        ASSERT_NO_FATAL_FAILURE(typeSlowly(keys));
    EXPECT_TRUE(runUntil([] { return test::programIdle() && !fw::inputHeldBack(); }, 5000));

    EXPECT_EQ(table->cell(row, edited), QStringLiteral("3"));
    EXPECT_EQ(table->cell(row, clicked), QStringLiteral("95"));
    if (road.table == Table::Layers) {
        EXPECT_EQ(model->model.layers[1].thickness, 3);
        EXPECT_EQ(model->model.layers[1].velocity, 95);
    }
    // Tab walked on from the clicked cell.
    EXPECT_NE(table->currentIndex(), table->model()->index(row, clicked));
    EXPECT_TRUE(complaints.seen().isEmpty()) << complaints.seen().join(QLatin1Char('\n')).toStdString();
}

std::vector<Road> roads()
{
    std::vector<Road> all;
    for (const Table table : {Table::Layers, Table::Data})
        for (const Pace pace : {Pace::After5ms, Pace::After100ms, Pace::After200ms, Pace::WhileHeld,
                                Pace::InOneBatch, Pace::WhileHeldInOneBatch})
            all.push_back({table, pace});
    return all;
}

INSTANTIATE_TEST_SUITE_P(BothTables, TypingAfterAClickOnX, ::testing::ValuesIn(roads()),
                         [](const ::testing::TestParamInfo<Road>& road) { return nameOf(road.param); });

} // namespace
} // namespace quorvel
