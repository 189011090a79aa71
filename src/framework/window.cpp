#include "framework/window.h"

#include "framework/application.h"
#include "framework/imagememory.h"
#include "framework/inputorder.h"
#include "framework/menubar.h"
#include "framework/menuhandlernames.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace quorvel::fw {

namespace {
const QString kModifiedPlaceholder = QStringLiteral("[*]");

// Whether a window has repainted in this pass of the event loop's posted events.
bool g_windowPaintedThisTurn = false;
// Which of the posted ends of a pass is the latest: only that one ends it.
unsigned g_paintPass = 0;

// Ends the pass in which a window painted, once the posted events put off to the next pass are
// behind it: at the priority given, the end comes after the repaints already waiting at it.
class PassEnd : public QObject {
  public:
    static void post(Qt::EventPriority priority)
    {
        static QPointer<PassEnd> end;
        if (!end) {
            end = new PassEnd;
            end->setParent(QCoreApplication::instance());
        }
        g_windowPaintedThisTurn = true;
        QCoreApplication::postEvent(end, new Event(++g_paintPass), priority);
    }

  protected:
    bool event(QEvent* event) override
    {
        if (event->type() != passEndType())
            return QObject::event(event);
        if (static_cast<Event*>(event)->pass == g_paintPass)
            g_windowPaintedThisTurn = false;
        return true;
    }

  private:
    static QEvent::Type passEndType()
    {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    struct Event : QEvent {
        explicit Event(unsigned p) : QEvent(passEndType()), pass(p) {}
        unsigned pass;
    };
};
} // namespace

void repaintAfterAnswering()
{
    if (QCoreApplication::instance())
        PassEnd::post(Qt::LowEventPriority);
}

QRect fitFrameOnScreen(const QRect& client, const QMargins& frame, const QRect& available,
                       const QSize& minimum)
{
    QRect fitted = client;
    // Shrunk first when the frame cannot stand on the area at all.
    const int roomWidth = available.width() - frame.left() - frame.right();
    const int roomHeight = available.height() - frame.top() - frame.bottom();
    if (fitted.width() > roomWidth)
        fitted.setWidth(std::max(roomWidth, minimum.width()));
    if (fitted.height() > roomHeight)
        fitted.setHeight(std::max(roomHeight, minimum.height()));
    const QRect outer = fitted.marginsAdded(frame);
    int dx = 0, dy = 0;
    if (outer.right() > available.right())
        dx = available.right() - outer.right();
    if (outer.left() + dx < available.left())
        dx = available.left() - outer.left();
    if (outer.bottom() > available.bottom())
        dy = available.bottom() - outer.bottom();
    if (outer.top() + dy < available.top())
        dy = available.top() - outer.top();
    fitted.translate(dx, dy);
    return fitted;
}

Window::Window(Kind kind, QWidget* parent) : QMainWindow(parent), m_kind(kind)
{
    setWindowTitle(QStringLiteral("Untitled") + kModifiedPlaceholder);
    if (m_kind != Kind::Helper)
        if (Application* app = Application::instance())
            app->addWindow(this);
}

Window::~Window()
{
    if (Application* app = Application::instance())
        app->removeWindow(this);
}

void Window::open()
{
    if (m_opened)
        return;
    m_opened = true;
    Event_Open();
}

bool Window::Event_CancelClose(bool)
{
    return false;
}

bool Window::closeWindow()
{
    if (m_closed)
        return true;
    if (m_inClose)
        return false;
    // A value still being typed is part of what the window may ask to save; a refused one keeps
    // the window open with its message shown.
    if (!commitPendingEdit())
        return false;
    m_inClose = true;
    const Application* app = Application::instance();
    const bool cancelled = Event_CancelClose(app && app->isQuitting());
    m_inClose = false;
    if (cancelled && !m_closed)
        return false;
    finishClose();
    return true;
}

void Window::finishClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Out of the list first: a Close handler that counts the open windows must not count this one.
    Application* app = Application::instance();
    if (app)
        app->removeWindow(this);
    Event_Close();
    QMainWindow::hide();
    if (app)
        app->Event_WindowClosed(*this);
    deleteLater();
}

void Window::bringToFront()
{
    // A minimised window shown again stays an icon: it is restored (keeping it maximised when it was).
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    giveKeysTo(*this);
    if (Application* app = Application::instance())
        app->bringToFront(this);
}

QString Window::title() const
{
    QString t = windowTitle();
    t.remove(kModifiedPlaceholder);
    return t;
}

void Window::setTitle(const QString& title)
{
    QString t = title;
    t.replace(kModifiedPlaceholder, QStringLiteral("[**]"));
    setWindowTitle(t + kModifiedPlaceholder);
}

void Window::setTop(int top)
{
    QRect g = geometry();
    g.moveTop(top);
    setGeometry(g);
}

void Window::setLeft(int left)
{
    QRect g = geometry();
    g.moveLeft(left);
    setGeometry(g);
}

void Window::setHeight(int height)
{
    resize(width(), height);
}

void Window::setWidth(int width)
{
    resize(width, height());
}

void Window::useMenuBar(MenuBar* bar)
{
    m_bar = bar;
    m_barInstalled = false;
    ensureMenuBar();
}

MenuBar* Window::menuBarModel() const
{
    if (m_bar)
        return m_bar;
    if (m_kind == Kind::Helper)
        return nullptr;
    const Application* app = Application::instance();
    return app ? app->menuBar() : nullptr;
}

void Window::showNoMenuBar()
{
    m_barShown = false;
}

void Window::ensureMenuBar()
{
    if (m_barInstalled || !m_barShown)
        return;
    MenuBar* bar = menuBarModel();
    if (!bar)
        return;
    setMenuBar(bar->createQMenuBar(this));
    m_barInstalled = true;
}

MenuItem* Window::menuItem(const QString& name) const
{
    const MenuBar* bar = menuBarModel();
    return bar ? bar->item(name) : nullptr;
}

void Window::addMenuHandler(const QString& name, MenuHandler handler)
{
    m_handlers[name] = std::move(handler);
}

bool Window::hasMenuHandler(const QString& name) const
{
    return m_handlers.count(name) != 0;
}

std::vector<QString> Window::menuHandlerNames() const
{
    return menuHandlerNamesOf(m_handlers);
}

bool Window::runMenuHandler(const QString& name)
{
    const auto it = m_handlers.find(name);
    if (it == m_handlers.end())
        return false;
    // A copy: the handler may replace the handlers or close the window.
    const MenuHandler handler = it->second;
    return handler();
}

bool Window::event(QEvent* event)
{
    // A window manager that frames the window late moves, resizes, activates or exposes it as it does.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
    case QEvent::Paint:
        watchFrameAgain();
        break;
    default:
        break;
    }
    // A command that changes what several windows show leaves each of them a repaint to do, all
    // in one pass of posted events; at full scale each takes most of a frame. One window repaints
    // per turn, the others in the turns after it, in the order they asked, so that the window
    // system is answered in between.
    if (event->type() == QEvent::UpdateRequest) {
        if (g_windowPaintedThisTurn) {
            QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
            return true;
        }
        // Posted now, so delivered in the next pass, ahead of the repaints put off to it.
        PassEnd::post(Qt::NormalEventPriority);
        const bool result = QMainWindow::event(event);
        settleBackingStoreLater();
        return result;
    }
    return QMainWindow::event(event);
}

void Window::settleBackingStoreLater()
{
    // Under X the image behind the window is shared with the server, and the first paint after
    // it was put on the screen first waits for the server to be done with it: a round trip that,
    // right after a resize, also waits for the server to make the window's new pixmap. Settled
    // shortly after every paint instead, the next paint of a resize or a command need not wait.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (!m_storeSettle) {
        m_storeSettle = new QTimer(this);
        m_storeSettle->setSingleShot(true);
        m_storeSettle->setInterval(10);
        connect(m_storeSettle, &QTimer::timeout, this, [this] { settleBackingStore(); });
    }
    m_storeSettle->start();
}

void Window::settleBackingStore()
{
    QBackingStore* store = backingStore();
    if (store == nullptr || !isVisible() || store->size().isEmpty())
        return;
    // Nothing is painted: beginning a paint of one pixel makes the store wait for the server.
    const QRegion corner(QRect(0, 0, 1, 1));
    store->beginPaint(corner);
    store->endPaint();
}

void Window::keepRoomToGrow(const QSize& size, bool growing)
{
    // The window system's image behind a window is made anew whenever the window grows past it
    // or shrinks to half of it. Memory just made is slow to write the first time, which a resize
    // does to all of it before it answers again: made larger than the window, the same image
    // serves the resizes that follow, and only the part a growth reaches is new. A window that
    // grows past its image gets one of nearly twice its area (the growth goes on, as a window's
    // corner is dragged out); one shown or shrunk gets an eighth more each way, which serves it
    // from a little larger down to much smaller.
    QBackingStore* store = backingStore();
    if (store == nullptr || size.isEmpty())
        return;
    const qint64 area = static_cast<qint64>(size.width()) * size.height();
    const qint64 room = static_cast<qint64>(m_storeRoom.width()) * m_storeRoom.height();
    if (size.width() > m_storeRoom.width() || size.height() > m_storeRoom.height() || 2 * area <= room) {
        const int eighths = growing ? 3 : 1;
        m_storeRoom =
            QSize(size.width() + size.width() * eighths / 8, size.height() + size.height() * eighths / 8);
        store->resize(m_storeRoom);
    }
    store->resize(size);
    // The pages of the image that are new to it made memory in one call: first written by the
    // paint that follows, each would cost a fault of its own.
    if (QPaintDevice* device = store->paintDevice();
        device != nullptr && device->devType() == QInternal::Image) {
        const auto* image = static_cast<const QImage*>(device);
        makeResident(image->constBits(), static_cast<std::size_t>(image->sizeInBytes()));
    }
}

void Window::showEvent(QShowEvent* event)
{
    ensureMenuBar();
    open();
    keepRoomToGrow(size(), false);
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        if (Application* app = Application::instance())
            app->bringToFront(this);
}

namespace {
// How often, and for how long, the watch looks for the frame: a window manager frames a window it
// maps within a fraction of a second, but a busy one may take longer.
constexpr int kFrameLookInterval = 25; // ms
constexpr int kFrameLooks = 120;       // 3 s

Window::FrameReporter& frameReporter()
{
    static Window::FrameReporter reporter;
    return reporter;
}
} // namespace

void Window::setFrameReporter(FrameReporter reporter)
{
    frameReporter() = std::move(reporter);
}

Window::FrameReport Window::reportedFrame() const
{
    if (const FrameReporter& r = frameReporter())
        return r(*this);
    return {geometry(), frameGeometry(), isVisible()};
}

void Window::keepFrameOnScreen()
{
    if (!m_frameWatch) {
        m_frameWatch = new QTimer(this);
        m_frameWatch->setInterval(kFrameLookInterval);
        connect(m_frameWatch, &QTimer::timeout, this, [this] { fitFrameWhenKnown(); });
    }
    m_frameLooks = 0;
    m_placedSize = size();
    m_lastSeen = QRect();
    m_frameUnseen = true;
    m_frameSeen = false;
    m_frameWatch->start();
}

bool Window::isWatchingFrame() const
{
    return m_frameWatch != nullptr && m_frameWatch->isActive();
}

void Window::watchFrameAgain()
{
    if (!m_frameUnseen || m_frameWatch == nullptr || m_frameWatch->isActive())
        return;
    // One look: while there is no frame (no manager, or one that has not come to the window yet)
    // nothing is followed.
    const FrameReport seen = reportedFrame();
    if (!seen.visible || seen.frame == seen.client)
        return;
    m_frameLooks = 0;
    m_lastSeen = QRect();
    m_frameWatch->start();
}

void Window::fitFrameWhenKnown()
{
    // The watch follows the window until the manager has framed it at the size it was placed at
    // and the frame stands on the screen. Until then what it sees may be a frame of an earlier
    // size or place, or no frame yet: it looks again. Without a window manager there is never a
    // frame, and the places given were fitted already; a window resized meanwhile (to a size the
    // watch never sees framed) has been given another place and keeps it.
    if (++m_frameLooks > kFrameLooks) {
        m_frameWatch->stop();
        // Framed at another size: given another place. Never framed: the manager, if there is one, is
        // late, and the window's next events start the watch again.
        if (m_frameSeen)
            m_frameUnseen = false;
        return;
    }
    const FrameReport seen = reportedFrame();
    const QRect client = seen.client;
    const QRect outer = seen.frame;
    const QRect lastSeen = m_lastSeen;
    m_lastSeen = client;
    if (seen.visible && outer != client)
        m_frameSeen = true;
    if (!seen.visible || outer == client || client.size() != m_placedSize)
        return;
    // The manager may still be moving the window where it was asked to: the place is taken once it
    // has held between two looks.
    if (client != lastSeen)
        return;
    const QScreen* s = screen();
    if (!s || isMinimized() || isMaximized() || isFullScreen()) {
        m_frameWatch->stop();
        m_frameUnseen = false;
        return;
    }
    const int left = client.left() - outer.left();
    const int top = client.top() - outer.top();
    const int right = outer.right() - client.right();
    const int bottom = outer.bottom() - client.bottom();
    // Window managers differ in what a requested position means: the content's corner, or the frame's
    // (the content then lands the frame's left and top widths further in). Room is left for both.
    const QMargins frame(left, top, left + right, top + bottom);
    const QRect fitted = fitFrameOnScreen(client, frame, s->availableGeometry(), minimumSize());
    if (fitted == client) {
        m_frameWatch->stop();
        m_frameUnseen = false;
        return;
    }
    // Moved in, the window is followed on until the manager has framed it at its new place.
    m_placedSize = fitted.size();
    m_lastSeen = QRect();
    setGeometry(fitted);
}

void Window::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    Application* app = Application::instance();
    // Minimising or restoring a window changes which window the menus follow.
    if (event->type() == QEvent::WindowStateChange) {
        if (app)
            app->updateMenus();
        return;
    }
    if (event->type() != QEvent::ActivationChange)
        return;
    // A window that loses the keys as it is hidden still counts as having had them (see setVisible).
    if (isActiveWindow() || !isHidden())
        m_active = isActiveWindow();
    if (isActiveWindow()) {
        if (app)
            app->bringToFront(this);
        Event_Activate();
        if (app)
            app->updateMenus();
    } else {
        Event_Deactivate();
    }
}

void Window::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Its open menus go with it: an item chosen from the menu of a window gone would still run.
    const QMenuBar* bar = menuWidget() ? qobject_cast<const QMenuBar*>(menuWidget()) : nullptr;
    for (int open = 0; open < 8; ++open) {
        QWidget* popup = QApplication::activePopupWidget();
        const auto* menu = qobject_cast<const QMenu*>(popup);
        const bool ours =
            popup &&
            (isAncestorOf(popup) ||
             (bar && (bar->activeAction() || (menu && bar->actions().contains(menu->menuAction())))));
        if (!ours || !popup->close())
            break;
    }
    m_active = false;
}

void Window::setVisible(bool visible)
{
    // The window that has the keys hidden or closed: a window manager would give the keys to another window,
    // but without one nobody does, and the window system gives them to the screen's root as the window leaves
    // the screen (keys typed then would be lost). Before it leaves, they go to the front-most other window
    // shown, the one active before this one.
    if (!visible && isVisible() && (m_active || hasTheKeys(*this)))
        if (Application* app = Application::instance())
            if (Window* next = app->frontWindow(this))
                giveKeysTo(*next);
    QMainWindow::setVisible(visible);
}

void Window::resizeEvent(QResizeEvent* event)
{
    if (isVisible()) {
        const QSize old = event->oldSize();
        keepRoomToGrow(event->size(),
                       old.isValid() && static_cast<qint64>(event->size().width()) * event->size().height() >
                                            static_cast<qint64>(old.width()) * old.height());
        settleBackingStoreLater();
    }
    QMainWindow::resizeEvent(event);
    Event_Resized();
}

void Window::paintEvent(QPaintEvent* event)
{
    // The window itself is painted when it is shown, exposed or resized.
    QMainWindow::paintEvent(event);
    settleBackingStoreLater();
}

void Window::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (event->spontaneous() || commandLoopRunning()) {
        // The window system's close (the close box) takes its turn behind the input that came before it, and
        // its question runs from the event loop, not inside Qt's handling of the close: a second close that
        // comes while the question is up then waits for the question's end instead of being taken by Qt as
        // part of this one. A close asked while a command runs a loop of its own (a dialog, a turn) waits for
        // the command: the command may count on its windows until it is over.
        event->ignore();
        closeInItsTurn(this);
        return;
    }
    if (closeWindow())
        event->accept();
    else
        event->ignore();
}

namespace {
std::function<void()>& turnObserver()
{
    static std::function<void()> f;
    return f;
}
} // namespace

void answerWindowSystem()
{
    if (!QCoreApplication::instance())
        return;
    if (turnObserver())
        turnObserver()();
    {
        const CommandLoop loop;
        // The window system first: the windows' repaints wait for the passes after the turn.
        repaintAfterAnswering();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (turnObserver())
        turnObserver()();
}

void setCommandTurnObserver(std::function<void()> observer)
{
    turnObserver() = std::move(observer);
}

} // namespace quorvel::fw
