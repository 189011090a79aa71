#pragma once

#include "app/modelwindow/modeltable.h"
#include "app/shell/app.h"
#include "framework/scripteddialogs.h"

#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// Points the program at a configuration folder of this test process's own, made on first use and
// removed when the process ends: test programs run side by side, and a folder named by the binary
// alone is shared with another run of the same one.
void useOwnConfigFolder();

// A configuration folder of the test suite's own, made before its first test and removed after its
// last, so that no preferences file written by another test program running at the same time changes
// the units or digits a new window opens with.
class OwnConfigFolderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

  private:
    static inline QTemporaryDir* configFolder = nullptr;
};

// The program started as main starts it, with its first model window: preferences are never
// written at a quit, and a preferences file the test wrote (the Preferences window's OK) is gone
// before the next test; a quit is counted, and every dialog goes to the script, which must have answered each
// one asked by the end of the test.
class ProgramTest : public OwnConfigFolderTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<App> app;
    fw::ScriptedDialogs script;
    QPointer<ModelTable> model;
    int quits = 0;
};

} // namespace quorvel::test
