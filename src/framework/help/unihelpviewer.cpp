#include "framework/help/unihelpviewer.h"

#include "framework/graphics.h"
#include "framework/help/helplinks.h"
#include "framework/help/helppage.h"
#include "framework/help/helppagetexts.h"
#include "framework/help/systembrowser.h"
#include "framework/help/unihelpengine.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel::fw {

HelpPageBrowser::HelpPageBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant HelpPageBrowser::loadResource(int, const QUrl&)
{
    // Every page is shown in a document of its own (HelpPageDocument), which loads the pictures and style
    // sheets it may; the page area itself reads nothing. A refusal must not be a null value: Qt would then
    // read the file itself.
    return QVariant(QByteArray());
}

void HelpPageBrowser::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event); // lays the page out for the new width
    emit areaResized();
}

QString HelpPageBrowser::refusalPage(const QString& reason)
{
    return QStringLiteral("<p><b>This help page cannot be shown.</b></p><p>%1</p>")
        .arg(reason.toHtmlEscaped());
}

UniHelpViewer::UniHelpViewer(UniHelpEngine& engine, HelpBook book)
    : Window(Window::Kind::HelpViewer), m_helpFolder(engine.HelpFolder), m_homePage(engine.HomePage),
      m_fullTextSearch(engine.UseFullTextSearch), m_showHighlights(engine.ShowSearchHighlights),
      m_engine(&engine), m_book(std::move(book)), m_chapterIcon(engine.IconCategory),
      m_chapterOpenIcon(engine.IconCategoryOpen), m_pageIcon(engine.IconPage), m_pageTexts(engine.pageTexts())
{
    setTitle(engine.HelpTitle);
    auto* central = new QWidget(this);
    setCentralWidget(central);

    QFont listFont = font();
    const QStringList families = QFontDatabase::families();
    const QString face =
        families.contains(engine.FontName) || engine.AltFont.isEmpty() ? engine.FontName : engine.AltFont;
    if (!face.isEmpty())
        listFont.setFamily(face);
    // Type sizes are screen pixels, as the rest of the program's windows give them.
    if (engine.FontSize > 0)
        listFont.setPixelSize(engine.FontSize);

    auto makeButton = [this](const QString& text, QStyle::StandardPixmap icon) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        return button;
    };
    auto* home = makeButton(QStringLiteral("Home"), QStyle::SP_DirHomeIcon);
    m_back = makeButton(QStringLiteral("Back"), QStyle::SP_ArrowBack);
    m_next = makeButton(QStringLiteral("Next"), QStyle::SP_ArrowForward);
    m_print = makeButton(QStringLiteral("Print"), QStyle::SP_FileIcon);
    m_print->setVisible(engine.ShowPrintButton && engine.PrintCommand);
    connect(home, &QToolButton::clicked, this, &UniHelpViewer::goHome);
    connect(m_back, &QToolButton::clicked, this, &UniHelpViewer::goBack);
    connect(m_next, &QToolButton::clicked, this, &UniHelpViewer::goNext);
    connect(m_print, &QToolButton::clicked, this, &UniHelpViewer::printPage);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->setSpacing(2);
    for (QToolButton* button : {home, m_back, m_next, m_print})
        buttons->addWidget(button);
    buttons->addStretch();

    m_tabs = new QTabWidget(this);
    m_tabs->setFont(listFont);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(false);

    m_contents = new QTreeWidget;
    m_contents->setHeaderHidden(true);
    m_contents->setRootIsDecorated(true);
    m_contents->setIndentation(14);
    fillContents();
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int entry = item->data(0, Qt::UserRole).toInt();
        if (!m_book.contents[std::size_t(entry)].isChapter)
            openSource(m_book.contents[std::size_t(entry)].source);
    });
    connect(m_contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const int entry = item->data(0, Qt::UserRole).toInt();
        if (m_book.contents[std::size_t(entry)].isChapter)
            item->setExpanded(!item->isExpanded());
        else
            openSource(m_book.contents[std::size_t(entry)].source);
    });
    connect(m_contents, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { item->setIcon(0, m_chapterOpenIcon); });
    connect(m_contents, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { item->setIcon(0, m_chapterIcon); });
    m_tabs->addTab(m_contents, QStringLiteral("Contents"));

    m_index = new QListWidget;
    for (const HelpTopic& topic : m_book.index)
        m_index->addItem(topic.name);
    connect(m_index, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openIndexTopic(m_index->row(item)); });
    connect(m_index, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openIndexTopic(m_index->row(item)); });
    m_tabs->addTab(m_index, QStringLiteral("Index"));

    auto* searchTab = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchTab);
    searchLayout->setContentsMargins(2, 4, 2, 2);
    m_searchField = new QLineEdit;
    m_searchField->setPlaceholderText(QStringLiteral("Search for..."));
    m_searchField->setClearButtonEnabled(true);
    m_results = new QListWidget;
    // Every row the same height: the list lays out its rows again whenever one is added, in a time that
    // grows with their number (a search adds one in each turn), and needs no row's own size for it.
    m_results->setUniformItemSizes(true);
    searchLayout->addWidget(m_searchField);
    searchLayout->addWidget(m_results);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { search(m_searchField->text()); });
    m_searchTurn = new QTimer(this);
    m_searchTurn->setSingleShot(true);
    m_searchTurn->setInterval(0);
    connect(m_searchTurn, &QTimer::timeout, this, &UniHelpViewer::searchSome);
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openSearchResult(m_results->row(item)); });
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openSearchResult(m_results->row(item)); });
    m_tabs->addTab(searchTab, QStringLiteral("Search"));

    m_page = new HelpPageBrowser(this);
    connect(m_page, &QTextBrowser::anchorClicked, this, &UniHelpViewer::followLink);
    // A new size wraps the page's lines anew and moves its text under the same scroll position: an opened
    // search result goes back to its hit, until the reader scrolls.
    connect(m_page, &HelpPageBrowser::areaResized, this, [this] {
        if (m_hit >= 0)
            showHit();
    });
    connect(m_page->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_hit = -1; });

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_page);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({190, 410});
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    updateButtons();
}

void UniHelpViewer::fillContents()
{
    m_items.assign(m_book.contents.size(), nullptr);
    for (std::size_t i = 0; i < m_book.contents.size(); ++i) {
        const HelpTocEntry& entry = m_book.contents[i];
        auto* item = entry.parent < 0 ? new QTreeWidgetItem(m_contents)
                                      : new QTreeWidgetItem(m_items[std::size_t(entry.parent)]);
        item->setText(0, entry.name);
        item->setIcon(0, entry.isChapter ? m_chapterIcon : m_pageIcon);
        item->setData(0, Qt::UserRole, int(i));
        if (!entry.isChapter && !entry.desc.isEmpty())
            item->setToolTip(0, entry.desc);
        m_items[i] = item;
    }
}

bool UniHelpViewer::display(const Place& place)
{
    const QFileInfo info(place.file);
    const HelpFileKind kind = helpFileKind(info.fileName());
    if (!info.exists() || info.isDir() || kind == HelpFileKind::NotShown)
        return false;
    if (kind == HelpFileKind::Movie || kind == HelpFileKind::Sound) {
        // The viewer plays no media: the system's player gets the file.
        openSystemBrowser(QUrl::fromLocalFile(place.file));
        return true;
    }
    m_page->setExtraSelections({});
    m_hit = -1;
    if (kind == HelpFileKind::Html && place.file == m_currentFile && !place.fragment.isEmpty()) {
        m_page->scrollToAnchor(place.fragment);
        selectContentsEntry();
        return true;
    }
    // Every file is read into a document of its own, checked and only then handed to the page area,
    // which lays it out. A file that is not a regular file of a sensible size, or a page that Qt would
    // take too long to read or lay out, shows why in its place.
    auto* document = new HelpPageDocument(m_helpFolder, place.file, m_page);
    document->setDefaultFont(m_page->font());
    QString refusal;
    switch (kind) {
    case HelpFileKind::Html: {
        QString html;
        refusal = readHelpPage(place.file, &html);
        if (refusal.isEmpty())
            refusal = parseHelpPage(place.file, html, *document);
        break;
    }
    case HelpFileKind::Text: {
        QByteArray bytes;
        refusal = readHelpFile(place.file, &bytes);
        if (refusal.isEmpty())
            document->setPlainText(QString::fromUtf8(bytes));
        break;
    }
    case HelpFileKind::Picture: {
        QByteArray bytes;
        refusal = readHelpFile(place.file, &bytes);
        if (refusal.isEmpty()) {
            document->setHtml(QStringLiteral("<p align=\"center\"><img src=\"%1\"></p>")
                                  .arg(QUrl::fromLocalFile(place.file).toString().toHtmlEscaped()));
            refusal = checkHelpDocument(quotedHelpFileName(place.file), *document); // its pixels
        }
        break;
    }
    default:
        break;
    }
    if (!refusal.isEmpty())
        document->setHtml(HelpPageBrowser::refusalPage(refusal));
    const QPointer<QTextDocument> previous = m_page->document();
    m_page->setDocument(document);
    if (previous && qobject_cast<HelpPageDocument*>(previous.data()))
        delete previous.data();
    if (refusal.isEmpty() && !place.fragment.isEmpty())
        m_page->scrollToAnchor(place.fragment);
    m_currentFile = place.file;
    selectContentsEntry();
    return true;
}

bool UniHelpViewer::visit(const Place& place)
{
    const HelpFileKind kind = helpFileKind(QFileInfo(place.file).fileName());
    if (!display(place))
        return false;
    if (kind == HelpFileKind::Movie || kind == HelpFileKind::Sound)
        return false; // played outside; the page stays
    if (m_position + 1 < int(m_history.size()))
        m_history.resize(std::size_t(m_position + 1));
    m_history.push_back(place);
    m_position = int(m_history.size()) - 1;
    updateButtons();
    return true;
}

bool UniHelpViewer::showFile(const QString& absolutePath, const QString& fragment)
{
    return visit({QFileInfo(absolutePath).absoluteFilePath(), fragment});
}

void UniHelpViewer::selectContentsEntry()
{
    const int entry = m_book.findPage(helpRelativePath(m_helpFolder, m_currentFile));
    if (entry < 0) {
        m_contents->clearSelection();
        m_contents->setCurrentItem(nullptr);
        return;
    }
    QTreeWidgetItem* item = m_items[std::size_t(entry)];
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    m_contents->setCurrentItem(item);
    m_contents->scrollToItem(item);
}

int UniHelpViewer::selectedContentsEntry() const
{
    QTreeWidgetItem* item = m_contents->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return item->data(0, Qt::UserRole).toInt();
}

bool UniHelpViewer::go(const HelpTarget& target)
{
    switch (target.kind) {
    case HelpTarget::Browser:
        openSystemBrowser(QUrl(target.text));
        break;
    case HelpTarget::Script:
        if (m_engine)
            m_engine->runScript(target.text);
        break;
    case HelpTarget::File:
        return visit({target.text, target.fragment});
    case HelpTarget::Nothing:
        break;
    }
    return false;
}

bool UniHelpViewer::openSource(const QString& source)
{
    return go(resolveHelpSource(m_helpFolder, source));
}

void UniHelpViewer::followLink(const QUrl& link)
{
    go(resolveHelpLink(m_helpFolder, m_currentFile, link));
}

void UniHelpViewer::goHome()
{
    openSource(m_homePage);
}

void UniHelpViewer::goBack()
{
    if (m_position <= 0)
        return;
    --m_position;
    display(m_history[std::size_t(m_position)]);
    updateButtons();
}

void UniHelpViewer::goNext()
{
    if (m_position + 1 >= int(m_history.size()))
        return;
    ++m_position;
    display(m_history[std::size_t(m_position)]);
    updateButtons();
}

bool UniHelpViewer::printPage()
{
    if (!m_engine || !m_engine->PrintCommand)
        return false;
    // A copy of the page shown, laid out for the printer's pages; its pictures load through the same
    // rules as the page's.
    const HelpPrintCommand print = m_engine->PrintCommand;
    return print([this](Graphics& surface, int resolution) {
        // The page is laid out as on the screen, at 96 dots per inch (the pages give sizes in pixels), and
        // drawn scaled to the printer's resolution.
        constexpr double layoutDpi = 96;
        QImage layoutDevice(1, 1, QImage::Format_RGB32);
        layoutDevice.setDotsPerMeterX(qRound(layoutDpi / 0.0254));
        layoutDevice.setDotsPerMeterY(qRound(layoutDpi / 0.0254));
        HelpPageDocument copy(m_helpFolder, m_currentFile);
        copy.documentLayout()->setPaintDevice(&layoutDevice);
        copy.setDefaultFont(m_page->font());
        QTextCursor(&copy).insertFragment(QTextDocumentFragment(m_page->document()));
        // Half an inch of margin on every side, the rest of the printable area for the text.
        const double scale = resolution / layoutDpi;
        const double margin = layoutDpi / 2;
        const QSizeF page(surface.width() / scale - 2 * margin, surface.height() / scale - 2 * margin);
        if (page.width() <= 0 || page.height() <= 0)
            return false;
        copy.setDocumentMargin(0);
        copy.setPageSize(page);
        QPainter& painter = surface.painter();
        const int pages = copy.pageCount();
        for (int i = 0; i < pages; ++i) {
            if (i > 0 && !surface.newPage())
                break;
            painter.save();
            painter.scale(scale, scale);
            painter.translate(margin, margin - i * page.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, i * page.height(), page.width(), page.height());
            context.palette.setColor(QPalette::Text, Qt::black);
            painter.setClipRect(context.clip);
            copy.documentLayout()->draw(&painter, context);
            painter.restore();
        }
        return true;
    });
}

void UniHelpViewer::updateButtons()
{
    m_back->setEnabled(m_position > 0);
    m_next->setEnabled(m_position + 1 < int(m_history.size()));
}

void UniHelpViewer::search(const QString& text)
{
    // Runs of blanks count as one, so a phrase matches however it was typed or wrapped.
    m_searchText = text.simplified();
    m_searchWords = m_searchText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    m_results->clear();
    m_found.clear();
    m_searchNext = 0;
    m_searchTurn->stop();
    if (!m_searchText.isEmpty())
        m_searchTurn->start();
}

bool UniHelpViewer::searching() const
{
    return m_searchTurn->isActive();
}

void UniHelpViewer::searchSome()
{
    // The text of a page read in the turn before is compressed and kept in a turn of its own: reading a
    // large page and compressing its text take some milliseconds each.
    if (m_pageTexts->keepReadText()) {
        m_searchTurn->start();
        return;
    }
    // One turn of the event loop reads one page at most (a page read into a document of Qt's takes tens of
    // milliseconds), and looks through a bounded amount of what was read before: two large pages, some
    // milliseconds.
    constexpr qsizetype mostCharacters = 400'000;
    constexpr int mostEntries = 500;
    const auto holds = [](const QString& where, const QString& what) {
        return where.contains(what, Qt::CaseInsensitive);
    };
    qsizetype characters = 0;
    int entries = 0;
    int added = 0;
    bool readFile = false;
    while (m_searchNext < m_book.contents.size() && !readFile && characters < mostCharacters &&
           entries < mostEntries) {
        const std::size_t i = m_searchNext++;
        ++entries;
        const HelpTocEntry& entry = m_book.contents[i];
        if (entry.isChapter)
            continue;
        // The whole text as typed, or else each of its words somewhere in the entry or its page.
        bool found = holds(entry.name, m_searchText) || holds(entry.key, m_searchText) ||
                     holds(entry.desc, m_searchText);
        if (!found) {
            const QString labels =
                entry.name + QLatin1Char('\n') + entry.key + QLatin1Char('\n') + entry.desc;
            found = std::all_of(m_searchWords.begin(), m_searchWords.end(),
                                [&](const QString& w) { return holds(labels, w); });
            if (!found && m_fullTextSearch) {
                const HelpTarget target = resolveHelpSource(m_helpFolder, entry.source);
                const QString page =
                    target.kind == HelpTarget::File ? m_pageTexts->text(target.text, &readFile) : QString();
                characters += page.size();
                // (A text of one word has been looked for in both.)
                found = holds(page, m_searchText) ||
                        (m_searchWords.size() > 1 &&
                         std::all_of(m_searchWords.begin(), m_searchWords.end(),
                                     [&](const QString& w) { return holds(labels, w) || holds(page, w); }));
            }
        }
        if (!found)
            continue;
        m_found.push_back(int(i));
        auto* item = new QListWidgetItem(m_pageIcon, entry.name, m_results);
        if (!entry.desc.isEmpty())
            item->setToolTip(entry.desc);
        ++added;
    }
    // The list forgets where its rows stand when one is added and would find them again only in a later
    // turn, after this turn's paint, which then draws nothing; the next turn adds a row again. So the rows
    // are laid out now, and drawn and hit as soon as they are found.
    if (added > 0)
        m_results->doItemsLayout();
    if (m_searchNext < m_book.contents.size() || m_pageTexts->hasTextToKeep())
        m_searchTurn->start();
}

void UniHelpViewer::Event_Close()
{
    m_searchTurn->stop();
}

void UniHelpViewer::openSearchResult(int row)
{
    if (row < 0 || row >= int(m_found.size()))
        return;
    if (!openSource(m_book.contents[std::size_t(m_found[std::size_t(row)])].source))
        return;
    // The page opens at its first hit, marked when the viewer is set to highlight.
    const QList<QTextEdit::ExtraSelection> marks = findHits(m_searchText);
    if (marks.isEmpty())
        return;
    if (m_showHighlights)
        m_page->setExtraSelections(marks);
    int first = marks.front().cursor.selectionStart();
    for (const QTextEdit::ExtraSelection& m : marks)
        first = std::min(first, m.cursor.selectionStart());
    m_hit = first;
    showHit();
}

void UniHelpViewer::openIndexTopic(int row)
{
    if (row >= 0 && row < int(m_book.index.size()))
        openSource(m_book.index[std::size_t(row)].source);
}

QList<QTextEdit::ExtraSelection> UniHelpViewer::findHits(const QString& text) const
{
    // The whole phrase where the page has it; where it does not, each of its words. The first thousand
    // places at most: every highlight is drawn on every paint.
    constexpr qsizetype mostMarks = 1000;
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument* document = m_page->document();
    const auto mark = [&](const QString& what) {
        for (QTextCursor cursor = document->find(what); !cursor.isNull() && marks.size() < mostMarks;
             cursor = document->find(what, cursor)) {
            QTextEdit::ExtraSelection found;
            found.cursor = cursor;
            found.format.setBackground(QColor(255, 230, 90));
            marks.push_back(found);
        }
    };
    mark(text);
    if (marks.isEmpty())
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            mark(word);
    return marks;
}

void UniHelpViewer::showHit()
{
    QTextCursor at(m_page->document());
    at.setPosition(std::min(m_hit, m_page->document()->characterCount() - 1));
    m_page->setTextCursor(at);
    m_page->ensureCursorVisible();
    // Scrolling to the cursor stops as soon as the hit's line comes in at the edge, where it is easily
    // missed: the hit stands a third of the way down the page area, with the text before it in view.
    QScrollBar* bar = m_page->verticalScrollBar();
    bar->setValue(bar->value() + m_page->cursorRect(at).top() - m_page->viewport()->height() / 3);
}

QStringList UniHelpViewer::highlights() const
{
    QStringList texts;
    for (const QTextEdit::ExtraSelection& mark : m_page->extraSelections())
        texts.push_back(mark.cursor.selectedText());
    return texts;
}

} // namespace quorvel::fw
