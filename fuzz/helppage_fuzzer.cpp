// Help pages built from the pieces that have made Qt's HTML engine crash or take minutes (comments, quoted
// attribute values, end tags that close nothing, repeated body, td, li, div, table and p, long words,
// preformatted lines, style rules, spans), up to the 2 MB a help file may be, shown through the help
// viewer's own path: the page's contents entry, its layout and drawing, and a search. No crash, and each
// page shown or refused in well under the time a window may be held (libFuzzer's -timeout catches a page
// that takes longer).
#include "framework/application.h"
#include "framework/help/helplinks.h"
#include "framework/help/unihelpengine.h"
#include "framework/help/unihelpviewer.h"
#include "framework/scripteddialogs.h"
#include "helppagebuilder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace quorvel;

struct Viewer {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<fw::Application> program;
    std::unique_ptr<fw::ScriptedDialogs> dialogs;
    std::unique_ptr<QTemporaryDir> folder;
    fw::UniHelpEngine* engine = nullptr;
    fw::UniHelpViewer* viewer = nullptr;
    QString page;
};

// Kept for the whole run and never destroyed: libFuzzer ends the process from inside its own loop.
Viewer& viewer()
{
    static Viewer* v = new Viewer;
    return *v;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_FONTDIR").isEmpty())
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype");
    Viewer& v = viewer();
    v.app = std::make_unique<QApplication>(*argc, *argv);
    v.program = std::make_unique<fw::Application>();
    v.dialogs = std::make_unique<fw::ScriptedDialogs>();
    v.folder = std::make_unique<QTemporaryDir>();
    const QString help = v.folder->path() + QStringLiteral("/Help");
    fuzz::writeHelpFolder(help);
    v.page = help + QStringLiteral("/page.htm");
    v.engine = new fw::UniHelpEngine(help, v.app.get());
    v.engine->HomePage = QStringLiteral("home.htm");
    v.engine->UseFullTextSearch = true;
    v.engine->ShowSearchHighlights = true;
    v.viewer = v.engine->Run(help + QStringLiteral("/home.htm"));
    if (v.viewer == nullptr)
        std::abort();
    v.viewer->resize(600, 400);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Viewer& v = viewer();
    fuzz::writeFile(v.page, fuzz::buildHelpPage(data, size));
    // The contents entry, then the page as the window lays it out and draws it, then a search that
    // reads every page and highlights what it finds in the one shown.
    if (!v.viewer->openSource(QStringLiteral("page.htm")))
        std::abort();
    (void)v.viewer->page()->grab();
    v.viewer->search(QStringLiteral("innermost"));
    while (v.viewer->searching())
        QApplication::processEvents();
    v.viewer->openSearchResult(0);
    v.viewer->goHome();
    return 0;
}

// Fontconfig keeps a few blocks of its own for the whole run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
