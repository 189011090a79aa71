#pragma once

// A scroll bar that scrolls the canvases linked to it and passes a new content extent from one
// linked canvas to the others.

#include "framework/canvasscrollbarbase.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace quorvel {

class ScrollableCanvas;

class CanvasScrollBar : public fw::CanvasScrollBarBase {
    Q_OBJECT
  public:
    explicit CanvasScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The linked canvases from index 1 (element 0 is never used); a canvas may stand twice.
    std::vector<QPointer<ScrollableCanvas>> mCanvas;
    // True when the bar scrolls its canvases vertically; the last LinkTo decides.
    bool mIsVertival = false;

    void LinkTo(bool vertical, ScrollableCanvas* canvas);
    void Unlink(ScrollableCanvas* canvas);
    void PassOnRescale(int size, ScrollableCanvas* sender);

    // Raised after the linked canvases were scrolled.
    std::function<void()> ValueChanged;

  protected:
    void Event_ValueChanged() override;
};

} // namespace quorvel
