#pragma once

// A canvas control: a widget that paints itself through a drawing surface and receives the
// pointer, the stand-in for the desktop framework's canvas.
//
//   class MyCanvas : public fw::CanvasWidget {
//       void Event_Open() override;                       // once, by open() or the first show
//       void Event_Paint(fw::Graphics& g) override;       // a full repaint (Refresh)
//       void Event_PaintDamaged(fw::Graphics&, const QRect&) override;  // copy a composed rect
//       bool Event_MouseDown(int x, int y) override;      // True: drag and release follow
//       void Event_MouseDrag(int x, int y) override;      // pointer moves with the button down
//       void Event_MouseUp(int x, int y) override;
//       void Event_MouseMove(int x, int y) override;      // pointer moves without a button
//   };
//
// Refresh() asks for a full repaint (Event_Paint); showRect(r) asks only that the rectangle be
// put on the screen again (Event_PaintDamaged), for images composed off screen. Everything the
// framework itself asks to repaint (exposure) also goes to Event_PaintDamaged once a full paint
// has been made and the size has not changed since.
//
// A canvas whose full paint takes most of a frame (Event_ComposesAhead) has it made in a turn of
// its own, the window system answered before each long stretch: Event_ComposeAhead draws what
// the full paint shows, then the full paint (where composedAhead() is true) puts it up. A Refresh
// leaves the screen as it is meanwhile; a paint the window system asks for at once (a resize,
// an exposure) shows what the canvas showed before (Event_PaintWhileComposing).

#include <QRect>
#include <QString>
#include <QWidget>

class QMimeData;

#include <functional>

class QImage;

namespace quorvel::fw {

class Graphics;

enum class ModifierKey { Shift, Control, Alt, Meta };

// The framework's tick counter, in 1/60 s; it starts far above 0 and only grows.
int tickCount();

class CanvasWidget : public QWidget {
    Q_OBJECT
  public:
    explicit CanvasWidget(QWidget* parent = nullptr);
    ~CanvasWidget() override;

    // Raises Event_Open once; the first show does it when the owner has not.
    void open();
    bool isOpen() const { return m_opened; }

    // Anchoring flags of the window's design; layouts do the resizing here.
    bool LockLeft = true;
    bool LockTop = true;
    bool LockRight = false;
    bool LockBottom = false;

    // A full repaint (the background is always erased first).
    void Refresh(bool eraseBackground = true);
    // Puts a rectangle of the composed image on the screen again.
    void showRect(const QRect& r);
    // Shifts the canvas image; the next paint redraws it whole.
    void scrollImage(int dx, int dy);
    // The standard arrow pointer.
    void setArrowCursor();
    // Whether a modifier key is held during the pointer event being handled (else now).
    bool keyDown(ModifierKey key) const;

    // Carries a picture and a text out of the window (a drag from the canvas's rectangle). Both
    // are made only when a drop asks for them (a large plot takes seconds to record); the sketch,
    // shown under the pointer while dragging, is made now and should be cheap.
    void startDragOut(const QImage& sketch, std::function<QImage()> picture, std::function<QString()> text);
    // Tests replace the platform's drag with a recorder, given the drag's pixmap and what it
    // carries; nullptr restores it.
    using DragHandler = std::function<void(const QImage& pixmap, const QMimeData& data)>;
    static void setDragHandler(DragHandler handler);

  protected:
    virtual void Event_Open() {}
    virtual void Event_Paint(Graphics&) {}
    virtual void Event_PaintDamaged(Graphics&, const QRect&) {}
    virtual bool Event_ComposesAhead() { return false; }
    virtual void Event_ComposeAhead() {}
    // False when there is nothing to show: the full paint is then made at once.
    virtual bool Event_PaintWhileComposing(Graphics&) { return false; }
    // The full paint under way comes after Event_ComposeAhead, and nothing asked for one since.
    bool composedAhead() const { return m_composedAhead; }
    // Counts the full paints asked for and the resizes: Event_ComposeAhead may give the event loop a
    // turn (answerWindowSystem) halfway, and what it drew is shown only when this has not changed.
    int changeCount() const { return m_changes; }
    virtual bool Event_MouseDown(int, int) { return false; }
    virtual void Event_MouseDrag(int, int) {}
    virtual void Event_MouseUp(int, int) {}
    virtual void Event_MouseMove(int, int) {}

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void press(QMouseEvent* event);
    bool paintsTheWindow(Graphics& g) const;
    void composeAheadLater();

    bool m_opened = false;
    bool m_fullPaintPending = true;
    bool m_composeQueued = false; // Event_ComposeAhead is asked for the next turn
    bool m_composedAhead = false;
    bool m_composing = false; // in Event_ComposeAhead
    int m_changes = 0;        // full paints asked for and resizes, counted
    bool m_tracking = false;  // the last press was accepted: drags and the release follow
    Qt::KeyboardModifiers m_eventModifiers;
    bool m_inEvent = false;
};

} // namespace quorvel::fw
