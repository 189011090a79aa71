// Each plot window keeps its own View settings: two model windows, each with its plot, the View
// commands chosen from each plot's own menu bar. A choice changes what its plot draws and nothing
// else, and each plot's View menu reads that plot's settings whatever the other chose.
#include "plotfixture.h"

#include "support/menuclicks.h"

#include <QMenu>

#include <array>
#include <string>

using namespace quorvel;
using quorvel::test::PlotWindowTest;

namespace {

// Model points, data points, line fits.
using ViewState = std::array<bool, 3>;

const char* const kItems[] = {"ViewModelPoints", "ViewDataPoints", "ViewHideModelLines"};

// What a plot draws, read from its canvas: the model markers and their legend rows, the observed
// markers' legend rows and error bars, and the line fits.
ViewState drawn(PlotWindow& p)
{
    const SectionCanvas& c = *p.myPlotCanvas();
    const PlotPoints& d = *c.points;
    const auto rowShown = [&d](const char* label) {
        const LegendRow* row = d.legendRow(label);
        return row && row->marker != Utilities::noSymbol;
    };
    const bool model = d.shape.size() > 2 &&
                       d.shape[static_cast<std::size_t>(modelForwardSlot(1))] == Utilities::circleSymbol;
    EXPECT_EQ(rowShown("Forward Calc."), model);
    EXPECT_EQ(rowShown("Reverse Calc."), model);
    const bool data = rowShown("Forward Obs.");
    EXPECT_EQ(rowShown("Reverse Obs."), data);
    EXPECT_EQ(d.showErrorBars, data);
    return {model, data, c.showLines};
}

// What the plot's own View menu offers, as its texts read when the menu opens from its bar.
ViewState offered(PlotWindow& p)
{
    QMenu* menu = test::openMenu(&p, QStringLiteral("ViewMenu"));
    EXPECT_NE(menu, nullptr);
    ViewState shown{};
    const QString hide[] = {QStringLiteral("Hide &Model Points"), QStringLiteral("Hide &Data Points"),
                            QStringLiteral("Hide &Line Fits")};
    const QString show[] = {QStringLiteral("Show &Model Points"), QStringLiteral("Show &Data Points"),
                            QStringLiteral("Show &Line Fits")};
    for (std::size_t k = 0; k < 3; ++k) {
        const QString text = p.menuItem(QString::fromLatin1(kItems[k]))->text();
        EXPECT_TRUE(text == hide[k] || text == show[k]) << text.toStdString();
        shown[k] = text == hide[k]; // the item offers the opposite of the state
    }
    if (menu)
        menu->close();
    QCoreApplication::processEvents();
    return shown;
}

std::string describe(const ViewState& s)
{
    return std::string(s[0] ? "+" : "-") + "model " + (s[1] ? "+" : "-") + "data " + (s[2] ? "+" : "-") +
           "lines";
}

class ViewSettings : public PlotWindowTest {
  protected:
    // Chooses a View command from the plot's own menu bar.
    static void chooseView(PlotWindow& p, const char* item)
    {
        test::choose(test::openMenu(&p, QStringLiteral("ViewMenu")), QString::fromLatin1(item));
        QCoreApplication::processEvents();
    }

    // Both plots draw what their settings say, and each one's menu offers the opposite.
    void expectBoth(const ViewState& first, const ViewState& second)
    {
        PlotWindow* plots[] = {plot, other};
        const ViewState wanted[] = {first, second};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "the first model window's plot" : "the second model window's plot");
            EXPECT_EQ(describe(drawn(*plots[i])), describe(wanted[i]));
            EXPECT_EQ(describe(offered(*plots[i])), describe(wanted[i]));
        }
    }

    PlotWindow* other = nullptr;
};

} // namespace

TEST_F(ViewSettings, EachPlotKeepsItsOwnAndItsMenuReadsThem)
{
    // The first plot hides its data and model points before the second plot opens.
    openPlot();
    chooseView(*plot, "ViewDataPoints");
    chooseView(*plot, "ViewModelPoints");
    auto* second = new ModelTable();
    second->open();
    second->show();
    other = second->OpenPlotWindow();
    ASSERT_NE(other, nullptr);
    expectBoth({false, false, true}, {true, true, true});

    // Every View command in either plot changes that plot alone.
    ViewState states[2] = {{false, false, true}, {true, true, true}};
    for (int i : {1, 0}) {
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(kItems[k]) + (i == 0 ? " in the first plot" : " in the second plot"));
            chooseView(i == 0 ? *plot : *other, kItems[k]);
            states[i][k] = !states[i][k];
            expectBoth(states[0], states[1]);
        }
    }

    // A unit switch rebuilds the first plot with its own settings.
    chooseView(*other, "ViewModelPoints");
    chooseView(*plot, "ViewDataPoints");
    states[1][0] = !states[1][0];
    states[0][1] = !states[0][1];
    test::choose(test::openMenu(plot, QStringLiteral("UnitsMenu")), QStringLiteral("Unitssecondss"));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->timeUnit, 1);
    expectBoth(states[0], states[1]);
}
