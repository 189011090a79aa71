#pragma once

#include "framework/help/helpbook.h"
#include "framework/window.h"

#include <QIcon>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <memory>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorvel::fw {

class HelpPageTexts;
class UniHelpEngine;
struct HelpTarget;

// The page area: shows the documents the viewer has read and checked, and reads no resource itself.
class HelpPageBrowser : public QTextBrowser {
    Q_OBJECT
  public:
    explicit HelpPageBrowser(QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;
    // The page shown in place of a help file that is not read (`reason` says why).
    static QString refusalPage(const QString& reason);

  signals:
    // The page area changed its size and has laid the page out for it.
    void areaResized();

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The help window: contents, index and search beside the page, with Home, Back,
// Next and Print. It counts as an open window of the program, which recognises a
// help window by this class.
class UniHelpViewer : public Window {
    Q_OBJECT
  public:
    UniHelpViewer(UniHelpEngine& engine, HelpBook book);

    // Shows a file of the help folder by its kind and selects its contents entry.
    // Returns false (and changes nothing) when the file is not shown in the viewer.
    bool showFile(const QString& absolutePath, const QString& fragment = {});

    // The rule for a `source` chosen in the contents, the index or the search results.
    // True when it showed a page in the viewer.
    bool openSource(const QString& source);
    // The rule for a link clicked in the page.
    void followLink(const QUrl& link);

    void goHome();
    void goBack();
    void goNext();
    // Prints the page shown through the engine's print command, page after page at the printer's
    // resolution. False when nothing was printed (no command, or a dialog cancelled).
    bool printPage();

    // Starts filling the search results: the pages whose name, key, description or text hold the search
    // text, or every word of it, in the order of the contents; a result opened afterwards shows the first
    // place the text is found, highlighted. One page at most is read in a turn of the event loop (a page
    // read before is kept while its file is unchanged), so the results arrive while the windows go on
    // answering; a new search, or closing the window, ends the one before.
    void search(const QString& text);
    bool searching() const;
    void openSearchResult(int row);
    void openIndexTopic(int row);

    const QString& currentFile() const { return m_currentFile; }
    int selectedContentsEntry() const; // index into the contents, or -1
    QStringList highlights() const;    // the texts highlighted in the page

    QTreeWidget* contentsList() const { return m_contents; }
    QListWidget* searchResults() const { return m_results; }
    QLineEdit* searchField() const { return m_searchField; }
    HelpPageBrowser* page() const { return m_page; }
    QTabWidget* tabs() const { return m_tabs; }
    QToolButton* printButton() const { return m_print; }

  private:
    struct Place {
        QString file;
        QString fragment;
    };
    bool display(const Place& place);
    bool visit(const Place& place);
    // Opens what a chosen entry or a clicked link leads to; true when it showed a page in the viewer.
    bool go(const HelpTarget& target);
    void selectContentsEntry();
    // The places of the search text in the page: the whole phrase, or else each of its words.
    QList<QTextEdit::ExtraSelection> findHits(const QString& text) const;
    // Scrolls the page to the search hit it keeps (m_hit).
    void showHit();
    void updateButtons();
    void searchSome();
    void fillContents();

  protected:
    void Event_Close() override;

  private:
    QString m_helpFolder;
    QString m_homePage;
    bool m_fullTextSearch = false;
    bool m_showHighlights = false;
    QPointer<UniHelpEngine> m_engine;
    HelpBook m_book;
    QIcon m_chapterIcon;
    QIcon m_chapterOpenIcon;
    QIcon m_pageIcon;

    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_contents = nullptr;
    QListWidget* m_index = nullptr;
    QLineEdit* m_searchField = nullptr;
    QListWidget* m_results = nullptr;
    HelpPageBrowser* m_page = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_print = nullptr;
    std::vector<QTreeWidgetItem*> m_items; // one per contents entry
    std::vector<int> m_found;              // contents entries of the search results
    QString m_searchText;
    QStringList m_searchWords;
    std::size_t m_searchNext = 0; // the contents entry the search looks at next
    QTimer* m_searchTurn = nullptr;
    std::shared_ptr<HelpPageTexts> m_pageTexts;

    // The first search hit of the page shown, kept in view (through new sizes of the page area) until the
    // reader scrolls or another page is shown; -1 for none.
    int m_hit = -1;
    std::vector<Place> m_history;
    int m_position = -1;
    QString m_currentFile;
};

} // namespace quorvel::fw
