#pragma once

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/shell/utilities.h"
#include "framework/listbox.h"
#include "support/programtest.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace quorvel::test {

// The started program with its data window open and in front: three significant digits, times in
// milliseconds, distances in metres, no error columns, geophones numbered from 1.
class DataWindowTest : public ProgramTest {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(openDataWindow());
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        Utilities::useErrorBars = false;
        Utilities::FirstGeophone = 0;
    }

    // The program with the settings above, its data window not open yet.
    void startProgram()
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        Utilities::significantDigits = 3;
        Utilities::useErrorBars = false;
        Utilities::FirstGeophone = 0;
        model->ChangeToMillisecond();
        model->changeToMeters();
    }

    void openDataWindow()
    {
        model->OpenDataWindow();
        data = model->myDataWindow;
        ASSERT_NE(data, nullptr);
        data->bringToFront();
        script.clear();
    }

    fw::ListBox& table() { return *data->DataListBox(); }
    QString cell(int row, int column) { return table().cell(row, column); }
    QStringList column(int c)
    {
        QStringList cells;
        for (int r = 0; r < table().rowCount(); ++r)
            cells << cell(r, c);
        return cells;
    }
    QString label() { return data->RMSText()->text(); }

    // Types into a cell and finishes the edit as Return does.
    void enter(int row, int column, const QString& text)
    {
        table().editCell(row, column);
        ASSERT_NE(table().activeEditor(), nullptr);
        table().activeEditor()->setText(text);
        table().commitEdit();
    }

    QString path(const QString& name) { return dir.filePath(name); }

    // Known times in place of calculated ones: the model, with the geophone times a test wrote into it, is
    // taken as the model last calculated, whose times the data window compares and pastes.
    void takeModelTimesAsCalculated() { const_cast<ModelDocument&>(model->shownModel()) = model->model; }

    QPointer<DataWindow> data;
    QTemporaryDir dir;
};

} // namespace quorvel::test
