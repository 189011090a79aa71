// Print job preparation and the Page Setup command.
#include "app/shell/printjob.h"
#include "framework/scripteddialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvel;
using Kind = fw::ScriptedDialogs::Kind;

namespace {
// kinds lists the kinds of dialogs that were asked, in the order they were asked, so a test can
// compare the whole sequence at once.
std::vector<Kind> kinds(const fw::ScriptedDialogs& s)
{
    std::vector<Kind> out;
    for (const auto& a : s.asked())
        out.push_back(a.kind);
    return out;
}
} // namespace

TEST(PrintResolution, FallsBackToMaximumThenTo72)
{
    // A positive first argument wins. Otherwise a positive second argument is used, and otherwise
    // the result is 72: (0, 600) gives 600, while (-5, 0) gives 72 because 0 is not positive.
    EXPECT_EQ(printResolution(300, -1), 300);
    EXPECT_EQ(printResolution(0, 600), 600);
    EXPECT_EQ(printResolution(0, -1), 72);
    EXPECT_EQ(printResolution(-5, 0), 72);
}

TEST(PreparePrintJob, FirstPrintAsksPageSetupThenOnlyThePrintDialog)
{
    QTemporaryDir dir;
    fw::ScriptedDialogs script;
    // Print output goes to a PDF file in the temporary folder, so the test can check that
    // something was written.
    script.setPrintOutput(dir.filePath("out.pdf"));
    QString pageSettings;

    // Scripted answers are used in order: OK for the page setup, then Print at resolution 300.
    script.answerOk();
    script.answerPrint(300);
    {
        // The job lives in its own block, so it is destroyed before the file size is checked.
        auto job = preparePrintJob(pageSettings);
        ASSERT_TRUE(job.has_value());
        ASSERT_TRUE(job->surface);
        EXPECT_EQ(job->resolution, 300);
        job->surface->drawString("Model Table", 100, 100);
    }
    // With empty settings, the first print asks for a page setup and stores the confirmed result
    // in pageSettings.
    EXPECT_FALSE(pageSettings.isEmpty());
    EXPECT_GT(QFile(dir.filePath("out.pdf")).size(), 0) << "the job ends when it goes away";
    EXPECT_EQ(kinds(script), (std::vector<Kind>{Kind::PageSetup, Kind::Print}));

    script.clear();
    // A print answer of resolution 0, with no maximum, falls through to 72.
    script.answerPrint(0);
    auto again = preparePrintJob(pageSettings);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(kinds(script), (std::vector<Kind>{Kind::Print})) << "the stored setup is applied";
    EXPECT_EQ(script.asked()[0].text, pageSettings) << "the print dialog sees the stored setup";
    EXPECT_EQ(again->resolution, 72) << "no resolution and no maximum: 72";
}

TEST(PreparePrintJob, CancellingEitherDialog)
{
    fw::ScriptedDialogs script;
    QString pageSettings;

    // A cancelled page setup gives no job at all, and nothing is stored.
    script.answerCancel();
    EXPECT_FALSE(preparePrintJob(pageSettings).has_value());
    EXPECT_TRUE(pageSettings.isEmpty());
    EXPECT_EQ(kinds(script), (std::vector<Kind>{Kind::PageSetup}))
        << "no print dialog after a cancelled setup";

    script.clear();
    // After OK and then Cancel there is still a job, but it has no surface. This is how a
    // cancelled print dialog differs from a cancelled setup.
    script.answerOk();
    script.answerCancel();
    auto job = preparePrintJob(pageSettings);
    ASSERT_TRUE(job.has_value());
    EXPECT_FALSE(job->surface) << "nothing printed";
    EXPECT_FALSE(pageSettings.isEmpty()) << "the setup confirmed just before stays";
    // All queued answers must have been used, so no dialog was skipped.
    EXPECT_TRUE(script.unanswered().empty());
}

TEST(PageSetupCommand, ReplacesOnlyWhenConfirmedAndOpensOnTheDefault)
{
    fw::ScriptedDialogs script;
    QString pageSettings;
    script.answerCancel();
    // pageSetupCommand returns false on Cancel. Its result is not checked on the OK path that
    // follows.
    EXPECT_FALSE(pageSetupCommand(pageSettings));
    EXPECT_TRUE(pageSettings.isEmpty());

    script.answerOk();
    pageSetupCommand(pageSettings);
    const QString defaultSetup = pageSettings;
    EXPECT_FALSE(defaultSetup.isEmpty());

    // A stored landscape setup is not what the next Page Setup opens on.
    pageSettings.replace("orientation=portrait", "orientation=landscape");
    // The dialog opens on the default setup, not the stored landscape one, so the text it was
    // asked with equals defaultSetup.
    script.answerCancel();
    pageSetupCommand(pageSettings);
    EXPECT_EQ(script.asked().back().text, defaultSetup);
    EXPECT_NE(pageSettings, defaultSetup) << "cancelled: the stored setup stays";
}
