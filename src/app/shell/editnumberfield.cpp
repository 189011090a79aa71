#include "app/shell/editnumberfield.h"

#include <QKeyEvent>

namespace quorvel {

EditNumberField::EditNumberField(QWidget* parent) : QLineEdit(parent) {}

bool EditNumberField::Event_KeyDown(const QString& key) const
{
    if (key.isEmpty())
        return false;
    const char16_t k = key.front().unicode();
    if (k < 20)
        return false;
    if ((k >= u'0' && k <= u'9') || k == u'-' || k == u'.')
        return false;
    return true;
}

void EditNumberField::keyPressEvent(QKeyEvent* event)
{
    // Chords and editing keys are the field's own: copy, paste, moving and deleting must work.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        event->accept(); // swallowed, as every other key that is not a number character
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty()) {
        // Keys without a character (Shift, function keys) do nothing in the field.
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (Event_KeyDown(text)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace quorvel
