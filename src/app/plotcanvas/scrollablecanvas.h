#pragma once

// A canvas that shows a content rectangle larger or smaller than itself: scrolled by up to two
// linked scroll bars, zoomed by a rubber band dragged with the zoom key held, unzoomed by a
// double click. It draws nothing of its own and relays the canvas's events to its subclass.

#include "framework/canvaswidget.h"

#include <QPointer>
#include <QRect>
#include <QString>

namespace quorvel {

class CanvasScrollBar;

// The modifier key that turns a press into a zoom drag. Desktops on Linux take Alt-drag (and
// often Super-drag) for moving windows, so the canvas zooms with Ctrl.
inline const QString kZoomKey = QStringLiteral("Control");

class ScrollableCanvas : public fw::CanvasWidget {
    Q_OBJECT
  public:
    explicit ScrollableCanvas(QWidget* parent = nullptr);
    ~ScrollableCanvas() override;

    QPointer<CanvasScrollBar> hScrollBar;
    int scHeight = 0;
    int scLeft = 0;
    int scTop = 0;
    int scWidth = 0;
    QPointer<CanvasScrollBar> vScrollBar;
    int dragStartX = 0;
    int dragStartY = 0;
    int dragEndX = 0;
    int dragEndY = 0;
    int lastUpX = 0;
    int lastUpY = 0;
    int lastUpTicks = 0;
    int doubleClickTime = 0;
    double PageScrollFraction = 0;
    // "Shift", "Control", "Option" (Alt) or "Command" (Meta); any other never zooms.
    QString ZoomKey;
    bool ZoomOn = false;
    bool AspectFixed = false;
    bool ZoomKeyDown = false;
    bool unzoomed = false;

    void ResetScrollBars();
    void ScrollHorizontalTo(int value);
    void ScrollVerticalTo(int value);
    void plotPoint() {}
    void ResizeFromScrollbar(int size, bool vertical);
    void addHeight(int n);

  protected:
    // Events raised to the subclass.
    virtual void Open() {}
    virtual void Resized() {}
    virtual bool MouseDown(int, int) { return false; }
    virtual void MouseDrag(int, int) {}
    virtual bool DoubleClickMe(int, int) { return false; }
    virtual void MouseUp(int, int) {}
    virtual void Paint(fw::Graphics&) {}
    // Whether a full paint is long enough to be composed in a turn of its own, ahead of the paint.
    virtual bool ComposesAhead() { return false; }
    virtual void ComposeAhead() {}
    // What the canvas showed before, shown again until the new picture is composed; false when
    // there is nothing to show.
    virtual bool PaintWhileComposing(fw::Graphics&) { return false; }
    virtual void Scrolled(int, int) {}

    // The canvas's own events.
    void Event_Open() override;
    void Event_Paint(fw::Graphics& g) override;
    bool Event_ComposesAhead() override { return ComposesAhead(); }
    void Event_ComposeAhead() override;
    bool Event_PaintWhileComposing(fw::Graphics& g) override;
    void Event_PaintDamaged(fw::Graphics& g, const QRect& r) override;
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseUp(int x, int y) override;

    // A zoomed canvas keeps its content through a resize, re-laid to the new view.
    void resizeEvent(QResizeEvent* event) override;

    // Puts a rectangle of the composed image on the screen (the subclass's buffer).
    virtual void paintDamaged(fw::Graphics&, const QRect&) {}

  private:
    bool zoomPress() const;
    void unzoom();
    // The content shown whole, at the canvas's own size, and the scroll bars set to match.
    void showWhole();
    void zoom(int x, int y);
    QRect bandRect(int x, int y) const;
    void drawBand(fw::Graphics& g);
};

} // namespace quorvel
