/*
 * Test fixture that starts the whole program against a configuration folder of its own, deleting
 * the preferences file before the start and after the close, so that each test begins without it.
 * SetUp must run before any helper, since they all go through `app`, `model` or `plot`; `plot`
 * stays null until openPlot is called. TearDown also resets the process-wide Utilities settings,
 * which would otherwise carry into the next test.
 */
#pragma once

#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefslocation.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/menu.h"
#include "app/shell/utilities.h"
#include "core/model/constants.h"
#include "core/plot/linething.h"
#include "framework/folders.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"
#include "support/closeprogram.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel::test {

// A plot window opened from a started program, with scripted dialogs and a configuration
// folder of these tests' own.
class PlotWindowTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Static, so it is worked out once per process: a later SetUp would read the value already
        // set below and append "-plotwindow" a second time.
        static const QByteArray folder =
            (qEnvironmentVariable("XDG_CONFIG_HOME", QDir::temp().filePath("quorvel-config")) + "-plotwindow")
                .toUtf8();
        qputenv("XDG_CONFIG_HOME", folder);
        QFile::remove(preferencesFilePath());
        fw::setResourceFolder(QStringLiteral(QUORVEL_RESOURCE_DIR));
        app = std::make_unique<App>();
        // Both hooks are set to do nothing before the program starts.
        app->setTerminateFunction([] {});
        ModelTable::savePrefs = [] {};
        app->start();
        // `model` is only as valid as the program that owns it; TearDown's closeProgram ends both.
        model = ModelTable::existingDefaultWindow();
    }

    void TearDown() override
    {
        test::closeProgram(app);
        QFile::remove(preferencesFilePath());
        Utilities::UseReduction = false;
        Utilities::useErrorBars = false;
        Utilities::FirstGeophone = 0;
    }

    PlotWindow* openPlot()
    {
        plot = model->OpenPlotWindow();
        return plot;
    }

    // Sets the model's layers (thickness, velocity, dip; the last is the half-space) and its table.
    void setLayers(const std::vector<layer>& layers)
    {
        ModelDocument& doc = model->model;
        // Entry 0 is left as it was and the given layers fill entries 1 to n. With three layers
        // the vector holds four entries, and entry 3 takes halfSpaceThickness whatever thickness
        // was passed.
        doc.layers.resize(layers.size() + 1);
        for (std::size_t i = 0; i < layers.size(); ++i)
            doc.layers[i + 1] = layers[i];
        doc.layers.back().thickness = halfSpaceThickness;
        fw::ListBox& box = *model->ListBox1();
        // Rows are only added, numbered from 1, until there is at least one per layer; extra rows
        // are never removed.
        while (box.rowCount() < static_cast<int>(layers.size()))
            box.addRow(QString::number(box.rowCount() + 1));
        model->updateLayers();
    }

    // A three-layer model with dipping interfaces under ten geophones 5 m from the shots.
    void dippingModel()
    {
        model->EditShotOffset()->setText(QStringLiteral("5"));
        model->EditShotOffset_LostFocus();
        setLayers({{8, 600, 1}, {15, 1800, -2}, {0, 4200, 0}});
    }

    SectionCanvas& canvas() { return *plot->myPlotCanvas(); }

    static void mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
    {
        const QPointF p(x, y);
        QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    // Drags a line fit by its midpoint.
    void dragLine(LineThing& line, int dx, int dy)
    {
        mouse(&canvas(), QEvent::MouseButtonPress, line.x, line.y, Qt::LeftButton, Qt::LeftButton);
        mouse(&canvas(), QEvent::MouseMove, line.x + dx / 2, line.y + dy / 2, Qt::NoButton, Qt::LeftButton);
        mouse(&canvas(), QEvent::MouseMove, line.x + dx / 2, line.y + dy / 2, Qt::NoButton, Qt::LeftButton);
        // line.x and line.y are read again here, so the end point lies dx - dx/2 past them. For dx
        // = 7, the earlier moves go 3 past the midpoint and this one goes 4.
        const int x = line.x + dx - dx / 2, y = line.y + dy - dy / 2;
        mouse(&canvas(), QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
        mouse(&canvas(), QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<App> app;
    fw::ScriptedDialogs script;
    ModelTable* model = nullptr;
    PlotWindow* plot = nullptr;
};

} // namespace quorvel::test
