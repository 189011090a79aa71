/*
 * Builds the button as Qt's push button, then runs its empty Open event.
 */
#include "app/shell/unixbutton.h"

namespace quorvel {

UnixButton::UnixButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    Event_Open();
}

} // namespace quorvel
