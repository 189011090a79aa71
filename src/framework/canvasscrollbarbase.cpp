/*
 * Sets the scroll bar's fixed minimum of 0 and line step of 1, and raises Event_ValueChanged on
 * each value change.
 */
#include "framework/canvasscrollbarbase.h"

namespace quorvel::fw {

CanvasScrollBarBase::CanvasScrollBarBase(Qt::Orientation orientation, QWidget* parent)
    : BandedScrollBar(orientation, parent)
{
    setMinimum(0);
    setSingleStep(1);
    // valueChanged is emitted whether the user or code changes the value.
    connect(this, &QScrollBar::valueChanged, this, [this] { Event_ValueChanged(); });
}

} // namespace quorvel::fw
