/*
 * Keeps the canvases linked to one scroll bar in step: a value change scrolls each of them along
 * the bar's one axis, and a new content extent from one canvas is passed on to the others.
 */
#include "app/plotcanvas/canvasscrollbar.h"

#include "app/plotcanvas/scrollablecanvas.h"

namespace quorvel {

CanvasScrollBar::CanvasScrollBar(Qt::Orientation orientation, QWidget* parent)
    : fw::CanvasScrollBarBase(orientation, parent), mCanvas(1)
{
}

void CanvasScrollBar::Event_ValueChanged()
{
    // Scrolling may relink nothing, but copy the list so that a handler cannot invalidate it.
    const auto canvases = mCanvas;
    // Index 0 holds the null entry the constructor makes, so every loop starts at 1; a canvas that
    // was destroyed reads as null through QPointer and is skipped.
    for (std::size_t i = 1; i < canvases.size(); ++i) {
        ScrollableCanvas* c = canvases[i];
        if (c == nullptr)
            continue;
        if (mIsVertival)
            c->ScrollVerticalTo(value());
        else
            c->ScrollHorizontalTo(value());
    }
    if (ValueChanged)
        ValueChanged();
}

void CanvasScrollBar::LinkTo(bool vertical, ScrollableCanvas* canvas)
{
    mCanvas.emplace_back(canvas);
    // Each link overwrites the axis, so all canvases on one bar share the axis of the last link.
    mIsVertival = vertical;
}

void CanvasScrollBar::Unlink(ScrollableCanvas* canvas)
{
    for (std::size_t i = 1; i < mCanvas.size(); ++i) {
        if (mCanvas[i] == canvas) {
            mCanvas.erase(mCanvas.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void CanvasScrollBar::PassOnRescale(int size, ScrollableCanvas* sender)
{
    const auto canvases = mCanvas;
    for (std::size_t i = 1; i < canvases.size(); ++i) {
        ScrollableCanvas* c = canvases[i];
        if (c != nullptr && c != sender)
            c->ResizeFromScrollbar(size, mIsVertival);
    }
}

} // namespace quorvel
