// The words the search reads straight from a page's HTML against the document Qt builds of the same page:
// where the reading is sure of a page, the viewer shows that page and its words are the reading's.
#include "framework/help/helphtmltext.h"
#include "framework/help/helplinks.h"
#include "framework/help/helppage.h"
#include "helppagebuilder.h"
#include "helppagecases.h"
#include "helppagesnearbounds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string_view>

using namespace quorvel;

namespace {

const QString kResources = QStringLiteral(QUORVEL_RESOURCE_DIR);

struct Verdict {
    bool scanned = false; // passed readHelpPage
    bool sure = false;
    bool shown = false;
    bool agrees = true; // sure of a page the viewer shows, with its words, or not sure and without words
    QString read;       // the words as read, and as the document shows them
    QString document;
};

// Reads the page both ways and checks that they agree where the reading is sure (each disagreement a
// failure of its own, unless `quiet`).
Verdict compare(const QString& help, const QString& path, const std::string& what, bool quiet = false)
{
    Verdict v;
    QString html;
    if (!fw::readHelpPage(path, &html).isEmpty())
        return v;
    v.scanned = true;
    const fw::HelpHtmlText quick = fw::readHelpHtmlText(help, path, html);
    fw::HelpPageDocument document(help, path);
    const QString refusal = fw::parseHelpPage(path, html, document);
    v.sure = quick.sure;
    v.shown = refusal.isEmpty();
    v.read = quick.text.simplified();
    v.document = document.toPlainText().simplified();
    v.agrees = quick.sure ? v.shown && v.read == v.document : quick.text.isEmpty();
    if (quiet)
        return v;
    if (quick.sure) {
        EXPECT_TRUE(v.shown) << what << ": sure of a page the viewer refuses: " << refusal.toStdString();
        EXPECT_EQ(quick.text.simplified().toStdString(), document.toPlainText().simplified().toStdString())
            << what;
    } else {
        EXPECT_TRUE(quick.text.isEmpty()) << what;
    }
    return v;
}

struct Folder {
    QTemporaryDir dir;
    QString help = dir.path() + QStringLiteral("/Help");
    Folder() { QDir().mkpath(help); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = help + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        fuzz::writeFile(path, bytes);
        return path;
    }
};

} // namespace

// The program's own pages are read without a document, word for word as the viewer shows them.
TEST(HelpHtmlText, TheProgramsPagesAreReadAsShown)
{
    const QString help = kResources + QStringLiteral("/Help");
    QDirIterator it(help, {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int pages = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const Verdict v = compare(help, path, path.toStdString());
        EXPECT_TRUE(v.sure) << path.toStdString();
        ++pages;
    }
    EXPECT_GT(pages, 10);
}

// Pages written to tell the two apart: what hides text, joins words or parts them, and what the reading
// leaves to the document.
TEST(HelpHtmlText, HiddenTextEntitiesBlanksAndBreaksAreReadAsShown)
{
    const struct {
        const char* page;
        bool sure;
    } cases[] = {
        {"<p>wa<b>ve</b> and <i>sea</i></p><p>next<br>line</p>", true},
        {"<html><head><title>Hidden title</title><style>p { color: red }</style>"
         "<script>var hidden = 1;</script></head><body><p>shown</p></body></html>",
         true},
        {"<title>never closed<p>inside the title", false}, // an element inside a hidden one
        {"<!DOCTYPE html>one<!-- a comment --> two<!-- -->three", true},
        {"&amp; &lt;tag&gt; &nbsp;x&nbsp;y &#8364; &#x41; &#150; &bogus; & alone &amp &copy", true},
        {"word&nbsp;joined", true},
        {"<pre>  first line\n   second\tline\n\n</pre>after", true},
        {"picture<img src=\"none.png\">between<img src=\"none.png\" width=\"10\" height=\"20\"> words", true},
        {"<ul><li>one<li>two<ol><li>three</ol></ul><dl><dt>term<dd>meaning</dl>", true},
        {"<table><tr><td>a<td>b</tr><tr><td>c</td></tr></table>after the table", true},
        {"<td>cell without a table<td>another", true},
        {"<div>a<div>b</div></div><p>c</p>d<hr>e<h1>f</h1>g<blockquote>h</blockquote>i<ul><li>j</ul>k", true},
        {"<div>a<div>b</div>c</div>", false}, // Qt goes on with the block of a division
        {"<div>a</div> <b>b</b>", false},     // and drops the blank before an element
        // A head opened inside the body hides what follows it; an inline element after a block that ended
        // begins a block, and so does each element inside it; an element after one joins the block before.
        {"<p>start <head><title>T</title></head> end</p>", false},
        {"<p>start <head><title>T</title></head><textarea>ta</textarea> end</p>", false},
        {"<p>start <head><title>T</title></head><iframe>fr</iframe> end</p>", false},
        {"<p>m</p> <b>bold ve<i>loc</i>ity", false},
        {"<p>al</p><style>p { color: red }</style><tt>tt</tt>", false},
        {"<p>al</p><span></span>tt", false},
        {"<blockquote>ve</blockquote><img src=\"none.png\">", false},
        {"<p>x</p>y<b>z</b>", true},
        {"<p>x</p><hr><b>y<i>z</i></b>", false},
        {"<head><title>T</title></head>hidden after the head", false},
        {"<p>a<b><p>beside the first</p></b>b</p>c", false},
        {"<p>a</p>&nbsp;<img src=\"none.png\">", false},
        {"<b><meta> b</b>", false},
        {"<table><caption>c</caption><tr><td>x</table>", false},
        {"<tr>text after an empty table</table>x", false},
        // Markup not written the plain way: Qt reads it by rules of its own.
        {"one <!x> two", false},
        {"a<ul> list without items</ul>", false},
        {"a < b and c<3 d > e", false},
        {"<p>stray</div> end tag", false},
        {"<b><div>an element closed</b> by the end tag of one outside it", false},
        {"<thead><b>a table's part</b> outside a table", false},
        {"<script><script>hidden</script> twice</script>", false},
        {"<body><link rel=\"stylesheet\" href=\"x.css\">text after a link", false},
        {"a &lt; b and c &gt; d", true},
        {"<p title=\"a > b\">quoted</p><p title='it\\'s'>single</p>", true},
        {"<unknown>shown</unknown><font size=\"5\" face=\"x\">font</font><center>c</center>", true},
        {"<p style=\"margin: 10px; color: #12ab34\">styled</p>", true},
        {"<p style=\"display: none\">hidden?</p>visible", false},
        {"<p style=\"white-space: pre\">a\n b</p>", false},
        {"<style>p { white-space: pre }</style><p>a\nb</p>", false},
        {"<table><tr>between cells<td>x</table>", false},
        {"<meta name=\"qrichtext\" content=\"1\"><p>rich</p>", false},
        {"<p style=\"font-size: 3em\">relative type</p>", false},
        {"<table cellpadding=\"5000\"><tr><td>x</table>", false},
        {"<p style=\"margin-left: 2000px\">far</p>", false},
        {"<td background=\"pic.png\">x", false},
        // Qt's own style properties: an empty paragraph hides its words, a root table joins the words
        // around it.
        {"<p style=\"-qt-paragraph-type:empty\">zorblax</p>after", false},
        {"<style>p { -qt-paragraph-type: empty }</style><p>zorblax</p>after", false},
        {"<p style=\"-q\\t-paragraph-type:empty\">zorblax</p>after", false},
        {"<table style=\"-qt-table-type: root\"><tr><td>root</td></tr></table>after", false},
        // A style sheet in the head is the page's as much as one at its top.
        {"<html><head><style>p { -qt-paragraph-type: empty }</style></head><body><p>zorbsix</p>after</body>"
         "</html>",
         false},
        {"<html><head><title>T</title><style>.gone { -qt-paragraph-type: empty }</style></head><body>"
         "<p class=\"gone\">zorbsix</p>after</body></html>",
         false},
        {"<head><style>p { white-space: pre }</style></head><p>a\nb</p>", false},
        {"<head><style>p { display: none }</style></head><p>hidden?</p>visible", false},
        {"<head><style>p { background: url(x.png) }</style></head><p>behind</p>", false},
        {"<head><style>p { margin: 4000px }</style></head><p>far</p>", false},
        {"<head><style>p { margin: 4px }</style><title>T</title></head><p>kept</p>", true},
        // A zero-width no-break space is a character of the page, not a byte-order mark.
        {"zor&#xFEFF;blax &#65279;word", true},
    };
    Folder folder;
    for (const auto& c : cases) {
        const QString path = folder.write(QStringLiteral("page.htm"), c.page);
        const Verdict v = compare(folder.help, path, c.page);
        EXPECT_TRUE(v.scanned) << c.page;
        EXPECT_EQ(v.sure, c.sure) << c.page;
    }
}

// Every page of the viewer's table of pages at and past the bounds: the reading is never sure of one the
// viewer refuses, and reads what it is sure of as shown.
TEST(HelpHtmlText, PagesAtAndPastTheBoundsAreLeftToTheDocumentWhenNear)
{
    int sure = 0;
    for (const test::HelpPageCase& c : test::helpPageCases()) {
        Folder folder;
        const QString path = folder.write(QStringLiteral("page.htm"), c.page);
        if (!c.picture.isEmpty())
            folder.write(QStringLiteral("pic.png"), c.picture);
        sure += compare(folder.help, path, c.what.toStdString()).sure ? 1 : 0;
    }
    EXPECT_GT(sure, 5);
}

// Pages near every bound at once, as large help folders have them, are read without a document.
TEST(HelpHtmlText, PagesNearEveryBoundAreReadWithoutADocument)
{
    Folder folder;
    folder.write(QStringLiteral("pic.png"), test::nearBoundsPicture());
    for (int n = 0; n < 3; ++n) {
        const QString path = folder.write(QStringLiteral("page%1.htm").arg(n), test::pageNearTheBounds(n));
        const Verdict v = compare(folder.help, path, "near the bounds " + std::to_string(n));
        EXPECT_TRUE(v.sure);
    }
}

// Generated pages: pieces of markup, words and blanks in any order, and trees of elements of every kind
// the reading knows and some it does not, in and out of their places, with words and blanks between
// them and some end tags left out. Where the reading is sure of a page, its words are the document's.
TEST(HelpHtmlText, GeneratedPagesAreReadAsShown)
{
    static const char* const elements[] = {
        "p",      "div",      "b",      "i",       "tt",         "span",    "head",   "title", "style",
        "script", "textarea", "iframe", "table",   "tr",         "td",      "th",     "ul",    "ol",
        "li",     "pre",      "h1",     "h3",      "blockquote", "center",  "font",   "a",     "html",
        "body",   "dl",       "dt",     "dd",      "code",       "em",      "strong", "small", "big",
        "u",      "s",        "sub",    "sup",     "nobr",       "address", "q",      "cite",  "kbd",
        "var",    "thead",    "tbody",  "caption", "unknown",    "img",     "br",     "hr",    "meta"};
    static const char* const opening[] = {"<p style=\"margin: 4px\">",
                                          "<font size=\"4\">",
                                          "<a href=\"x.htm\">",
                                          "<a name=\"n\">",
                                          "<img src=\"x.png\">",
                                          "<td colspan=\"2\">",
                                          "<table border=\"1\">",
                                          "<!-- note -->",
                                          "<!DOCTYPE html>"};
    static const char* const words[] = {"word", "ve",    "loc",    "ity",       "al",
                                        "tt",   "&amp;", "&nbsp;", "&lt;x&gt;", "p { color: red }",
                                        " ",    "\n",    "  ",     " a b ",     "\t"};
    const auto isVoid = [](std::string_view e) {
        return e == "img" || e == "br" || e == "hr" || e == "meta";
    };
    std::mt19937 random(20261214);
    const auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
    // Pieces in any order.
    const auto pieces = [&] {
        QByteArray page;
        for (int n = 2 + int(random() % 12); n > 0; --n) {
            switch (random() % 4) {
            case 0:
                page += QByteArray("<") + pick(elements) + ">";
                break;
            case 1:
                page += QByteArray("</") + pick(elements) + ">";
                break;
            case 2:
                page += pick(opening);
                break;
            default:
                page += pick(words);
                break;
            }
        }
        return page;
    };
    // A tree.
    std::function<void(QByteArray&, int)> tree = [&](QByteArray& page, int depth) {
        for (int n = 1 + int(random() % 4); n > 0; --n) {
            if (depth > 4 || random() % 3 == 0) {
                page += pick(words);
                continue;
            }
            const char* element = pick(elements);
            page += random() % 8 == 0 ? QByteArray(pick(opening)) : QByteArray("<") + element + ">";
            if (isVoid(element))
                continue;
            if (random() % 3 == 0)
                page += pick(words);
            tree(page, depth + 1);
            if (random() % 6 != 0)
                page += QByteArray("</") + element + ">";
            if (random() % 3 == 0)
                page += pick(words);
        }
    };
    Folder folder;
    folder.write(QStringLiteral("x.png"), test::pngPicture(4, 4));
    constexpr int count = 8000;
    int sure = 0;
    int disagree = 0;
    for (int n = 0; n < 2 * count; ++n) {
        QByteArray page;
        if (n < count)
            page = pieces();
        else
            tree(page, 0);
        const QString path = folder.write(QStringLiteral("page.htm"), page);
        const Verdict v = compare(folder.help, path, {}, true);
        sure += v.sure ? 1 : 0;
        if (!v.agrees && ++disagree <= 10)
            ADD_FAILURE() << page.toStdString() << "\n  read:     " << v.read.toStdString()
                          << "\n  document: " << v.document.toStdString();
    }
    EXPECT_EQ(disagree, 0);
    EXPECT_GT(sure, 2 * count / 10); // the others are read into a document
}

// Pages made of the pieces the help page fuzzer puts together, and the pages it found.
TEST(HelpHtmlText, FuzzedPagesAreReadAsShownOrLeftToTheDocument)
{
    Folder folder;
    folder.write(QStringLiteral("x.png"), test::pngPicture(4, 4));
    std::mt19937 random(20261213);
    int sure = 0;
    int shown = 0;
    for (int n = 0; n < 1500; ++n) {
        std::vector<std::uint8_t> bytes(2 + random() % 40);
        for (auto& b : bytes)
            b = std::uint8_t(random() % 256);
        for (std::size_t i = 1; i < bytes.size(); i += 2)
            bytes[i] &= 0x3f; // a few repeats each: pages Qt reads quickly
        const QString path =
            folder.write(QStringLiteral("page.htm"), fuzz::buildHelpPage(bytes.data(), bytes.size()));
        const Verdict v = compare(folder.help, path, "random page " + std::to_string(n));
        sure += v.sure ? 1 : 0;
        shown += v.shown ? 1 : 0;
    }
    EXPECT_GT(sure, 100); // the others are read into a document
    EXPECT_GE(shown, sure);
    QDirIterator it(QStringLiteral(QUORVEL_FUZZ_CORPUS_DIR "/helppage"), QDir::Files);
    while (it.hasNext()) {
        QFile input(it.next());
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray data = input.readAll();
        const QString path =
            folder.write(QStringLiteral("page.htm"),
                         fuzz::buildHelpPage(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                             std::size_t(data.size())));
        compare(folder.help, path, it.fileName().toStdString());
    }
}
