// Fonts, the caution picture and finding the model window.
#include "app/shell/utilities.h"
#include "framework/folders.h"

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;

TEST(Fonts, ChosenFontsAreInstalledFaces)
{
    // FontAvailable is checked against a name that surely is not installed, and then against the
    // first installed family.
    EXPECT_FALSE(Utilities::FontAvailable("No Such Face 123"));
    ASSERT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_TRUE(Utilities::FontAvailable(QFontDatabase::families().front()));

    // SetFonts fills the three static font names. Each must be an installed face or the literal
    // "System".
    Utilities::SetFonts();
    for (const QString* f : {&Utilities::fontmono, &Utilities::fontserif, &Utilities::fontsans}) {
        EXPECT_FALSE(f->isEmpty());
        EXPECT_TRUE(Utilities::FontAvailable(*f) || *f == "System") << f->toStdString();
    }
    // The first installed name of a list wins (DejaVu Sans Mono is third on the mono list).
    if (!Utilities::FontAvailable("Monaco") && !Utilities::FontAvailable("Lucida Console") &&
        Utilities::FontAvailable("DejaVu Sans Mono")) {
        // This only runs when neither earlier name on the list is installed, so it holds on
        // machines where the third name is the first one found.
        EXPECT_EQ(Utilities::fontmono, "DejaVu Sans Mono");
    }
    // Whichever name is chosen for mono, it must be a fixed-pitch face.
    EXPECT_TRUE(QFontDatabase::isFixedPitch(Utilities::fontmono));
}

TEST(Caution, LoadedFromResourcesAndRetriedAfterAFailure)
{
    // An empty resource folder has no picture, so caution() returns a null pixmap.
    QTemporaryDir empty;
    fw::setResourceFolder(empty.path());
    EXPECT_TRUE(Utilities::caution().isNull());
    // A named pipe in the picture's place is passed over, not waited on.
    QTemporaryDir piped;
    // mkfifo creates a named pipe with mode 0600 and returns 0 on success. Reading a FIFO blocks
    // until a writer appears, so this test would hang if the loader opened it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped.filePath(QStringLiteral("caution.png"))).constData(), 0600),
              0);
    fw::setResourceFolder(piped.path());
    EXPECT_TRUE(Utilities::caution().isNull());

    // QUORVEL_RESOURCE_DIR is the real resource folder, so this load succeeds after the earlier
    // failures.
    fw::setResourceFolder(QStringLiteral(QUORVEL_RESOURCE_DIR));
    const QPixmap pic = Utilities::caution();
    EXPECT_FALSE(pic.isNull()) << "a failed load is tried again";
    EXPECT_GT(pic.width(), 16);

    fw::setResourceFolder(empty.path());
    // The empty folder would fail, so getting a picture here shows the loaded pixmap is kept.
    EXPECT_FALSE(Utilities::caution().isNull()) << "held once loaded";
    // The resource folder is reset to empty so later tests do not see the one set here.
    fw::setResourceFolder({});
}

namespace {
// These are two distinct empty window types, so findModelWindow<FakeModel> has a plot-like window
// it must pass over.
struct FakeModel : fw::Window {};
struct FakePlot : fw::Window {};
} // namespace

TEST(FindModelWindow, FrontMostModelWindowHiddenOnesIncluded)
{
    fw::Application app;
    EXPECT_EQ(Utilities::findModelWindow<FakeModel>(), nullptr);
    {
        // The Helper window lives in its own block and is destroyed before the model window is
        // created.
        fw::Window about(fw::Window::Kind::Helper);
        about.show();
        EXPECT_EQ(Utilities::findModelWindow<FakeModel>(), nullptr) << "only the about box open";
    }
    FakeModel model;
    FakePlot plot;
    model.show();
    plot.show();
    // The model window is hidden after both are shown, and it is still found.
    model.hide();
    EXPECT_EQ(Utilities::findModelWindow<FakeModel>(), &model) << "hidden behind the plot window";
}
