#pragma once

// A one-line field that lets only number characters be typed: digits, "-" and ".". Text set by the
// program or pasted is not filtered; the window reads the value when the field loses the focus.
// Editing keys (Backspace, Delete, the arrows, Home, End), Tab and Return, and every Ctrl or Alt
// chord (copy, paste, select all, undo) work as in any field.

#include <QLineEdit>

namespace quorvel {

class EditNumberField : public QLineEdit {
    Q_OBJECT
  public:
    explicit EditNumberField(QWidget* parent = nullptr);

    // Called for each typed character before the field inserts it; True swallows the key.
    bool Event_KeyDown(const QString& key) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quorvel
