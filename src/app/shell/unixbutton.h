#pragma once

// The push button of every window and dialog. It behaves as Qt's push button; its Open event does
// nothing, so windows only handle its clicks.

#include <QPushButton>

namespace quorvel {

class UnixButton : public QPushButton {
    Q_OBJECT
  public:
    explicit UnixButton(const QString& caption = {}, QWidget* parent = nullptr);

    void Event_Open() {}
};

} // namespace quorvel
