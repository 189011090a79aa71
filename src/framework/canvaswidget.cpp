#include "framework/canvaswidget.h"

#include "framework/graphics.h"
#include "framework/inputorder.h"
#include "framework/window.h"

#include <QBackingStore>
#include <QDrag>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <memory>
#include <utility>

namespace quorvel::fw {

namespace {

CanvasWidget::DragHandler& dragHandler()
{
    static CanvasWidget::DragHandler handler;
    return handler;
}

const QElapsedTimer& programClock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// Pointer positions as whole pixels of the canvas.
int px(double v)
{
    return static_cast<int>(std::floor(v));
}

// What a drag-out carries, made at the first request and kept for the requests after it.
class DragOutData : public QMimeData {
  public:
    DragOutData(std::function<QImage()> picture, std::function<QString()> text)
        : m_makePicture(std::move(picture)), m_makeText(std::move(text))
    {
    }

    QStringList formats() const override { return {imageFormat(), textFormat()}; }

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        if (mimeType == imageFormat()) {
            if (m_makePicture)
                m_picture = std::exchange(m_makePicture, nullptr)();
            return m_picture;
        }
        if (mimeType == textFormat()) {
            if (m_makeText)
                m_text = std::exchange(m_makeText, nullptr)();
            return m_text;
        }
        return {};
    }

  private:
    static QString imageFormat() { return QStringLiteral("application/x-qt-image"); }
    static QString textFormat() { return QStringLiteral("text/plain"); }

    mutable std::function<QImage()> m_makePicture;
    mutable std::function<QString()> m_makeText;
    mutable QImage m_picture;
    mutable QString m_text;
};

} // namespace

int tickCount()
{
    // Counted from well above 0, as a system tick counter is, so that nothing that compares
    // with a remembered count of 0 ("never") mistakes the first seconds of the run for recent.
    constexpr qint64 kStart = 1 << 20;
    return static_cast<int>(kStart + programClock().elapsed() * 60 / 1000);
}

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent)
{
    (void)programClock();
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CanvasWidget::~CanvasWidget() = default;

void CanvasWidget::open()
{
    if (m_opened)
        return;
    m_opened = true;
    Event_Open();
}

void CanvasWidget::Refresh(bool)
{
    ++m_changes;
    m_fullPaintPending = true;
    m_composedAhead = false;
    // A long full paint is composed in a turn of its own; the screen keeps what it shows meanwhile.
    if (isVisible() && Event_ComposesAhead())
        composeAheadLater();
    else
        update();
}

void CanvasWidget::showRect(const QRect& r)
{
    update(r);
}

void CanvasWidget::scrollImage(int dx, int dy)
{
    if (dx != 0 || dy != 0)
        Refresh(true);
}

void CanvasWidget::setArrowCursor()
{
    unsetCursor();
}

bool CanvasWidget::keyDown(ModifierKey key) const
{
    const Qt::KeyboardModifiers mods =
        m_inEvent ? m_eventModifiers : QGuiApplication::queryKeyboardModifiers();
    switch (key) {
    case ModifierKey::Shift:
        return mods.testFlag(Qt::ShiftModifier);
    case ModifierKey::Control:
        return mods.testFlag(Qt::ControlModifier);
    case ModifierKey::Alt:
        return mods.testFlag(Qt::AltModifier);
    case ModifierKey::Meta:
        return mods.testFlag(Qt::MetaModifier);
    }
    return false;
}

void CanvasWidget::startDragOut(const QImage& sketch, std::function<QImage()> picture,
                                std::function<QString()> text)
{
    auto data = std::make_unique<DragOutData>(std::move(picture), std::move(text));
    const QImage pixmap =
        sketch.isNull() ? QImage() : sketch.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (dragHandler()) {
        dragHandler()(pixmap, *data);
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    if (!pixmap.isNull())
        drag->setPixmap(QPixmap::fromImage(pixmap));
    // The drag runs an event loop of its own: a window closed meanwhile closes once it is over.
    const CommandLoop loop;
    drag->exec(Qt::CopyAction);
}

void CanvasWidget::setDragHandler(DragHandler handler)
{
    dragHandler() = std::move(handler);
}

void CanvasWidget::paintEvent(QPaintEvent* event)
{
    Graphics g(this);
    if (m_fullPaintPending && !m_composedAhead && paintsTheWindow(g) && Event_ComposesAhead() &&
        Event_PaintWhileComposing(g)) {
        composeAheadLater();
        return;
    }
    if (m_fullPaintPending) {
        m_fullPaintPending = false;
        Event_Paint(g);
        m_composedAhead = false;
    } else {
        Event_PaintDamaged(g, event->rect());
    }
}

bool CanvasWidget::paintsTheWindow(Graphics& g) const
{
    // Only the window's own paints wait; a grab or a render wants the canvas as it is now.
    QBackingStore* store = window()->backingStore();
    const QPaintEngine* engine = g.painter().paintEngine();
    return store != nullptr && engine != nullptr && engine->paintDevice() == store->paintDevice();
}

void CanvasWidget::composeAheadLater()
{
    if (m_composeQueued)
        return;
    m_composeQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Asked for again in a turn the composition under way gives: that one is still good unless
        // something changed, and then it asks again itself once it is over.
        if (m_composing) {
            m_composeQueued = false;
            return;
        }
        // The window system is answered before each long stretch: what came while the picture
        // shown before was put back, then what came while the new one was drawn.
        const QPointer<CanvasWidget> self(this);
        answerWindowSystem();
        if (!self)
            return;
        m_composeQueued = false;
        if (!m_fullPaintPending)
            return; // painted in full meanwhile
        const int changes = m_changes;
        m_composing = true;
        Event_ComposeAhead();
        if (!self)
            return;
        m_composing = false;
        // Resized or changed in a turn the composition gave: what it drew is not what to show.
        m_composedAhead = m_changes == changes;
        answerWindowSystem();
        if (!self || !m_fullPaintPending)
            return;
        if (m_composedAhead)
            repaint();
        else
            composeAheadLater(); // resized or changed again meanwhile
    });
}

void CanvasWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    open();
}

void CanvasWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ++m_changes;
    m_fullPaintPending = true;
    m_composedAhead = false;
}

void CanvasWidget::press(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_inEvent = true;
    m_eventModifiers = event->modifiers();
    const QPointF p = event->position();
    m_tracking = Event_MouseDown(px(p.x()), px(p.y()));
    m_inEvent = false;
}

void CanvasWidget::mousePressEvent(QMouseEvent* event)
{
    press(event);
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other; the canvas tells double
    // clicks apart at the release.
    press(event);
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_inEvent = true;
    m_eventModifiers = event->modifiers();
    const QPointF p = event->position();
    if (event->buttons().testFlag(Qt::LeftButton)) {
        if (m_tracking)
            Event_MouseDrag(px(p.x()), px(p.y()));
    } else {
        Event_MouseMove(px(p.x()), px(p.y()));
    }
    m_inEvent = false;
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_tracking)
        return;
    m_tracking = false;
    m_inEvent = true;
    m_eventModifiers = event->modifiers();
    const QPointF p = event->position();
    Event_MouseUp(px(p.x()), px(p.y()));
    m_inEvent = false;
}

} // namespace quorvel::fw
