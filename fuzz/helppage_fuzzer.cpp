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

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

const char* const kPieces[] = {"<table>",
                               "<tr>",
                               "<td>",
                               "</table>",
                               "</td>",
                               "<th>",
                               "<!--",
                               "-->",
                               "<!- ",
                               "<div>",
                               "</div>",
                               "</i>",
                               "<body>",
                               "<li>",
                               "<p>",
                               "</p>",
                               "<pre>",
                               "\n",
                               "&nbsp;",
                               "&#10;",
                               "<td colspan=",
                               "<td rowspan=",
                               "999",
                               "<div title=\"",
                               "\">",
                               "'",
                               "\"",
                               "<style>",
                               "p { color: red }",
                               "</style>",
                               "<b>",
                               "<span>",
                               "</b>",
                               "<dl><dd>",
                               "<ul>",
                               "<br>",
                               "<img src=x.png>",
                               "<a href=\"#x\">",
                               "www",
                               " ",
                               ">",
                               "<",
                               "/",
                               "=",
                               "<td/>",
                               "<thead>",
                               "<html>",
                               "<x y='\\'>'>",
                               "</ div>",
                               "< div>",
                               "<t&#100;>",
                               "innermost",
                               "<table cellpadding=",
                               "<table cellspacing=",
                               "<p style=\"font-size:",
                               "<td style=\"padding:",
                               "2000000000",
                               "px\">"};

// The page is a list of pairs of bytes. A first byte under 0x80 chooses a piece, one from 0x80 takes the
// last 1 to 16 pieces written (its low four bits) as a group; the second byte says how often the piece or
// group repeats (1 to 2^15 times and more). The page stops at the 2 MB a help file may be.
QByteArray buildPage(const std::uint8_t* data, std::size_t size)
{
    QByteArray page;
    std::vector<qsizetype> starts; // where each piece written begins
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        QByteArray piece;
        if (data[i] < 0x80 || starts.empty()) {
            piece = kPieces[data[i] % std::size(kPieces)];
        } else {
            const std::size_t group = std::min<std::size_t>((data[i] & 0x0f) + 1, starts.size());
            piece = page.mid(starts[starts.size() - group]);
        }
        if (piece.isEmpty())
            continue;
        const int times = (1 << std::min(data[i + 1] >> 4, 15)) + (data[i + 1] & 0x0f);
        const qint64 room = (fw::kMaxHelpFileBytes - page.size()) / piece.size();
        starts.push_back(page.size());
        page += piece.repeated(int(std::min<qint64>(times, room)));
        if (room <= times)
            break;
    }
    return page;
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
    QDir().mkpath(help);
    writeFile(help + QStringLiteral("/uhtoc.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helpbook>\n"
              "  <page name=\"Home\" source=\"home.htm\"/>\n  <page name=\"Page\" source=\"page.htm\"/>\n"
              "</helpbook>\n");
    writeFile(help + QStringLiteral("/uhindex.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helpindex>\n"
              "  <topic name=\"Page\" source=\"page.htm\"/>\n</helpindex>\n");
    writeFile(help + QStringLiteral("/home.htm"), "<p>Home</p>");
    writeFile(help + QStringLiteral("/page.htm"), "<p>Page</p>");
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
    writeFile(v.page, buildPage(data, size));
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
