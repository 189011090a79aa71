#include "support/programtest.h"

#include "support/closeprogram.h"

namespace quorvel::test {

void OwnConfigFolderTest::SetUpTestSuite()
{
    configFolder = new QTemporaryDir();
    qputenv("XDG_CONFIG_HOME", configFolder->path().toLocal8Bit());
}

void OwnConfigFolderTest::TearDownTestSuite()
{
    delete configFolder;
    configFolder = nullptr;
}

void ProgramTest::SetUp()
{
    app = std::make_unique<App>();
    app->setTerminateFunction([this] { ++quits; });
    ModelTable::savePrefs = [] {};
    app->start();
    model = ModelTable::existingDefaultWindow();
    ASSERT_NE(model, nullptr);
}

void ProgramTest::TearDown()
{
    for (const auto& asked : script.unanswered())
        ADD_FAILURE() << "a dialog without an answer: " << asked.text.toStdString();
    closeProgram(app);
}

} // namespace quorvel::test
