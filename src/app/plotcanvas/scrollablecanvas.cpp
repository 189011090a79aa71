/*
 * Gives a canvas widget a content rectangle (scLeft, scTop, scWidth, scHeight) in view pixels,
 * whose left and top are zero or negative when scrolled, and keeps it in step with up to two
 * linked CanvasScrollBars. The Event_ handlers do the shared work and then call the hooks such as
 * MouseDown, Paint and Resized. Dragging with the zoom key held draws a band and zooms the content
 * to it, and a double click unzooms. ResetScrollBars is the path from the content rectangle to the
 * bars, and through PassOnRescale to the other canvases on the same bars.
 */
#include "app/plotcanvas/scrollablecanvas.h"

#include "app/plotcanvas/canvasscrollbar.h"
#include "app/shell/utilities.h"
#include "core/plot/plotgeometry.h"
#include "framework/graphics.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace quorvel {

ScrollableCanvas::ScrollableCanvas(QWidget* parent) : fw::CanvasWidget(parent) {}

ScrollableCanvas::~ScrollableCanvas() = default;

void ScrollableCanvas::Event_Open()
{
    // Defaults are set before Open so that Open can change them. The bars are linked after it and
    // copy the Lock settings it leaves.
    ZoomKey = kZoomKey;
    ZoomKeyDown = false;
    doubleClickTime = Utilities::GetDoubleClickTime();
    scTop = 0;
    scLeft = 0;
    scWidth = width();
    scHeight = height();
    unzoomed = true;
    PageScrollFraction = 0.7;
    AspectFixed = true;

    Open();

    if (hScrollBar) {
        hScrollBar->LinkTo(false, this);
        hScrollBar->LockBottom = LockBottom;
        hScrollBar->LockLeft = LockLeft;
    }
    if (vScrollBar) {
        vScrollBar->LinkTo(true, this);
        vScrollBar->LockRight = LockRight;
        vScrollBar->LockTop = LockTop;
    }
    // ResetScrollBars sets the bars' ranges first; scrolling to each bar's resulting value then
    // puts scLeft and scTop where the bar actually stands.
    ResetScrollBars();
    if (hScrollBar)
        ScrollHorizontalTo(hScrollBar->value());
    if (vScrollBar)
        ScrollVerticalTo(vScrollBar->value());
}

bool ScrollableCanvas::zoomPress() const
{
    if (ZoomKey == QLatin1String("Shift"))
        return keyDown(fw::ModifierKey::Shift);
    if (ZoomKey == QLatin1String("Control"))
        return keyDown(fw::ModifierKey::Control);
    if (ZoomKey == QLatin1String("Option"))
        return keyDown(fw::ModifierKey::Alt);
    if (ZoomKey == QLatin1String("Command"))
        return keyDown(fw::ModifierKey::Meta);
    // A ZoomKey that names none of these four modifiers means that no key zooms.
    return false;
}

bool ScrollableCanvas::Event_MouseDown(int x, int y)
{
    dragStartX = dragEndX = x;
    dragStartY = dragEndY = y;
    if (zoomPress()) {
        ZoomOn = true;
        return true;
    }
    ZoomOn = false;
    return MouseDown(x, y);
}

QRect ScrollableCanvas::bandRect(int x, int y) const
{
    return QRect(QPoint(std::min(dragStartX, x), std::min(dragStartY, y)),
                 QPoint(std::max(dragStartX, x), std::max(dragStartY, y)));
}

void ScrollableCanvas::Event_MouseDrag(int x, int y)
{
    if (!ZoomOn) {
        MouseDrag(x, y);
        return;
    }
    // Movements within 5 pixels of the press draw no band, so a click that moves slightly shows
    // none.
    if (std::abs(x - dragStartX) <= 5 && std::abs(y - dragStartY) <= 5)
        return;
    if (x == dragEndX && y == dragEndY)
        return;
    // The band is drawn over the composed image at the next paint; only the old and the new
    // outline are put on the screen again.
    const QRect old = bandRect(dragEndX, dragEndY).adjusted(-1, -1, 1, 1);
    dragEndX = x;
    dragEndY = y;
    showRect(old.united(bandRect(x, y).adjusted(-1, -1, 1, 1)));
}

void ScrollableCanvas::drawBand(fw::Graphics& g)
{
    if (!ZoomOn || (dragEndX == dragStartX && dragEndY == dragStartY))
        return;
    if (std::abs(dragEndX - dragStartX) <= 5 && std::abs(dragEndY - dragStartY) <= 5)
        return;
    const QRect r = bandRect(dragEndX, dragEndY);
    g.setForeColor(fw::rgb(0, 0, 0));
    g.setPenWidth(1);
    g.setPenHeight(1);
    g.drawRect(r.x(), r.y(), r.width(), r.height());
}

void ScrollableCanvas::Event_MouseUp(int x, int y)
{
    const int t = fw::tickCount();
    // A second release within the double-click time and 5 pixels of the last one is a double
    // click. With the zoom key it always unzooms; otherwise it unzooms only when DoubleClickMe
    // does not take the click.
    if (t - lastUpTicks <= doubleClickTime) {
        if (std::abs(x - lastUpX) <= 5 && std::abs(y - lastUpY) <= 5) {
            if (ZoomOn)
                unzoom();
            else if (!DoubleClickMe(x, y))
                unzoom();
        }
    } else if (ZoomOn && isZoomDrag(dragStartX, dragStartY, x, y)) {
        zoom(x, y);
    } else {
        const bool wasZooming = ZoomOn;
        ZoomOn = false;
        if (wasZooming)
            showRect(rect()); // a click with the zoom key leaves no band behind
        MouseUp(x, y);
    }
    lastUpTicks = t;
    lastUpX = x;
    lastUpY = y;
    // Only a zoom-key double click reaches here with ZoomOn still set; the whole view is repainted
    // to drop its band.
    if (ZoomOn) {
        ZoomOn = false;
        showRect(rect());
    }
    setArrowCursor();
}

void ScrollableCanvas::unzoom()
{
    unzoomed = true;
    showWhole();
    Refresh(true);
}

void ScrollableCanvas::showWhole()
{
    scHeight = height();
    scWidth = width();
    scLeft = 0;
    scTop = 0;
    ResetScrollBars();
}

void ScrollableCanvas::zoom(int x, int y)
{
    // zoomContent turns the band, taken against the current content rectangle and a view of
    // width() by height(), into the new content rectangle, given AspectFixed.
    const ContentRect z = zoomContent({scLeft, scTop, scWidth, scHeight}, width(), height(), dragStartX,
                                      dragStartY, x, y, AspectFixed);
    scLeft = z.scLeft;
    scTop = z.scTop;
    scWidth = z.scWidth;
    scHeight = z.scHeight;
    unzoomed = false;
    ZoomOn = false;
    ResetScrollBars();
    Refresh(true);
}

void ScrollableCanvas::Event_Paint(fw::Graphics& g)
{
    // While unzoomed, the content follows the surface's size.
    if (unzoomed && (scHeight != g.height() || scWidth != g.width()))
        showWhole();
    Paint(g);
    drawBand(g);
}

bool ScrollableCanvas::Event_PaintWhileComposing(fw::Graphics& g)
{
    if (!PaintWhileComposing(g))
        return false;
    drawBand(g);
    return true;
}

void ScrollableCanvas::Event_ComposeAhead()
{
    if (unzoomed && (scHeight != height() || scWidth != width()))
        showWhole();
    ComposeAhead();
}

void ScrollableCanvas::Event_PaintDamaged(fw::Graphics& g, const QRect& r)
{
    paintDamaged(g, r);
    drawBand(g);
}

void ScrollableCanvas::resizeEvent(QResizeEvent* event)
{
    fw::CanvasWidget::resizeEvent(event);
    if (!isOpen())
        return;
    if (unzoomed) {
        // The content takes the new size now rather than at the paint, so that the scroll bars
        // have their new ranges before anything is painted and are painted once.
        showWhole();
        return;
    }
    // The content keeps its size but never becomes smaller than the view, and it is scrolled no
    // further than its far edges; the bars then take the ranges of the new view.
    scWidth = std::max(scWidth, width());
    scHeight = std::max(scHeight, height());
    scLeft = std::clamp(scLeft, width() - scWidth, 0);
    scTop = std::clamp(scTop, height() - scHeight, 0);
    ResetScrollBars();
}

void ScrollableCanvas::ResetScrollBars()
{
    scrollImage(scLeft, scTop);
    if (vScrollBar) {
        const ScrollBarSetting s = scrollBarSetting(scHeight, height(), scTop, PageScrollFraction);
        vScrollBar->setMaximum(s.maximum);
        vScrollBar->setPageStep(s.pageStep);
        vScrollBar->setValue(s.value);
        // The new extent goes to every other canvas linked to this bar, through its
        // ResizeFromScrollbar.
        vScrollBar->PassOnRescale(scHeight, this);
    }
    if (hScrollBar) {
        const ScrollBarSetting s = scrollBarSetting(scWidth, width(), scLeft, PageScrollFraction);
        hScrollBar->setMaximum(s.maximum);
        hScrollBar->setPageStep(s.pageStep);
        hScrollBar->setValue(s.value);
        hScrollBar->PassOnRescale(scWidth, this);
    }
    Resized();
}

void ScrollableCanvas::ScrollHorizontalTo(int value)
{
    // The bar value is the scroll distance, so the content's left becomes its negative and d is
    // the shift from the old left: scLeft -100 and value 150 give d -50 and scLeft -150.
    const int d = toPixel(-static_cast<double>(value) - scLeft);
    scLeft = toPixel(-static_cast<double>(value));
    scrollImage(d, 0);
    Scrolled(d, 0);
}

void ScrollableCanvas::ScrollVerticalTo(int value)
{
    const int d = toPixel(-static_cast<double>(value) - scTop);
    scTop = toPixel(-static_cast<double>(value));
    scrollImage(0, d);
    Scrolled(0, d);
}

void ScrollableCanvas::ResizeFromScrollbar(int size, bool vertical)
{
    // The extent comes from another canvas on the same bar, so this one no longer shows its whole
    // content. With a fixed aspect only the numbers change, and nothing is laid out or repainted
    // here.
    unzoomed = false;
    if (vertical) {
        scHeight = size;
        scTop = vScrollBar ? -vScrollBar->value() : scTop;
    } else {
        scWidth = size;
        scLeft = hScrollBar ? -hScrollBar->value() : scLeft;
    }
    if (!AspectFixed) {
        Resized();
        if (vertical && vScrollBar)
            ScrollVerticalTo(vScrollBar->value());
        else if (!vertical && hScrollBar)
            ScrollHorizontalTo(hScrollBar->value());
        Refresh(true);
    }
}

void ScrollableCanvas::addHeight(int n)
{
    // Growth is capped at kContentLimit.
    scHeight = std::min(toPixel(static_cast<double>(scHeight) + n), kContentLimit);
    ResetScrollBars();
    Refresh(true);
}

} // namespace quorvel
