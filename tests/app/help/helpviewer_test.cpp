// The help viewer as the program drives it: Help > Guide, the contents, index and search,
// links, history, and the failures that open no window.
#include "app/shell/helpconfig.h"
#include "framework/application.h"
#include "framework/help/helplinks.h"
#include "framework/help/helppage.h"
#include "framework/help/helppagetexts.h"
#include "framework/help/systembrowser.h"
#include "framework/help/unihelpengine.h"
#include "framework/help/unihelpviewer.h"
#include "framework/scripteddialogs.h"
#include "helppagecases.h"
#include "qstringprint.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

#include <sys/stat.h>

using namespace quorvel;
using fw::UniHelpViewer;
using test::nestedElements;
using test::nestedTables;
namespace UniHelpGlobals = fw::UniHelpGlobals;

namespace {

const QString kData = QStringLiteral(QUORVEL_TEST_DATA_DIR "/help");
const QString kResources = QStringLiteral(QUORVEL_RESOURCE_DIR);

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

class HelpViewerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_previousOpener =
            fw::setSystemBrowserOpener([this](const QUrl& url) { m_opened.push_back(url.toString()); });
        m_app.setTerminateFunction([this] { ++m_terminated; });
        m_app.setAutoQuit(true);
    }
    void TearDown() override
    {
        for (fw::Window* w : std::vector<fw::Window*>(m_app.windows()))
            delete w;
        fw::setSystemBrowserOpener(std::move(m_previousOpener));
        delete UniHelpGlobals::UniHelp.data();
    }

    std::vector<UniHelpViewer*> viewers() const
    {
        std::vector<UniHelpViewer*> found;
        for (fw::Window* w : m_app.windows())
            if (auto* v = dynamic_cast<UniHelpViewer*>(w))
                found.push_back(v);
        return found;
    }
    UniHelpViewer* onlyViewer() const
    {
        const auto found = viewers();
        return found.size() == 1 ? found.front() : nullptr;
    }
    // Lets a search run to its end, as the event loop runs it between other events.
    static void finishSearch(UniHelpViewer* v)
    {
        while (v->searching())
            QApplication::processEvents();
    }
    static void searchFor(UniHelpViewer* v, const QString& text)
    {
        v->search(text);
        finishSearch(v);
    }
    QString entryName(UniHelpViewer* v) const
    {
        QTreeWidgetItem* item = v->contentsList()->currentItem();
        return item && item->isSelected() ? item->text(0) : QString();
    }

    fw::Application m_app;
    fw::ScriptedDialogs m_script;
    fw::BrowserOpener m_previousOpener;
    QStringList m_opened;
    int m_terminated = 0;
};

// A copy of the fixture help folder that a test may break.
struct BrokenCopy {
    QTemporaryDir dir;
    QString help() const { return dir.path() + QStringLiteral("/Help"); }
    BrokenCopy()
    {
        QDirIterator it(kData + QStringLiteral("/Help"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = help() + from.mid(kData.size() + 5);
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(from, to);
        }
    }
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(help() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // A named pipe with no writer in place of the file: opening it for reading would wait for ever.
    void pipe(const QString& name)
    {
        const QString path = help() + QLatin1Char('/') + name;
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
};

// A Help folder of `count` pages listed in its contents, "Page 0" to "Page <count - 1>", each of
// `paragraphs` paragraphs that tell of the wave, but for every seventh page, which is calm.
struct LargeHelpFolder {
    QTemporaryDir dir;
    QString help() const { return dir.path() + QStringLiteral("/Help"); }
    static QByteArray page(int n, int paragraphs)
    {
        const QByteArray text =
            n % 7 == 0 ? "<p>the sea lies calm and flat</p>\n" : "<p>the wave travels down and back up</p>\n";
        return "<html><body><h1>Page " + QByteArray::number(n) + "</h1>\n" + text.repeated(paragraphs) +
               "</body></html>\n";
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = help() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    LargeHelpFolder(int count, int paragraphs)
    {
        QByteArray toc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helpbook>\n"
                         "<page name=\"Introduction\" source=\"004-Quorvel/001-Introduction.htm\"/>\n"
                         "<chapter name=\"Pages\">\n";
        for (int n = 0; n < count; ++n) {
            const QByteArray number = QByteArray::number(n);
            toc += "<page name=\"Page " + number + "\" source=\"pages/p" + number + ".htm\"/>\n";
            write(QStringLiteral("pages/p%1.htm").arg(n), page(n, paragraphs));
        }
        write(QStringLiteral("uhtoc.xml"), toc + "</chapter>\n</helpbook>\n");
        write(QStringLiteral("uhindex.xml"), "<?xml version=\"1.0\"?>\n<helpindex/>\n");
        write(QStringLiteral("introduction.html"), "<p>Welcome</p>");
        write(QStringLiteral("004-Quorvel/001-Introduction.htm"), "<p>Introduction</p>");
    }
    // The names of the pages that hold `wave` (calm: the others), in the order of the contents.
    static QStringList pagesOf(int count, bool wave)
    {
        QStringList names;
        for (int n = 0; n < count; ++n)
            if ((n % 7 != 0) == wave)
                names << QStringLiteral("Page %1").arg(n);
        return names;
    }
};

QStringList resultNames(const UniHelpViewer* v)
{
    QStringList names;
    for (int i = 0; i < v->searchResults()->count(); ++i)
        names << v->searchResults()->item(i)->text();
    return names;
}

} // namespace

TEST_F(HelpViewerTest, GuideOpensTheIntroductionWithItsEntrySelectedAtTheProgramsGeometry)
{
    createHelpEngine(kData);
    ASSERT_TRUE(UniHelpGlobals::UniHelp);
    EXPECT_EQ(UniHelpGlobals::UniHelp->HelpFolder, QDir::cleanPath(kData + QStringLiteral("/Help")));
    EXPECT_EQ(UniHelpGlobals::UHelpWidth, 600);
    EXPECT_EQ(UniHelpGlobals::UHelpHeight, 350);
    EXPECT_EQ(UniHelpGlobals::UHelpTop, 80);
    EXPECT_EQ(UniHelpGlobals::UHelpLeft, 50);

    EXPECT_FALSE(runHelpGuide());
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(m_script.asked().empty());
    EXPECT_EQ(v->title(), QStringLiteral("Quorvel (JMXV) Help"));
    EXPECT_EQ(v->geometry(), QRect(50, 80, 600, 350));
    EXPECT_EQ(v->currentFile(), canonical(kData + QStringLiteral("/Help/004-Quorvel/001-Introduction.htm")));
    EXPECT_EQ(entryName(v), QStringLiteral("Introduction"));
    EXPECT_TRUE(v->contentsList()->currentItem()->parent()->isExpanded());
    EXPECT_TRUE(v->page()->toPlainText().contains(QStringLiteral("Geophones listen")));
    EXPECT_TRUE(v->printButton()->isVisible() && v->printButton()->isEnabled());

    // A second Guide replaces the window: one help window, never two.
    runHelpGuide();
    runHelpGuide();
    EXPECT_EQ(viewers().size(), 1u);
    EXPECT_EQ(m_terminated, 0);
}

// The contents rows show their pictures: a blue book, closed or open, for a chapter, a white sheet
// for a page.
TEST_F(HelpViewerTest, ContentsRowsShowTheirPictures)
{
    createHelpEngine(kData);
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
    QTreeWidget* contents = v->contentsList();
    QTreeWidgetItem* page = contents->currentItem();
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem* opened = page->parent();
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->isExpanded());
    QTreeWidgetItem* closed = nullptr;
    for (QTreeWidgetItemIterator it(contents); *it && !closed; ++it)
        if ((*it)->childCount() > 0 && !(*it)->isExpanded() && !contents->visualItemRect(*it).isEmpty())
            closed = *it;
    ASSERT_NE(closed, nullptr) << "a chapter in view, closed";
    contents->clearSelection();
    contents->setCurrentItem(nullptr);

    const QImage drawn = contents->viewport()->grab().toImage();
    // The pixels of the picture at the start of a row.
    const auto picture = [&](QTreeWidgetItem* item, const QColor& colour) {
        const QRect row = contents->visualItemRect(item);
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x < row.left() + 24 && x < drawn.width(); ++x)
                count += drawn.pixelColor(x, y) == colour ? 1 : 0;
        return count;
    };
    const QColor blue(40, 90, 190);
    EXPECT_GT(picture(closed, blue), 40) << "a closed chapter shows a blue book";
    EXPECT_GT(picture(opened, blue), 40) << "an opened chapter shows a blue book";
    EXPECT_EQ(picture(page, blue), 0);
    EXPECT_GT(picture(page, QColor(170, 170, 170)), 8) << "a page shows a ruled sheet";
    const QImage closedBook = quorvel::fw::UniHelpEngine::bookblue().pixmap(16, 16).toImage();
    const QImage openBook = quorvel::fw::UniHelpEngine::bookblueopen().pixmap(16, 16).toImage();
    EXPECT_NE(closedBook, openBook);
}

TEST_F(HelpViewerTest, GuideReplacingTheOnlyWindowDoesNotEndTheProgram)
{
    createHelpEngine(kData);
    runHelpGuide();
    ASSERT_EQ(m_app.windowCount(), 1);
    runHelpGuide();
    EXPECT_EQ(m_app.windowCount(), 1);
    EXPECT_EQ(m_terminated, 0);
}

TEST_F(HelpViewerTest, ContentsIndexLinksAndHistory)
{
    createHelpEngine(kData);
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    const QString intro = v->currentFile();

    // Three levels deep: the chapters above open on the way.
    v->openIndexTopic(3);
    EXPECT_EQ(entryName(v), QStringLiteral("Deep page"));
    EXPECT_TRUE(v->contentsList()->currentItem()->parent()->isExpanded());
    EXPECT_TRUE(v->contentsList()->currentItem()->parent()->parent()->isExpanded());
    const QString deep = v->currentFile();

    // A "#" topic opens nothing; a web topic goes to the browser and leaves the page.
    v->openIndexTopic(1);
    v->openIndexTopic(2);
    EXPECT_EQ(v->currentFile(), deep);
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("http://example.org/web/page")});

    // Back, Next, Home.
    v->goBack();
    EXPECT_EQ(v->currentFile(), intro);
    EXPECT_EQ(entryName(v), QStringLiteral("Introduction"));
    v->goNext();
    EXPECT_EQ(v->currentFile(), deep);
    v->goHome();
    EXPECT_EQ(entryName(v), QStringLiteral("Welcome"));

    // Links of the introduction page.
    v->goBack();
    v->goBack();
    ASSERT_EQ(v->currentFile(), intro);
    m_opened.clear();
    v->followLink(QUrl(QStringLiteral("mailto:someone@example.org")));
    v->followLink(QUrl(QStringLiteral("https://example.org/updates")));
    v->followLink(QUrl(QStringLiteral("../../outside.htm")));
    v->followLink(QUrl(QStringLiteral("javascript:alert(1)")));
    v->followLink(QUrl(QStringLiteral("UHScript:Beep()")));
    EXPECT_EQ(v->currentFile(), intro);
    EXPECT_EQ(m_opened, (QStringList{QStringLiteral("mailto:someone@example.org"),
                                     QStringLiteral("https://example.org/updates")}));
    v->followLink(QUrl(QStringLiteral("../deep/level2/level3/deep.htm")));
    EXPECT_EQ(v->currentFile(), deep);

    // A page that is not a contents entry clears the selection; a text file shows as text.
    v->openSource(QStringLiteral("Two%20Words.htm"));
    EXPECT_EQ(entryName(v), QString());
    EXPECT_TRUE(v->openSource(QStringLiteral("notes.txt")));
    EXPECT_TRUE(v->page()->toPlainText().startsWith(QStringLiteral("Notes in plain text.")));
    EXPECT_FALSE(v->openSource(QStringLiteral("other.xyz")));
    EXPECT_TRUE(v->page()->toPlainText().startsWith(QStringLiteral("Notes in plain text.")));
}

// The part of a printed page that holds ink.
static QRect inkOf(const QImage& page)
{
    QRect ink;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (qGray(line[x]) < 128)
                ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

// Print prints the page shown through the page setup and print dialogs, at the printer's own resolution:
// the same page at four times the resolution covers four times the dots, half an inch in from the edge, at
// the size it has on a screen of 96 dots per inch.
TEST_F(HelpViewerTest, PrintPrintsThePageShownThroughThePrintDialogAtThePrintersResolution)
{
    // The program's own pages, whose style sheet gives type sizes in pixels.
    createHelpEngine(kResources);
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    v->show();
    EXPECT_TRUE(v->printButton()->isVisible());
    EXPECT_TRUE(v->printButton()->isEnabled());

    m_script.setPrintToImage(true);
    QRect ink[2];
    const int resolutions[2] = {300, 1200};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(resolutions[i]);
        m_script.clear();
        m_script.answerOk();
        m_script.answerPrint(resolutions[i]);
        v->printButton()->click();
        ASSERT_EQ(m_script.asked().size(), 2u);
        EXPECT_EQ(m_script.asked()[0].kind, fw::ScriptedDialogs::Kind::PageSetup);
        EXPECT_EQ(m_script.asked()[1].kind, fw::ScriptedDialogs::Kind::Print);
        const QImage page = m_script.printedPage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        ink[i] = inkOf(page);
        ASSERT_FALSE(ink[i].isEmpty()) << "nothing printed";
        EXPECT_NEAR(ink[i].left(), resolutions[i] / 2, resolutions[i] / 20);
        EXPECT_NEAR(ink[i].top(), resolutions[i] / 2, resolutions[i] / 10);
    }
    EXPECT_NEAR(double(ink[1].width()) / ink[0].width(), 4.0, 0.4);
    // The page's lines are as tall on paper as on a screen of 96 dots per inch: its thirty-odd lines of 12
    // and 18 pixels take inches, not a fraction of one.
    EXPECT_GT(ink[0].height(), 2 * 300) << "at least two inches of text";
    EXPECT_NEAR(double(ink[1].height()) / ink[0].height(), 4.0, 0.4);

    // Cancelling the print dialog prints nothing.
    m_script.clear();
    m_script.answerOk();
    m_script.answerCancel();
    EXPECT_FALSE(v->printPage());
    EXPECT_EQ(m_script.asked().size(), 2u);

    // Into a PDF file: a whole document.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    m_script.setPrintToImage(false);
    m_script.setPrintOutput(pdf);
    m_script.clear();
    m_script.answerOk();
    m_script.answerPrint(600);
    EXPECT_TRUE(v->printPage());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
}

TEST_F(HelpViewerTest, PagePicturesOutsideTheFolderAreNotLoaded)
{
    createHelpEngine(kData);
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    v->openSource(QStringLiteral("deep/level2/level3/deep.htm"));
    const QUrl base = QUrl::fromLocalFile(v->currentFile());
    // The page's document loads what it shows: a picture inside the help folder, nothing outside it.
    const auto picture = [&](const char* relative) {
        return v->page()
            ->document()
            ->resource(QTextDocument::ImageResource, base.resolved(QUrl(QLatin1String(relative))))
            .value<QImage>();
    };
    EXPECT_EQ(picture("../../../picture.png").size(),
              QImage(kData + QStringLiteral("/Help/picture.png")).size());
    // Outside: one clear pixel in its place, so that Qt does not read the file itself.
    EXPECT_EQ(picture("../../../../outside.png").size(), QSize(1, 1));
    // The page area itself reads nothing.
    EXPECT_TRUE(v->page()
                    ->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("../../../picture.png")))
                    .value<QByteArray>()
                    .isEmpty());
}

// A PNG of one colour whose every decoding Qt reports: a text chunk with a wrong checksum, which the PNG
// reader warns of and skips.
QByteArray pictureThatWarns()
{
    QByteArray png = test::pngPicture(64, 64);
    const qsizetype afterHeader = 8 + 4 + 4 + 13 + 4; // signature, then the header chunk
    return png.insert(afterHeader, QByteArray("\0\0\0\3tEXta\0b\0\0\0\0", 15));
}

// Only the header of a PNG of 7000 x 7000 pixels of 16 bits a channel, which Qt refuses to decode.
QByteArray hugePictureHeader()
{
    const auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xffffffff;
        for (char b : bytes) {
            c ^= quint8(b);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320 & (0 - (c & 1)));
        }
        return c ^ 0xffffffff;
    };
    const auto bigEndian = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        return bigEndian(quint32(data.size())) + type + data + bigEndian(crc(type + data));
    };
    const QByteArray header = bigEndian(7000) + bigEndian(7000) + QByteArray("\x10\x06\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1a\n") + chunk("IHDR", header) + chunk("IDAT", {}) + chunk("IEND", {});
}

// A page that shows one picture as often as a page may: the picture is read and decoded once, however often
// it is laid out and drawn. A page whose pictures have more pixels than a page may decode says why, without
// decoding them.
TEST_F(HelpViewerTest, APictureShownManyTimesIsDecodedOnceAndPicturesPastTheBoundsSayWhy)
{
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages.push_back(text); });
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.info=true"));
    const auto count = [](const char* part) { return messages.filter(QLatin1String(part)).size(); };
    const QString guide = QStringLiteral("004-Quorvel/001-Introduction.htm");
    const QByteArray manyTimes =
        QByteArray("<img src=\"../many.png\"> ").repeated(fw::kMaxHelpPictures) + "<p>innermost</p>";

    BrokenCopy copy;
    copy.write(QStringLiteral("many.png"), pictureThatWarns());
    copy.write(guide, manyTimes);
    createHelpEngine(copy.dir.path());
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->page()->toPlainText().contains(QStringLiteral("innermost")));
    v->resize(900, 600);
    (void)v->page()->grab();
    v->page()->verticalScrollBar()->setValue(v->page()->verticalScrollBar()->maximum());
    (void)v->page()->grab();
    EXPECT_EQ(count("CRC error"), 1) << messages.join(QLatin1Char('\n')).left(300).toStdString();

    // The same page, its picture one that Qt would refuse at each place it is shown.
    copy.write(QStringLiteral("many.png"), hugePictureHeader());
    messages.clear();
    v->openSource(QStringLiteral("uhtoc.xml"));
    v->openSource(guide);
    (void)v->page()->grab();
    EXPECT_TRUE(v->page()->toPlainText().contains(
        QStringLiteral("\"001-Introduction.htm\" has a picture of more than %1 pixels.")
            .arg(fw::kMaxHelpPicturePixels)))
        << v->page()->toPlainText().left(300).toStdString();
    EXPECT_EQ(count("Rejecting image"), 0);
    EXPECT_EQ(count("many.png"), 0);

    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
}

TEST_F(HelpViewerTest, SearchFindsNamesKeysDescriptionsAndPageTextAndHighlights)
{
    createHelpEngine(kData);
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    auto results = [v] {
        QStringList names;
        for (int i = 0; i < v->searchResults()->count(); ++i)
            names << v->searchResults()->item(i)->text();
        return names;
    };
    const std::pair<const char*, QStringList> cases[] = {
        {"deep", {QStringLiteral("Deep page")}},         // name of a page without key and desc
        {"START", {QStringLiteral("Introduction")}},     // key, any letter case
        {"plain text notes", {QStringLiteral("Notes")}}, // desc
        {"online", {QStringLiteral("Web site")}},        // key of a web page
        {"sandstone", {QStringLiteral("Deep page"), QStringLiteral("Notes")}}, // page text, HTML and plain
        {"level three", {}},                                                   // chapters are not results
        // Several words: the phrase as typed, blanks run together, or each word anywhere in the entry.
        {"hidden under the", {QStringLiteral("Deep page")}},
        {"  layer   is\thidden ", {QStringLiteral("Deep page")}},
        {"sandstone basalt", {QStringLiteral("Deep page")}},
        {"plain sandstone", {QStringLiteral("Notes")}}, // one word in the description, one in the text
        {"sandstone granite", {}},                      // every word must be there
    };
    for (const auto& [text, expected] : cases) {
        searchFor(v, QString::fromUtf8(text));
        EXPECT_EQ(results(), expected) << text;
    }

    searchFor(v, QStringLiteral("sandstone"));
    v->openSearchResult(0);
    EXPECT_EQ(entryName(v), QStringLiteral("Deep page"));
    EXPECT_EQ(v->highlights(), QStringList{QStringLiteral("sandstone")});
    v->goHome();
    EXPECT_TRUE(v->highlights().isEmpty());

    // A phrase is highlighted whole where the page has it, else word by word.
    searchFor(v, QStringLiteral("hidden under the"));
    v->openSearchResult(0);
    EXPECT_EQ(v->highlights(), QStringList{QStringLiteral("hidden under the")});
    searchFor(v, QStringLiteral("sandstone basalt"));
    v->openSearchResult(0);
    EXPECT_EQ(v->highlights(), (QStringList{QStringLiteral("sandstone"), QStringLiteral("basalt")}));
}

TEST_F(HelpViewerTest, SearchOfTheProgramsHelpFindsPagesForPhrasesOfSeveralWords)
{
    createHelpEngine(kResources);
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    const auto found = [v](const char* text) {
        searchFor(v, QString::fromUtf8(text));
        QStringList names;
        for (int i = 0; i < v->searchResults()->count(); ++i)
            names << v->searchResults()->item(i)->text();
        return names;
    };
    EXPECT_TRUE(found("reduction velocity").contains(QStringLiteral("Preferences")));
    EXPECT_TRUE(found("error bars on the plot").contains(QStringLiteral("Observed data")));
    EXPECT_TRUE(found("first geophone number data file").contains(QStringLiteral("Observed data")));
    EXPECT_TRUE(
        found("line fits  Model from Plot").contains(QStringLiteral("Line fits and Model from Plot")));
    EXPECT_TRUE(found("reduction velocity xyzzy").isEmpty());
}

// The search finds the words a page shows, and only those, on pages where Qt's HTML engine shows the text
// otherwise than it is written: a head opened inside the body hides what follows it, an inline element
// after a block that ended begins a block of its own, a hidden element after one joins what follows to it,
// and a style sheet in the head hides words.
TEST_F(HelpViewerTest, SearchFindsTheWordsThePageShows)
{
    LargeHelpFolder folder(0, 0);
    const std::pair<const char*, const char*> pages[] = {
        {"Head page", "<p>start <head><title>Heading</title></head> ending</p>"},
        {"Textarea page", "<p>start <head><title>T</title></head><textarea>areaword</textarea> ending</p>"},
        {"Iframe page", "<p>start <head><title>T</title></head><iframe>frameword</iframe> ending</p>"},
        {"Bold page", "<p>m</p> <b>bold ve<i>loc</i>ity"},
        {"Style page", "<p>al</p><style>p { color: red }</style><tt>tt</tt>"},
        {"Head sheet page",
         "<html><head><style>p { -qt-paragraph-type: empty }</style></head><body><p>zorbsix</p>after</body>"
         "</html>"},
        {"Titled sheet page",
         "<html><head><title>T</title><style>p { -qt-paragraph-type: empty }</style></head><body><p>zorbsix"
         "</p>after</body></html>"},
        {"Class sheet page", "<html><head><style>.gone { -qt-paragraph-type: empty }</style></head><body>"
                             "<p class=\"gone\">zorbsix</p><p>shown</p></body></html>"},
    };
    QByteArray toc = "<?xml version=\"1.0\"?>\n<helpbook>\n";
    for (int n = 0; n < int(std::size(pages)); ++n) {
        toc += QByteArray("<page name=\"") + pages[n].first + "\" source=\"p" + QByteArray::number(n) +
               ".htm\"/>\n";
        folder.write(QStringLiteral("p%1.htm").arg(n), pages[n].second);
    }
    folder.write(QStringLiteral("uhtoc.xml"), toc + "</helpbook>\n");
    createHelpEngine(folder.dir.path());
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    // What the viewer shows of each page, its blanks run together.
    QHash<QString, QString> shown;
    for (int n = 0; n < int(std::size(pages)); ++n) {
        ASSERT_TRUE(v->openSource(QStringLiteral("p%1.htm").arg(n)));
        shown.insert(QString::fromUtf8(pages[n].first), v->page()->document()->toPlainText().simplified());
    }
    const std::pair<const char*, QStringList> cases[] = {
        {"start",
         {QStringLiteral("Head page"), QStringLiteral("Textarea page"), QStringLiteral("Iframe page")}},
        {"ending", {QStringLiteral("Textarea page"), QStringLiteral("Iframe page")}},
        {"heading", {}},
        {"areaword", {}},
        {"frameword", {}},
        {"velocity", {}},
        {"ve locity", {QStringLiteral("Bold page")}},
        {"altt", {QStringLiteral("Style page")}},
        // A style sheet in the page's head hides a paragraph's words as one at its top does.
        {"zorbsix", {}},
        {"after", {QStringLiteral("Head sheet page"), QStringLiteral("Titled sheet page")}},
    };
    for (const auto& [text, expected] : cases) {
        searchFor(v, QString::fromUtf8(text));
        EXPECT_EQ(resultNames(v), expected) << text;
        // Found exactly where the viewer shows the text.
        for (const auto& [name, page] : pages)
            EXPECT_EQ(
                resultNames(v).contains(QString::fromUtf8(name)),
                shown.value(QString::fromUtf8(name)).contains(QString::fromUtf8(text), Qt::CaseInsensitive))
                << text << " on " << name;
    }
}

TEST_F(HelpViewerTest, FailuresOpenNoWindow)
{
    struct Case {
        const char* what;
        std::function<void(BrokenCopy&)> breakIt;
        const char* message; // part of the message shown
    };
    const Case cases[] = {
        {"no contents file", [](BrokenCopy& c) { QFile::remove(c.help() + QStringLiteral("/uhtoc.xml")); },
         "uhtoc.xml"},
        {"no index file", [](BrokenCopy& c) { QFile::remove(c.help() + QStringLiteral("/uhindex.xml")); },
         "uhindex.xml"},
        {"bad contents XML", [](BrokenCopy& c) { c.write(QStringLiteral("uhtoc.xml"), "<helpbook><page"); },
         "uhtoc.xml, line 1"},
        {"bad index XML",
         [](BrokenCopy& c) { c.write(QStringLiteral("uhindex.xml"), "<helpindex>\n</topic>"); },
         "uhindex.xml, line 2"},
        {"no guide folder",
         [](BrokenCopy& c) { QDir(c.help() + QStringLiteral("/004-Quorvel")).removeRecursively(); },
         "Help files not found in help folder with Quorvel"},
        {"no guide page",
         [](BrokenCopy& c) { QFile::remove(c.help() + QStringLiteral("/004-Quorvel/001-Introduction.htm")); },
         "Help files not found in help folder with Quorvel"},
        {"no help folder", [](BrokenCopy& c) { QDir(c.help()).removeRecursively(); },
         "Help files not found in help folder with Quorvel"},
        {"contents file a named pipe", [](BrokenCopy& c) { c.pipe(QStringLiteral("uhtoc.xml")); },
         "\"uhtoc.xml\" is a named pipe, not a file."},
        {"index file a named pipe", [](BrokenCopy& c) { c.pipe(QStringLiteral("uhindex.xml")); },
         "\"uhindex.xml\" is a named pipe, not a file."},
        {"contents file of 3 MB",
         [](BrokenCopy& c) {
             c.write(QStringLiteral("uhtoc.xml"),
                     "<helpbook>" + QByteArray(3 * 1024 * 1024, ' ') + "</helpbook>");
         },
         "\"uhtoc.xml\" is over 3 MB, larger than the 2 MB a help file may be."},
    };
    for (const Case& c : cases) {
        BrokenCopy copy;
        ASSERT_TRUE(copy.dir.isValid());
        c.breakIt(copy);
        m_script.clear();
        createHelpEngine(copy.dir.path());
        EXPECT_FALSE(runHelpGuide()) << c.what;
        EXPECT_TRUE(viewers().empty()) << c.what;
        ASSERT_EQ(m_script.asked().size(), 1u) << c.what;
        EXPECT_TRUE(m_script.asked()[0].text.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << m_script.asked()[0].text.toStdString();
    }

    // Without an engine at all.
    delete UniHelpGlobals::UniHelp.data();
    m_script.clear();
    runHelpGuide();
    ASSERT_EQ(m_script.asked().size(), 1u);
    EXPECT_EQ(m_script.asked()[0].text, QStringLiteral("Help files not found in help folder with Quorvel"));
}

TEST_F(HelpViewerTest, HelpFolderIsInTheBaseFolderBesideTheProgramOrAboveTheProgramsFolder)
{
    // top/program/resources is the base folder: the program's data folder inside its own folder.
    struct Case {
        const char* what;
        QStringList made; // folders made under top
        const char* found;
        bool exists;
    };
    const Case cases[] = {
        {"none anywhere", {}, "Help", false},
        {"above the program's folder", {"Help"}, "Help", true},
        {"beside the program", {"Help", "program/Help"}, "program/Help", true},
        {"in the base folder",
         {"Help", "program/Help", "program/resources/Help"},
         "program/resources/Help",
         true},
        {"a file named Help is no folder", {}, "Help", false},
    };
    for (const Case& c : cases) {
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        const QDir dir(top.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("program/resources")));
        for (const QString& folder : c.made)
            ASSERT_TRUE(dir.mkpath(folder));
        if (QByteArray(c.what).startsWith("a file")) {
            QFile file(dir.filePath(QStringLiteral("Help")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString base = dir.filePath(QStringLiteral("program/resources"));
        EXPECT_EQ(findHelpFolder(base), QDir::cleanPath(dir.filePath(QString::fromUtf8(c.found)))) << c.what;
        EXPECT_EQ(helpFolderExists(base), c.exists) << c.what;
    }

    // The guide opens from a Help folder above the program's folder.
    QTemporaryDir top;
    const QDir dir(top.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("program/resources")));
    const QDir help(kData + QStringLiteral("/Help"));
    QDirIterator files(help.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = dir.filePath(QStringLiteral("Help/") + help.relativeFilePath(from));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
        ASSERT_TRUE(QFile::copy(from, to));
    }
    createHelpEngine(dir.filePath(QStringLiteral("program/resources")));
    EXPECT_FALSE(runHelpGuide());
    ASSERT_NE(onlyViewer(), nullptr);
    EXPECT_EQ(entryName(onlyViewer()), QStringLiteral("Introduction"));
    EXPECT_TRUE(m_script.asked().empty());
}

TEST_F(HelpViewerTest, UpdatesOpensTheUpdatesPageInTheBrowser)
{
    EXPECT_FALSE(openUpdatesPage());
    ASSERT_EQ(m_opened.size(), 1);
    const QUrl url(m_opened[0]);
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.path(), QStringLiteral("/web/geophysics"));
}

// The program's own Help folder: every entry and every link leads somewhere.
// Pages that would hang the viewer or crash the program show why they are not shown, in the page's place,
// with their contents entry selected; the viewer answers on. Pages within the limits show as they are.
TEST_F(HelpViewerTest, HostilePagesShowWhyInsteadOfHangingOrCrashing)
{
    const QString guide = QStringLiteral("004-Quorvel/001-Introduction.htm");
    const QString refused = QStringLiteral("This help page cannot be shown.");
    const struct {
        const char* what;
        std::function<void(BrokenCopy&)> makePage;
        const char* shown; // part of the page text shown
    } cases[] = {
        {"5000 nested tables (overflowed the stack)",
         [&](BrokenCopy& c) { c.write(guide, nestedTables(5000)); },
         "\"001-Introduction.htm\" has tables nested more than 8 deep."},
        {"200 nested tables (laid out for minutes)",
         [&](BrokenCopy& c) { c.write(guide, nestedTables(200)); },
         "\"001-Introduction.htm\" has tables nested more than 8 deep."},
        {"9 tables left open", [&](BrokenCopy& c) { c.write(guide, nestedTables(9, false)); },
         "\"001-Introduction.htm\" has tables nested more than 8 deep."},
        {"a page of 31 MB",
         [&](BrokenCopy& c) { c.write(guide, "<p>big</p>" + QByteArray(31 * 1024 * 1024, 'x')); },
         "\"001-Introduction.htm\" is over 31 MB, larger than the 2 MB a help file may be."},
        {"a page one byte over 2 MB",
         [&](BrokenCopy& c) { c.write(guide, "<p>big</p>" + QByteArray(2 * 1024 * 1024 - 9, 'x')); },
         "\"001-Introduction.htm\" is over 2 MB, larger than the 2 MB a help file may be."},
        {"a page that is a named pipe", [&](BrokenCopy& c) { c.pipe(guide); },
         "\"001-Introduction.htm\" is a named pipe, not a file."},
        // Any element nested deep takes the engine time that grows with the square of the depth: 60000
        // blocks in a page of 660 kB kept the viewer busy for over 40 s.
        {"60000 nested blocks", [&](BrokenCopy& c) { c.write(guide, nestedElements("div", 60000)); },
         "\"001-Introduction.htm\" has elements nested more than 100 deep."},
        {"101 nested lists", [&](BrokenCopy& c) { c.write(guide, nestedElements("ul", 101)); },
         "\"001-Introduction.htm\" has elements nested more than 100 deep."},
        {"101 nested spans left open",
         [&](BrokenCopy& c) { c.write(guide, "<p>" + QByteArray("<span>").repeated(101) + "open"); },
         "\"001-Introduction.htm\" has elements nested more than 100 deep."},
        {"100 nested blocks", [&](BrokenCopy& c) { c.write(guide, nestedElements("div", 100)); },
         "innermost"},
        // Paragraphs, list items and cells left open close one another; breaks and pictures hold nothing.
        {"paragraphs, items and breaks never closed",
         [&](BrokenCopy& c) {
             c.write(guide, "<ul>" + QByteArray("<li><p>item<br><img src=\"x.png\"><td>").repeated(500) +
                                "innermost</ul>");
         },
         "innermost"},
        // Tags that never end are no elements: counting them looks for no end after the first.
        {"a million tags never ended",
         [&](BrokenCopy& c) { c.write(guide, "<p>innermost</p>" + QByteArray("<b").repeated(1000000)); },
         "innermost"},
        {"8 nested tables", [&](BrokenCopy& c) { c.write(guide, nestedTables(8)); }, "innermost"},
        {"a page just under 2 MB",
         [&](BrokenCopy& c) { c.write(guide, "<p>just under</p>" + QByteArray(2 * 1024 * 1024 - 17, ' ')); },
         "just under"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BrokenCopy copy;
        c.makePage(copy);
        // A picture and a text file that are named pipes, and a page among the search's pages that is one.
        copy.pipe(QStringLiteral("picture.png"));
        copy.pipe(QStringLiteral("notes.txt"));
        copy.pipe(QStringLiteral("deep/level2/level3/deep.htm"));
        m_script.clear();
        createHelpEngine(copy.dir.path());
        runHelpGuide();
        UniHelpViewer* v = onlyViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(m_script.asked().empty());
        const QString text = v->page()->toPlainText();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.left(200).toStdString();
        EXPECT_EQ(text.contains(refused), QString::fromUtf8(c.shown).startsWith(QLatin1Char('"')));
        EXPECT_EQ(entryName(v), QStringLiteral("Introduction"));

        v->openSource(QStringLiteral("notes.txt"));
        EXPECT_TRUE(
            v->page()->toPlainText().contains(QStringLiteral("\"notes.txt\" is a named pipe, not a file.")));
        v->openSource(QStringLiteral("picture.png"));
        EXPECT_TRUE(v->page()->toPlainText().contains(
            QStringLiteral("\"picture.png\" is a named pipe, not a file.")));
        // The page that shows the picture inline loads it as nothing.
        EXPECT_TRUE(v->page()
                        ->loadResource(QTextDocument::ImageResource,
                                       QUrl::fromLocalFile(copy.help() + QStringLiteral("/picture.png")))
                        .value<QByteArray>()
                        .isEmpty());
        searchFor(v, QStringLiteral("innermost"));
        v->goHome();
        EXPECT_EQ(entryName(v), QStringLiteral("Welcome"));
        for (fw::Window* w : std::vector<fw::Window*>(m_app.windows()))
            delete w;
    }
}

// Every page of the table of pages at and past the bounds, pages built to make Qt's HTML engine crash or take
// minutes and ordinary large pages, each put in place of the home page of a copy of the program's own
// resources: Help > Guide, the page's contents entry and a search show it, or say why it is not shown.
// (How long each takes is measured by the help page benchmark in a release build.)
TEST_F(HelpViewerTest, PagesAtTheBoundsAreShownAndPagesPastThemSayWhy)
{
    const QString home = QStringLiteral("Help/introduction.html");
    for (const test::HelpPageCase& c : test::helpPageCases()) {
        SCOPED_TRACE(c.what.toStdString());
        QTemporaryDir copy;
        QDirIterator it(kResources, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = copy.path() + from.mid(kResources.size());
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(from, to));
        }
        {
            QFile page(copy.path() + QLatin1Char('/') + home);
            ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_LE(page.write(c.page), fw::kMaxHelpFileBytes);
        }
        if (!c.picture.isEmpty()) {
            QFile picture(copy.path() + QStringLiteral("/Help/pic.png"));
            ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
            picture.write(c.picture);
        }
        createHelpEngine(copy.path());
        runHelpGuide();
        UniHelpViewer* v = onlyViewer();
        ASSERT_NE(v, nullptr);

        // The page's contents entry, clicked.
        QTreeWidgetItem* entry = v->contentsList()->topLevelItem(0);
        ASSERT_EQ(entry->text(0), QStringLiteral("Quorvel Help"));
        emit v->contentsList()->itemClicked(entry, 0);
        EXPECT_EQ(canonical(v->currentFile()), canonical(copy.path() + QLatin1Char('/') + home));
        const QString text = v->page()->toPlainText();
        const bool refused = c.shown.startsWith(QLatin1String("has "));
        if (refused) {
            EXPECT_TRUE(text.contains(QStringLiteral("This help page cannot be shown.")));
            EXPECT_TRUE(text.contains(QStringLiteral("\"introduction.html\" ") + c.shown))
                << text.left(300).toStdString();
        } else {
            EXPECT_TRUE(text.contains(c.shown)) << text.left(300).toStdString();
        }
        // Laid out and drawn as the window shows it.
        v->resize(900, 600);
        (void)v->page()->grab();

        // Search reads every page the same way: the page is found only when it is shown.
        v->searchField()->setText(QStringLiteral("innermost"));
        emit v->searchField()->returnPressed();
        finishSearch(v);
        int found = -1;
        for (int i = 0; i < v->searchResults()->count(); ++i)
            if (v->searchResults()->item(i)->text() == QStringLiteral("Quorvel Help"))
                found = i;
        EXPECT_EQ(found >= 0, c.shown == QStringLiteral("innermost"));
        // The result opened, with every place it is found highlighted, and drawn.
        if (found >= 0) {
            v->openSearchResult(found);
            (void)v->page()->grab();
            EXPECT_FALSE(v->highlights().isEmpty());
        }
        for (fw::Window* w : std::vector<fw::Window*>(m_app.windows()))
            delete w;
    }
}

TEST_F(HelpViewerTest, ProgramHelpFolderIsWhole)
{
    const QString help = kResources + QStringLiteral("/Help");
    QString error;
    const auto book = fw::HelpBook::load(help, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_GE(book->findPage(QStringLiteral("004-Quorvel/001-Introduction.htm")), 0);
    for (const auto& entry : book->contents) {
        if (!entry.isChapter) {
            EXPECT_EQ(fw::resolveHelpSource(help, entry.source).kind, fw::HelpTarget::File)
                << entry.source.toStdString();
        }
    }
    for (const auto& topic : book->index)
        EXPECT_EQ(fw::resolveHelpSource(help, topic.source).kind, fw::HelpTarget::File)
            << topic.source.toStdString();
    EXPECT_EQ(fw::resolveHelpSource(help, QStringLiteral("introduction.html")).kind, fw::HelpTarget::File);

    const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    QDirIterator it(help, {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int pages = 0;
    while (it.hasNext()) {
        const QString page = it.next();
        ++pages;
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QString html;
        EXPECT_EQ(fw::readHelpPage(page, &html), QString()) << "every page the program ships is shown";
        fw::HelpPageDocument document(help, page);
        EXPECT_EQ(fw::parseHelpPage(page, html, document), QString()) << page.toStdString();
        EXPECT_GE(book->findPage(fw::helpRelativePath(help, page)), 0)
            << page.toStdString() << " has no contents entry";
        for (auto m = href.globalMatch(text); m.hasNext();) {
            const QString link = m.next().captured(1);
            if (link.endsWith(QLatin1String(".css")))
                continue;
            const auto target = fw::resolveHelpLink(help, page, QUrl(link));
            EXPECT_EQ(target.kind, fw::HelpTarget::File) << page.toStdString() << ": " << link.toStdString();
        }
    }
    EXPECT_GT(pages, 10);
}

TEST_F(HelpViewerTest, PicturesOfTheGuideItsSearchAndIndex)
{
    createHelpEngine(kResources);
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(entryName(v), QStringLiteral("Introduction"));
    const QImage first = quorvel::test::grabToPng(v, QStringLiteral("help_introduction"));
    EXPECT_EQ(quorvel::test::pixelsNear(first, QColor(255, 230, 90), 0), 0)
        << "nothing marked before a search";

    v->tabs()->setCurrentIndex(2);
    v->searchField()->setText(QStringLiteral("half-space"));
    searchFor(v, v->searchField()->text());
    ASSERT_GT(v->searchResults()->count(), 0);
    v->searchResults()->setCurrentRow(0);
    v->openSearchResult(0);
    EXPECT_FALSE(v->highlights().isEmpty());
    const QImage found = quorvel::test::grabToPng(v, QStringLiteral("help_search"));
    EXPECT_GT(quorvel::test::pixelsNear(found, QColor(255, 230, 90), 0), 20) << "the words found are marked";

    v->tabs()->setCurrentIndex(1);
    v->openIndexTopic(8); // a page with a table, its chapter opened in the contents
    quorvel::test::grabToPng(v, QStringLiteral("help_index"));
}

// A search result opens where the text was found: its first hit is in view and highlighted, in the program's
// own help and in a long page, where it stands in the upper half of the page area, not at its edge.
TEST_F(HelpViewerTest, ASearchResultOpensAtItsFirstHitHighlighted)
{
    BrokenCopy longPage;
    longPage.write(QStringLiteral("deep/level2/level3/deep.htm"),
                   QByteArray("<p>the wave travels down and back up</p>").repeated(2000) +
                       "<p>the needle lies here, and a needle again</p>" +
                       QByteArray("<p>the wave travels down and back up</p>").repeated(300));
    const struct {
        QString base;
        const char* text;
        const char* result;
        bool roomBelow; // the page goes on for more than a page area below the hit
    } cases[] = {
        {kResources, "reduction", "Line fits and Model from Plot", false},
        {longPage.dir.path(), "needle", "Deep page", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        createHelpEngine(c.base);
        runHelpGuide();
        UniHelpViewer* v = onlyViewer();
        ASSERT_NE(v, nullptr);
        v->show();
        v->tabs()->setCurrentIndex(2);
        v->searchField()->setText(QString::fromUtf8(c.text));
        QTest::keyClick(v->searchField(), Qt::Key_Return);
        finishSearch(v);
        const int row = int(resultNames(v).indexOf(QString::fromUtf8(c.result)));
        ASSERT_GE(row, 0);
        QListWidgetItem* item = v->searchResults()->item(row);
        QTest::mouseClick(v->searchResults()->viewport(), Qt::LeftButton, {},
                          v->searchResults()->visualItemRect(item).center());
        ASSERT_TRUE(v->currentFile().endsWith(QStringLiteral(".htm")));
        // What the window shows once the page area has had its turns.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();

        const QList<QTextEdit::ExtraSelection> marks = v->page()->extraSelections();
        ASSERT_FALSE(marks.isEmpty());
        int first = marks.front().cursor.selectionStart();
        for (const QTextEdit::ExtraSelection& m : marks)
            first = std::min(first, m.cursor.selectionStart());
        QTextCursor at(v->page()->document());
        at.setPosition(first);
        const QRect hit = v->page()->cursorRect(at);
        const int height = v->page()->viewport()->height();
        EXPECT_TRUE(v->page()->viewport()->rect().contains(hit))
            << "first hit at " << hit.y() << ", page area " << height << " high";
        if (c.roomBelow) {
            EXPECT_LT(hit.top(), height / 2) << "the hit stands at the edge of the page area";
        }
        const QImage shot = quorvel::test::grabToPng(v->page(), QStringLiteral("help_search_hit_") +
                                                                    QString::fromUtf8(c.text));
        EXPECT_GT(quorvel::test::pixelsNear(shot, QColor(255, 230, 90), 0), 20) << "the hit is marked";
        for (fw::Window* w : std::vector<fw::Window*>(m_app.windows()))
            delete w;
    }
}

// The first hit of an opened result stays in view when the viewer is set to highlight nothing (it is then
// left unmarked), and when the window is resized afterwards, however the page's lines wrap anew.
TEST_F(HelpViewerTest, AnOpenedResultKeepsItsFirstHitInView)
{
    const struct {
        const char* road;
        bool highlights;
        QList<QSize> resizes; // the window's sizes after the result opens
    } cases[] = {
        {"without highlights", false, {}},
        {"made larger, then back to its own size", true, {QSize(1200, 700), QSize(600, 350)}},
        {"made narrower", true, {QSize(450, 350)}},
        {"made wider, without highlights", false, {QSize(1000, 350)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        createHelpEngine(kResources);
        UniHelpGlobals::UniHelp->ShowSearchHighlights = c.highlights;
        runHelpGuide();
        UniHelpViewer* v = onlyViewer();
        ASSERT_NE(v, nullptr);
        v->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
        v->tabs()->setCurrentIndex(2);
        searchFor(v, QStringLiteral("reduction"));
        const int row = int(resultNames(v).indexOf(QStringLiteral("Line fits and Model from Plot")));
        ASSERT_GE(row, 0);
        QListWidgetItem* item = v->searchResults()->item(row);
        QTest::mouseClick(v->searchResults()->viewport(), Qt::LeftButton, {},
                          v->searchResults()->visualItemRect(item).center());
        for (const QSize& size : c.resizes) {
            v->resize(size);
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
        }
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();

        const QTextCursor hit = v->page()->document()->find(QStringLiteral("reduction"));
        ASSERT_FALSE(hit.isNull());
        QTextCursor at(v->page()->document());
        at.setPosition(hit.selectionStart());
        const QRect shown = v->page()->cursorRect(at);
        EXPECT_TRUE(v->page()->viewport()->rect().contains(shown))
            << "first hit at " << shown.y() << ", page area " << v->page()->viewport()->height() << " high";
        EXPECT_EQ(v->highlights().isEmpty(), !c.highlights);
        for (fw::Window* w : std::vector<fw::Window*>(m_app.windows()))
            delete w;
    }
}

// Once the reader scrolls away from an opened result's hit, a new size of the window leaves the page where
// the reader put it.
TEST_F(HelpViewerTest, AResizeAfterTheReaderScrolledKeepsThePageWhereTheReaderPutIt)
{
    createHelpEngine(kResources);
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
    searchFor(v, QStringLiteral("reduction"));
    v->openSearchResult(int(resultNames(v).indexOf(QStringLiteral("Line fits and Model from Plot"))));
    QScrollBar* bar = v->page()->verticalScrollBar();
    ASSERT_GT(bar->value(), 0);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    v->resize(450, 350);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

// Return in the search field of a large Help folder hands the window back at once; every turn of the event
// loop after it reads one page at most, until the results are those of every page; the pages' texts are
// kept, so a second search reads nothing, and a page whose file changed is read again.
TEST_F(HelpViewerTest, SearchOfALargeFolderReadsOnePageATurnAndKeepsWhatItRead)
{
    constexpr int count = 5000;
    LargeHelpFolder folder(count, 40);
    createHelpEngine(folder.dir.path());
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    v->show();
    const std::shared_ptr<fw::HelpPageTexts> texts = UniHelpGlobals::UniHelp->pageTexts();

    // Runs the search to its end; how many turns it took and the most files one turn read.
    const auto runSearch = [&](const char* text) {
        v->searchField()->setText(QString::fromUtf8(text));
        const qint64 before = texts->filesRead();
        QTest::keyClick(v->searchField(), Qt::Key_Return);
        EXPECT_TRUE(v->searching()) << text;
        EXPECT_EQ(texts->filesRead(), before) << "Return reads no page";
        EXPECT_EQ(v->searchResults()->count(), 0);
        int turns = 0;
        qint64 most = 0;
        while (v->searching()) {
            const qint64 read = texts->filesRead();
            QApplication::processEvents();
            most = std::max(most, texts->filesRead() - read);
            ++turns;
        }
        return std::pair{turns, most};
    };

    const auto [turns, most] = runSearch("wave");
    EXPECT_EQ(most, 1);
    EXPECT_GE(turns, count);
    const qint64 files = count + 1; // and the introduction
    EXPECT_EQ(texts->filesRead(), files);
    EXPECT_EQ(resultNames(v), LargeHelpFolder::pagesOf(count, true));

    // Read once: the same search again reads no file, in a few turns.
    const auto [againTurns, againMost] = runSearch("WAVE");
    EXPECT_EQ(againMost, 0);
    EXPECT_LT(againTurns, 50);
    EXPECT_EQ(texts->filesRead(), files);
    EXPECT_EQ(resultNames(v), LargeHelpFolder::pagesOf(count, true));

    // A page rewritten since is read again, and found by what it holds now.
    folder.write(QStringLiteral("pages/p1.htm"), LargeHelpFolder::page(7, 41));
    runSearch("calm");
    EXPECT_EQ(texts->filesRead(), files + 1);
    QStringList calm = LargeHelpFolder::pagesOf(count, false);
    calm.insert(1, QStringLiteral("Page 1"));
    EXPECT_EQ(resultNames(v), calm);
}

// A new search ends the one before it, whose results stop arriving; closing the window ends its search.
TEST_F(HelpViewerTest, ANewSearchOrClosingTheWindowEndsTheSearchBefore)
{
    constexpr int count = 600;
    LargeHelpFolder folder(count, 40);
    createHelpEngine(folder.dir.path());
    runHelpGuide();
    QPointer<UniHelpViewer> v = onlyViewer();
    ASSERT_NE(v, nullptr);
    v->show();
    const std::shared_ptr<fw::HelpPageTexts> texts = UniHelpGlobals::UniHelp->pageTexts();

    v->search(QStringLiteral("wave"));
    for (int i = 0; i < 100; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(v->searching());
    EXPECT_GT(v->searchResults()->count(), 50);
    const qint64 readBefore = texts->filesRead();
    EXPECT_LT(readBefore, count);

    searchFor(v, QStringLiteral("calm"));
    EXPECT_EQ(resultNames(v), LargeHelpFolder::pagesOf(count, false));
    EXPECT_EQ(texts->filesRead(), count + 1) << "the pages read by the first search are not read again";

    // Closed in the middle of a search of pages not yet read: nothing more is read.
    LargeHelpFolder other(count, 40);
    createHelpEngine(other.dir.path());
    runHelpGuide();
    v = onlyViewer();
    ASSERT_NE(v, nullptr);
    const std::shared_ptr<fw::HelpPageTexts> otherTexts = UniHelpGlobals::UniHelp->pageTexts();
    v->search(QStringLiteral("wave"));
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(v->searching());
    ASSERT_TRUE(v->closeWindow());
    const qint64 read = otherTexts->filesRead();
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    EXPECT_EQ(otherTexts->filesRead(), read);
}

// The texts the search keeps take no more than their bound, each in a block of its own compressed size;
// the pages whose texts found no room are read again by the next search, and found as before.
TEST_F(HelpViewerTest, KeptTextsStayWithinTheirBoundAndPagesDroppedAreReadAgain)
{
    constexpr int count = 300;
    LargeHelpFolder folder(count, 400);
    createHelpEngine(folder.dir.path());
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    const std::shared_ptr<fw::HelpPageTexts> texts = UniHelpGlobals::UniHelp->pageTexts();
    const qint64 files = count + 1; // and the introduction

    // Unbounded: every text kept, in a block the size of its compressed text (and its path and entry).
    searchFor(v, QStringLiteral("wave"));
    EXPECT_EQ(resultNames(v), LargeHelpFolder::pagesOf(count, true));
    ASSERT_EQ(texts->keptTexts(), files);
    QTextDocument page;
    page.setHtml(QString::fromUtf8(LargeHelpFolder::page(count - 1, 400)));
    const qint64 compressed = qCompress(page.toPlainText().simplified().toUtf8()).size();
    const qint64 path = (folder.help() + QStringLiteral("/pages/p299.htm")).size() * 2;
    EXPECT_LE(texts->keptBytes(), files * (compressed + path + 256)) << "one page's text: " << compressed;

    // Bounded to a third of that: a third of the texts kept, the others read again by each search.
    createHelpEngine(folder.dir.path());
    runHelpGuide();
    v = onlyViewer();
    ASSERT_NE(v, nullptr);
    const std::shared_ptr<fw::HelpPageTexts> bounded = UniHelpGlobals::UniHelp->pageTexts();
    const qint64 bound = files * (compressed + path + 256) / 3;
    bounded->setKeptBound(bound);
    searchFor(v, QStringLiteral("wave"));
    EXPECT_EQ(resultNames(v), LargeHelpFolder::pagesOf(count, true));
    EXPECT_EQ(bounded->filesRead(), files);
    EXPECT_LE(bounded->keptBytes(), bound);
    const qint64 kept = bounded->keptTexts();
    EXPECT_GT(kept, files / 4);
    EXPECT_LT(kept, files / 2);
    for (const char* text : {"calm", "WAVE"}) {
        const qint64 before = bounded->filesRead();
        searchFor(v, QString::fromUtf8(text));
        EXPECT_EQ(bounded->filesRead() - before, files - kept) << text;
        EXPECT_EQ(resultNames(v), LargeHelpFolder::pagesOf(count, text[0] == 'W')) << text;
        EXPECT_EQ(bounded->keptTexts(), kept);
    }
}

// A long page's text is compressed and kept in the turn after the one that read it (reading a large page
// and compressing its text take some milliseconds each); when the search ends every text is kept, and a
// second search reads no page.
TEST_F(HelpViewerTest, ALongPagesTextIsKeptInATurnOfItsOwn)
{
    constexpr int count = 6;
    LargeHelpFolder folder(count, 2000); // 76,000 characters a page
    createHelpEngine(folder.dir.path());
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    const std::shared_ptr<fw::HelpPageTexts> texts = UniHelpGlobals::UniHelp->pageTexts();
    v->search(QStringLiteral("wave"));
    int readAndKept = 0;
    while (v->searching()) {
        const qint64 read = texts->filesRead();
        const qsizetype kept = texts->keptTexts();
        QApplication::processEvents();
        readAndKept += texts->filesRead() > read && texts->keptTexts() > kept ? 1 : 0;
    }
    EXPECT_EQ(readAndKept, 1) << "only the short introduction is read and kept in one turn";
    const qint64 files = count + 1;
    EXPECT_EQ(texts->filesRead(), files);
    EXPECT_EQ(texts->keptTexts(), files);
    EXPECT_EQ(resultNames(v), LargeHelpFolder::pagesOf(count, true));
    searchFor(v, QStringLiteral("calm"));
    EXPECT_EQ(texts->filesRead(), files);
    EXPECT_EQ(resultNames(v), LargeHelpFolder::pagesOf(count, false));
}

// While a search with many results runs, the results found so far are drawn in the list, in the order of
// the contents, and a click on one opens its page at once; the search goes on.
TEST_F(HelpViewerTest, ResultsAreShownAndOpenWhileTheSearchRuns)
{
    constexpr int count = 400;
    LargeHelpFolder folder(count, 40);
    createHelpEngine(folder.dir.path());
    runHelpGuide();
    UniHelpViewer* v = onlyViewer();
    ASSERT_NE(v, nullptr);
    v->show();
    v->tabs()->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
    QListWidget* results = v->searchResults();

    v->searchField()->setText(QStringLiteral("wave"));
    QTest::keyClick(v->searchField(), Qt::Key_Return);
    for (int turn = 0; turn < 40; ++turn)
        QApplication::processEvents();
    ASSERT_TRUE(v->searching());
    ASSERT_GT(results->count(), 10);
    const QStringList soFar = resultNames(v);
    EXPECT_EQ(soFar, LargeHelpFolder::pagesOf(count, true).mid(0, soFar.size()));

    // What the list draws now: the first result's row holds its icon and its name.
    const QImage drawn = results->viewport()->grab().toImage();
    const QRect row = results->visualItemRect(results->item(0));
    ASSERT_TRUE(results->viewport()->rect().contains(row.center()));
    const QColor background = drawn.pixelColor(drawn.width() - 2, drawn.height() - 2);
    int marked = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            marked += drawn.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_GT(marked, 40) << "the first result's row is blank";

    // A click on the second result opens its page while the search goes on.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualItemRect(results->item(1)).center());
    EXPECT_EQ(canonical(v->currentFile()), canonical(folder.help() + QStringLiteral("/pages/p2.htm")));
    EXPECT_TRUE(v->searching());
    finishSearch(v);
    EXPECT_EQ(resultNames(v), LargeHelpFolder::pagesOf(count, true));
}
