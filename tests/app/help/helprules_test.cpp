// The help folder's formats and the rules that decide what an entry or a link opens.
#include "framework/help/helpbook.h"
#include "framework/help/helplinks.h"
#include "qstringprint.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quorvel::fw;

namespace {

// The fixture folder; the help folder the tests read is its Help subfolder, and the folder itself
// serves as one without the contents and index files, with outside.htm lying just above Help.
const QString kData = QStringLiteral(QUORVEL_TEST_DATA_DIR "/help");
// canonicalFilePath resolves links and dot segments, so the expected file targets below match only
// if the rules return canonical paths too.
const QString kHelp = QFileInfo(kData + QStringLiteral("/Help")).canonicalFilePath();

// canonicalFilePath gives an empty string for a file that does not exist, which would equal the
// empty text of a Nothing target; every path passed here names a fixture file.
QString inHelp(const QString& relative)
{
    return QFileInfo(kHelp + QLatin1Char('/') + relative).canonicalFilePath();
}

} // namespace

// Parents are indexes into contents, negative at the top level, so the check maps each to its
// chapter's name and compares names.
TEST(HelpBook, ReadsNestedContentsInDocumentOrderAndSkipsUnknownElements)
{
    QString error;
    const auto book = HelpBook::load(kHelp, &error);
    ASSERT_TRUE(book) << error.toStdString();

    struct Row {
        const char* name;
        bool chapter;
        const char* parent; // name of the enclosing chapter, or nullptr
    };
    // Rows follow uhtoc.xml depth first: each chapter precedes its children, as Guide at 1
    // precedes Introduction at 2 and Level two at 3.
    const Row expected[] = {
        {"Welcome", false, nullptr},        {"Guide", true, nullptr},
        {"Introduction", false, "Guide"},   {"Level two", true, "Guide"},
        {"Level three", true, "Level two"}, {"Deep page", false, "Level three"},
        {"Notes", false, "Guide"},          {"Anchor only", false, nullptr},
        {"Web site", false, nullptr},       {"Two words", false, nullptr},
    };
    // An assertion, not an expectation: the loop indexes contents by the expected rows and would
    // read past a shorter list.
    ASSERT_EQ(book->contents.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const HelpTocEntry& row = book->contents[i];
        EXPECT_EQ(row.name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(row.isChapter, expected[i].chapter) << i;
        // A top-level row maps to an empty name, matching the expected nullptr parent turned into
        // "".
        const QString parent = row.parent < 0 ? QString() : book->contents[std::size_t(row.parent)].name;
        EXPECT_EQ(parent, QString::fromUtf8(expected[i].parent ? expected[i].parent : "")) << i;
    }
    // Missing optional attributes read as empty.
    EXPECT_TRUE(book->contents[5].key.isEmpty());
    // Row 5 is Deep page, whose entry has neither key nor desc.
    EXPECT_TRUE(book->contents[5].desc.isEmpty());

    ASSERT_EQ(book->index.size(), 4u); // the element that is not a topic is skipped
    EXPECT_EQ(book->index[1].source, QStringLiteral("#nowhere"));

    // The first page with exactly that source; chapters and "%20" sources never match a path.
    EXPECT_EQ(book->findPage(QStringLiteral("deep/level2/level3/deep.htm")), 5);
    EXPECT_EQ(book->findPage(QStringLiteral("Two Words.htm")), -1);
    // Row 0 is Welcome, so introduction.html is the first page source in the contents.
    EXPECT_EQ(book->findPage(QStringLiteral("introduction.html")), 0);
}

// Each parse error names the file and the line where the XML reader stopped.
TEST(HelpBook, RejectsBadXmlWrongRootsAndMissingFiles)
{
    std::vector<HelpTocEntry> rows;
    std::vector<HelpTopic> topics;
    QString error;
    // The chapter is never closed, and the error falls on the one line.
    EXPECT_FALSE(
        HelpBook::parseContents("<helpbook><chapter name=\"a\"></helpbook>", "uhtoc.xml", &rows, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("uhtoc.xml, line 1"))) << error.toStdString();
    EXPECT_FALSE(HelpBook::parseContents("<helpindex/>", "uhtoc.xml", &rows, &error));
    EXPECT_FALSE(HelpBook::parseContents("", "uhtoc.xml", &rows, &error));
    EXPECT_FALSE(HelpBook::parseIndex("<helpindex>\n<topic name=\"a\" source=\"b\">\n</helpindex>",
                                      "uhindex.xml", &topics, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("uhindex.xml, line 3"))) << error.toStdString();
    // A second root element after the index makes the XML invalid.
    EXPECT_FALSE(HelpBook::parseIndex("<helpindex/><extra/>", "uhindex.xml", &topics, &error));

    // The error names the contents file, the first of the two that load looks for.
    EXPECT_FALSE(HelpBook::load(kData, &error)); // a folder without the two files
    EXPECT_TRUE(error.contains(QStringLiteral("uhtoc.xml")));
}

// A name carrying both a text or picture extension and .htm takes the text or picture kind, so the
// order the kinds are tested in decides, not the last extension; letter case does not matter.
TEST(HelpRules, FileKindsFollowTheNameInTestOrder)
{
    const std::pair<const char*, HelpFileKind> cases[] = {
        {"page.htm", HelpFileKind::Html},          {"page.HTML", HelpFileKind::Html},
        {"notes.txt", HelpFileKind::Text},         {"notes.txt.htm", HelpFileKind::Text},
        {"shot.png", HelpFileKind::Picture},       {"shot.jpeg", HelpFileKind::Picture},
        {"clip.mov", HelpFileKind::Movie},         {"beep.wav", HelpFileKind::Sound},
        {"figure.gif.htm", HelpFileKind::Picture}, {"model.xml", HelpFileKind::NotShown},
        {"readme", HelpFileKind::NotShown},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(helpFileKind(QString::fromUtf8(name)), kind) << name;
}

// A file target's text is its canonical path. A script target's text is everything after the first
// UHScript:, percent-decoded with single quotes made double: 'a%20b%26c' becomes "a b&c".
TEST(HelpRules, SourceRule)
{
    struct Case {
        const char* source;
        HelpTarget::Kind kind;
        QString text;
    };
    const Case cases[] = {
        {"#top", HelpTarget::Nothing, {}},
        {"#", HelpTarget::Nothing, {}},
        {"https://example.org/help", HelpTarget::Browser, QStringLiteral("https://example.org/help")},
        {"ftp://example.org/file", HelpTarget::Browser, QStringLiteral("ftp://example.org/file")},
        {"mailto:someone@example.org", HelpTarget::Browser, QStringLiteral("mailto:someone@example.org")},
        // Only web and mail addresses leave the viewer.
        {"file:///etc/passwd", HelpTarget::Nothing, {}},
        {"smb://server/share", HelpTarget::Nothing, {}},
        // An address with a blank is a path, and no such file exists.
        {"https://example.org/a b", HelpTarget::Nothing, {}},
        {"UHScript:Show('a%20b%26c')", HelpTarget::Script, QStringLiteral("Show(\"a b&c\")")},
        {"see UHScript:x UHScript:y", HelpTarget::Script, QStringLiteral("x UHScript:y")},
        {"004-Quorvel/001-Introduction.htm", HelpTarget::File,
         inHelp(QStringLiteral("004-Quorvel/001-Introduction.htm"))},
        {"deep/level2/level3/deep.htm", HelpTarget::File,
         inHelp(QStringLiteral("deep/level2/level3/deep.htm"))},
        {"Two%20Words.htm", HelpTarget::File, inHelp(QStringLiteral("Two Words.htm"))},
        {"Two Words.htm", HelpTarget::File, inHelp(QStringLiteral("Two Words.htm"))},
        {"missing.htm", HelpTarget::Nothing, {}},
        {"004-Quorvel", HelpTarget::Nothing, {}}, // a folder is not a page
        // No relative path climbs out of the help folder, however it is written.
        {"../outside.htm", HelpTarget::Nothing, {}},
        {"004-Quorvel/../../outside.htm", HelpTarget::Nothing, {}},
        {"./introduction.html", HelpTarget::Nothing, {}},
        {"/introduction.html", HelpTarget::Nothing, {}},
        {"deep//level2/level3/deep.htm", HelpTarget::Nothing, {}},
    };
    // The source is resolved against the help folder alone, with no page to be relative to.
    for (const Case& c : cases) {
        const HelpTarget target = resolveHelpSource(kHelp, QString::fromUtf8(c.source));
        EXPECT_EQ(target.kind, c.kind) << c.source;
        EXPECT_EQ(target.text, c.text) << c.source;
    }
}

// Links are resolved relative to a page one folder down, so ../ reaches the help folder's top and
// ../../ leaves it.
TEST(HelpRules, LinkRule)
{
    const QString page = inHelp(QStringLiteral("004-Quorvel/001-Introduction.htm"));
    struct Case {
        const char* link;
        HelpTarget::Kind kind;
        QString text;
        const char* fragment;
    };
    // QUrl lowercases the scheme, so HTTPS reaches the browser as https; a fragment is split off
    // into its own field, and a bare fragment keeps the current page.
    const Case cases[] = {
        {"http://example.org/x", HelpTarget::Browser, QStringLiteral("http://example.org/x"), ""},
        {"HTTPS://example.org/x", HelpTarget::Browser, QStringLiteral("https://example.org/x"), ""},
        {"ftp://example.org/x", HelpTarget::Browser, QStringLiteral("ftp://example.org/x"), ""},
        {"mailto:someone@example.org", HelpTarget::Browser, QStringLiteral("mailto:someone@example.org"), ""},
        {"UHScript:Beep()", HelpTarget::Script, QStringLiteral("Beep()"), ""},
        {"javascript:alert(1)", HelpTarget::Nothing, {}, ""},
        {"file:///etc/passwd", HelpTarget::Nothing, {}, ""},
        {"../deep/level2/level3/deep.htm", HelpTarget::File,
         inHelp(QStringLiteral("deep/level2/level3/deep.htm")), ""},
        {"../introduction.html#top", HelpTarget::File, inHelp(QStringLiteral("introduction.html")), "top"},
        {"#later", HelpTarget::File, page, "later"},
        {"../Two%20Words.htm", HelpTarget::File, inHelp(QStringLiteral("Two Words.htm")), ""},
        {"../../outside.htm", HelpTarget::Nothing, {}, ""},
        {"../missing.htm", HelpTarget::Nothing, {}, ""},
    };
    // The text and fragment are compared too, so a refused link must leave both empty.
    for (const Case& c : cases) {
        const HelpTarget target = resolveHelpLink(kHelp, page, QUrl(QString::fromUtf8(c.link)));
        EXPECT_EQ(target.kind, c.kind) << c.link;
        EXPECT_EQ(target.text, c.text) << c.link;
        EXPECT_EQ(target.fragment, QString::fromUtf8(c.fragment)) << c.link;
    }
    // A local file link is loaded only inside the folder.
    EXPECT_EQ(resolveHelpLink(kHelp, page, QUrl::fromLocalFile(inHelp(QStringLiteral("notes.txt")))).kind,
              HelpTarget::File);
    // outside.htm sits in the fixture folder just above Help, so an absolute file URL to it falls
    // outside and opens nothing.
    EXPECT_EQ(resolveHelpLink(kHelp, page, QUrl::fromLocalFile(kData + QStringLiteral("/outside.htm"))).kind,
              HelpTarget::Nothing);
}
