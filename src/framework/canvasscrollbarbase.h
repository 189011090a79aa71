#pragma once

// A scroll bar control of the framework: QScrollBar's value, minimum (0), maximum, line step (1)
// and page step, lock flags, and an event when the value changes (by the user or by code).

#include "framework/bandedscrollbar.h"

namespace quorvel::fw {

class CanvasScrollBarBase : public BandedScrollBar {
    Q_OBJECT
  public:
    explicit CanvasScrollBarBase(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Anchoring flags of the window's design; layouts do the resizing here.
    bool LockLeft = false;
    bool LockTop = false;
    bool LockRight = false;
    bool LockBottom = false;

  protected:
    virtual void Event_ValueChanged() {}
};

} // namespace quorvel::fw
