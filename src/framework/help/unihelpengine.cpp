/*
 * Opens the help viewer and supplies its drawn contents icons. Run checks that help can be read
 * from the folder, loads the book, makes the new viewer, closes older viewers, applies
 * UniHelpGlobals' geometry and shows the page. pageTexts gives the viewers one shared cache of
 * page texts for the current folder. The three static icons wrap drawIcon in a lazy QIconEngine,
 * so nothing is painted until a view asks for the picture.
 */
#include "framework/help/unihelpengine.h"

#include "framework/dialogs.h"
#include "framework/help/helpbook.h"
#include "framework/help/helppagetexts.h"
#include "framework/help/unihelpviewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorvel::fw {

namespace {

// Every failure in Run comes through here, so the user sees one message box from the dialog
// service and Run returns nullptr.
void reportProblem(const QString& message)
{
    dialogs().messageBox(message);
}

// A small book (closed or open) or a sheet of paper, drawn at 16 x 16.
QIcon drawIcon(int kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(40, 90, 190);
    const QColor dark(20, 45, 110);
    if (kind == 0) { // closed book
        p.setPen(QPen(dark, 1));
        p.setBrush(blue);
        // Half-pixel coordinates put the 1-pixel pen on pixel centres, so outlines stay sharp with
        // antialiasing on.
        p.drawRoundedRect(QRectF(3.5, 1.5, 10, 13), 1.5, 1.5);
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(5.5, 2), QPointF(5.5, 14));
    } else if (kind == 1) { // open book
        p.setPen(QPen(dark, 1));
        p.setBrush(blue);
        QPainterPath left;
        left.moveTo(8, 4);
        left.cubicTo(6, 2.5, 3, 2.5, 1.5, 3.5);
        left.lineTo(1.5, 13.5);
        left.cubicTo(3, 12.5, 6, 12.5, 8, 14);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(8, 4);
        right.cubicTo(10, 2.5, 13, 2.5, 14.5, 3.5);
        right.lineTo(14.5, 13.5);
        right.cubicTo(13, 12.5, 10, 12.5, 8, 14);
        right.closeSubpath();
        p.drawPath(left);
        p.drawPath(right);
    } else { // white page with a folded corner
        QPainterPath sheet;
        sheet.moveTo(3.5, 1.5);
        sheet.lineTo(10, 1.5);
        sheet.lineTo(13.5, 5);
        sheet.lineTo(13.5, 14.5);
        sheet.lineTo(3.5, 14.5);
        sheet.closeSubpath();
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
        p.drawLine(QPointF(10, 5), QPointF(13.5, 5));
        p.setPen(QPen(QColor(170, 170, 170), 1));
        // y takes 7, 9 and 11, giving three grey text lines at 7.5, 9.5 and 11.5 across the page.
        for (int y = 7; y <= 12; y += 2)
            p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
    }
    return QIcon(pixmap);
}

// One of the pictures above, drawn when first shown: the engine's settings are made at the start,
// before the first window, and most runs never open the help.
class DrawnWhenShown final : public QIconEngine {
  public:
    explicit DrawnWhenShown(int kind) : m_kind(kind) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return drawn().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }
    // Reports a picture as present even before drawn() has run, so views do not treat the icon as
    // empty.
    bool isNull() override { return false; }
    // The copy carries m_icon as it stands: a clone made after the first paint reuses the picture,
    // and one made before draws its own.
    QIconEngine* clone() const override { return new DrawnWhenShown(*this); }

  private:
    const QIcon& drawn()
    {
        // Draws once per engine object, on the first paint or size query; later calls return the
        // stored icon.
        if (m_icon.isNull())
            m_icon = drawIcon(m_kind);
        return m_icon;
    }

    int m_kind;
    QIcon m_icon;
};

QIcon drawnWhenShown(int kind)
{
    return QIcon(new DrawnWhenShown(kind));
}

} // namespace

UniHelpEngine::UniHelpEngine(QString helpFolder, QObject* parent)
    : QObject(parent), HelpFolder(std::move(helpFolder))
{
    // Every new engine overwrites the shared geometry, discarding values set before it was
    // constructed.
    UniHelpGlobals::UHelpWidth = 900;
    UniHelpGlobals::UHelpHeight = 600;
    UniHelpGlobals::UHelpTop = 80;
    UniHelpGlobals::UHelpLeft = 80;
}

void UniHelpEngine::runScript(const QString& /*script*/) {}

std::shared_ptr<HelpPageTexts> UniHelpEngine::pageTexts()
{
    // Rebuilt when HelpFolder has changed since the last call; viewers still holding the old
    // pointer keep the old texts alive, since they share ownership.
    if (!m_pageTexts || m_pageTextsFolder != HelpFolder) {
        m_pageTexts = std::make_shared<HelpPageTexts>(HelpFolder);
        m_pageTextsFolder = HelpFolder;
    }
    return m_pageTexts;
}

QIcon UniHelpEngine::bookblue()
{
    // Kinds 0, 1 and 2 pick the closed book, the open book and the page in drawIcon.
    return drawnWhenShown(0);
}

QIcon UniHelpEngine::bookblueopen()
{
    return drawnWhenShown(1);
}

QIcon UniHelpEngine::docwhite()
{
    return drawnWhenShown(2);
}

UniHelpViewer* UniHelpEngine::Run(const QString& pagePath)
{
    // The checks run in this order: packed guide, then folder, then book. The first that fails
    // reports and returns before any window exists.
    if (UseVirtualVolume) {
        reportProblem(
            QStringLiteral("The packed help guide cannot be read; the help is read from its folder only."));
        return nullptr;
    }
    if (HelpFolder.isEmpty() || !QFileInfo(HelpFolder).isDir()) {
        reportProblem(QStringLiteral("The help folder was not found."));
        return nullptr;
    }
    QString error;
    auto book = HelpBook::load(HelpFolder, &error);
    if (!book) {
        reportProblem(QStringLiteral("The help cannot be shown.\n\n") + error);
        return nullptr;
    }
    // The new window exists before the old ones close, so the program never sees
    // a moment without windows when the help viewer was the only one open.
    auto* viewer = new UniHelpViewer(*this, std::move(*book));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* old = qobject_cast<UniHelpViewer*>(widget);
        // The new viewer is itself a top-level widget, so it is skipped, as are viewers already
        // closed.
        if (old && old != viewer && !old->isClosed())
            old->closeWindow();
    }
    viewer->setWidth(UniHelpGlobals::UHelpWidth);
    viewer->setHeight(UniHelpGlobals::UHelpHeight);
    // With AutoSet only the size is forced, and the window chooses its own position.
    if (!AutoSet) {
        viewer->setTop(UniHelpGlobals::UHelpTop);
        viewer->setLeft(UniHelpGlobals::UHelpLeft);
    }
    viewer->bringToFront();
    viewer->showFile(pagePath);
    return viewer;
}

} // namespace quorvel::fw
