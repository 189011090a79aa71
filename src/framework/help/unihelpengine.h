#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace quorvel::fw {

class Graphics;
class HelpPageTexts;
class UniHelpViewer;

// Draws one print job on the printer's drawing surface at its resolution (dots per inch).
using HelpPrintDrawing = std::function<bool(Graphics& surface, int resolution)>;
// The program's print command: shows its page setup and print dialogs and, unless one is cancelled,
// hands the drawing the printer's surface and resolution. Returns what the drawing returned, or false.
using HelpPrintCommand = std::function<bool(const HelpPrintDrawing& draw)>;

// The help-viewer kit's engine: its settings, and `Run`, which opens the help window.
// The program holds one, UniHelpGlobals::UniHelp.
class UniHelpEngine : public QObject {
    Q_OBJECT
  public:
    // Takes the help folder; sets the kit's default window geometry (900 x 600 at 80, 80).
    explicit UniHelpEngine(QString helpFolder, QObject* parent = nullptr);

    QIcon IconCategory;              // chapter row
    QIcon IconCategoryOpen;          // expanded chapter row
    QIcon IconPage;                  // page row in the contents and search lists
    QString FontName;                // face of the viewer's lists, fields and labels
    QString AltFont;                 // used when FontName is not installed
    QString PrintSettings;           // a page setup for the viewer; never read
    QObject* ScriptObject = nullptr; // object of the script hook; never read
    QString HomePage;
    QString HelpTitle;
    QString HelpFolder;
    bool UseVirtualVolume = false; // a packed guide file is not supported: Run then reports it
    bool AutoSet = true;           // True: the window places itself; False: it takes UniHelpGlobals' geometry
    bool UseFullTextSearch = false;
    bool ShowSearchHighlights = false;
    bool ShowPrintButton = false;
    // What the Print button prints through; the button is shown only with one.
    HelpPrintCommand PrintCommand;
    int FontSize = 11;

    // Closes every open help window and opens a new one on `pagePath` (an absolute path),
    // with its contents entry selected. When the viewer cannot start, the problem is shown
    // in a message box (through the dialog service), no window opens and nullptr comes back.
    UniHelpViewer* Run(const QString& pagePath);

    // The script hook of "UHScript:" entries and links; this program gives it nothing to do.
    void runScript(const QString& script);

    // The texts of the help folder's pages as the search has read them, kept for every help window of
    // the run.
    std::shared_ptr<HelpPageTexts> pageTexts();

    // The kit's own pictures of contents rows (drawn, not loaded).
    static QIcon bookblue();
    static QIcon bookblueopen();
    static QIcon docwhite();

  private:
    std::shared_ptr<HelpPageTexts> m_pageTexts;
    QString m_pageTextsFolder;
};

namespace UniHelpGlobals {
// The program's help engine.
inline QPointer<UniHelpEngine> UniHelp;
// The help window's geometry in pixels, used when AutoSet is False.
inline int UHelpWidth = 900;
inline int UHelpHeight = 600;
inline int UHelpTop = 80;
inline int UHelpLeft = 80;
} // namespace UniHelpGlobals

} // namespace quorvel::fw
