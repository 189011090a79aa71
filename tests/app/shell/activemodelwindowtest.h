#pragma once

#include "app/modelwindow/modeltable.h"
#include "app/shell/utilities.h"
#include "framework/listbox.h"
#include "support/programtest.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace quorvel::test {

// The started program with its model window shown and active, as a user finds it, error bars off;
// a menu left open by a test is closed after it and the layer table shows no dips again.
class ActiveModelWindowTest : public ProgramTest {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        Utilities::useErrorBars = false;
        activate(model);
        script.clear();
    }

    void TearDown() override
    {
        closeMenus();
        Utilities::UseLayerDips = 0;
        ProgramTest::TearDown();
    }

    static void activate(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
    }

    static void closeMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    fw::ListBox& layers() { return *model->ListBox1(); }
};

} // namespace quorvel::test
