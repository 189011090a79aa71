#include "framework/clipboard.h"

#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/menubar.h"
#include "framework/systemclipboard.h"
#include "framework/window.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

namespace quorvel::fw::Clipboard {

void setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

namespace {

// Why a paste got nothing from the clipboard's owner, or nullopt when it got what there was.
std::optional<QString> nothingPasted(ClipboardReading::Outcome outcome)
{
    switch (outcome) {
    case ClipboardReading::Outcome::Text:
    case ClipboardReading::Outcome::NoText:
        break;
    case ClipboardReading::Outcome::OwnerSilent:
        return QStringLiteral("The clipboard's owner did not answer; nothing was pasted.");
    case ClipboardReading::Outcome::TooLarge:
        return QStringLiteral("The clipboard's text is too large to paste; nothing was pasted.");
    case ClipboardReading::Outcome::ConnectionLost:
        return QStringLiteral(
            "The connection to the window system's clipboard was lost; nothing was pasted.");
    }
    return std::nullopt;
}

// The one value a line field takes of a pasted text, as a table's cell takes the first cell of a pasted
// block: a spreadsheet gives one cell with its line end, and a row with tabs between its cells (an empty one
// after the value when the row's other cell is empty). Neither the blanks around a value nor a line end or
// tab is part of it.
QString oneValue(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != QLatin1Char('\t') && text[end] != QLatin1Char('\n') &&
           text[end] != QLatin1Char('\r'))
        ++end;
    return text.left(end).trimmed();
}

// The longest a paste waits for the owner: kSilentClipboardOwnerMs, unless the tests that count the bytes of
// a paste make room for a slow machine (tests/support/clipboardbound.h).
int g_ownerBoundMs = kSilentClipboardOwnerMs;

} // namespace

void setOwnerBoundMs(int boundMs)
{
    g_ownerBoundMs = boundMs > 0 ? boundMs : kSilentClipboardOwnerMs;
}

std::optional<QString> pastedText(QClipboard::Mode mode)
{
    const ClipboardReading reading = systemClipboard().readText(mode, g_ownerBoundMs);
    if (const std::optional<QString> why = nothingPasted(reading.outcome)) {
        dialogs().messageBox(*why);
        return std::nullopt;
    }
    return reading.outcome == ClipboardReading::Outcome::Text ? reading.text : QString();
}

void pasteInto(QLineEdit* field, QClipboard::Mode mode)
{
    if (!field || field->isReadOnly())
        return;
    const ClipboardReading reading = systemClipboard().readText(mode, g_ownerBoundMs);
    if (const std::optional<QString> why = nothingPasted(reading.outcome)) {
        // Not inside the key, button or menu choice that asked: the box would take the focus from the
        // field, whose edit may end (and the field go) under that handler. Put off for the field's window: a
        // field of a dialog has it shown over the dialog, in the dialog's turn.
        runAfterClick(field->window(), [why = *why] { dialogs().messageBox(why); });
        return;
    }
    const QString text = oneValue(reading.text);
    // As the field's own paste: the text replaces the selection, through the field's validator.
    if (!text.isEmpty() || field->hasSelectedText())
        field->insert(text);
}

QMenu* editMenu(QLineEdit* field, const std::function<void()>& paste)
{
    // The entries of the field's standard menu, in its order and with its texts; only Paste's enabling
    // asks the clipboard, within the bound.
    auto* menu = new QMenu(field);
    const QPointer<QLineEdit> f(field);
    // As the standard menu: an entry shows its key unless the window has a command of its own on it.
    const auto* window = qobject_cast<const Window*>(field->window());
    const MenuBar* bar = window ? window->menuBarModel() : nullptr;
    const auto windowsOwn = [bar](const QKeySequence& key) {
        if (bar)
            for (const MenuItem* item : bar->allItems())
                if (item->keySequence() == key)
                    return true;
        return false;
    };
    const auto add = [menu, windowsOwn](const char* name, const QString& text, QKeySequence::StandardKey key,
                                        bool enabled, const std::function<void()>& run) {
        QString caption = text;
        if (key != QKeySequence::UnknownKey && QGuiApplication::styleHints()->showShortcutsInContextMenus() &&
            !windowsOwn(QKeySequence(key)))
            caption += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, run);
    };
    const bool editable = !field->isReadOnly();
    const bool shown = field->echoMode() == QLineEdit::Normal;
    const bool selected = field->hasSelectedText();
    if (editable) {
        add("edit-undo", QLineEdit::tr("&Undo"), QKeySequence::Undo, field->isUndoAvailable(), [f] {
            if (f)
                f->undo();
        });
        add("edit-redo", QLineEdit::tr("&Redo"), QKeySequence::Redo, field->isRedoAvailable(), [f] {
            if (f)
                f->redo();
        });
        menu->addSeparator();
        add("edit-cut", QLineEdit::tr("Cu&t"), QKeySequence::Cut, shown && selected, [f] {
            if (f)
                f->cut();
        });
    }
    add("edit-copy", QLineEdit::tr("&Copy"), QKeySequence::Copy, shown && selected, [f] {
        if (f)
            f->copy();
    });
    if (editable) {
        // An owner that did not answer (or a connection to it that broke) leaves Paste on: choosing it asks
        // again, and says what happened.
        const bool offered = systemClipboard().offersText(QClipboard::Clipboard, g_ownerBoundMs) !=
                             ClipboardReading::Outcome::NoText;
        add("edit-paste", QLineEdit::tr("&Paste"), QKeySequence::Paste, offered, paste);
        add("edit-delete", QLineEdit::tr("Delete"), QKeySequence::UnknownKey, selected, [f] {
            if (f)
                f->del();
        });
    }
    menu->addSeparator();
    add("select-all", QLineEdit::tr("Select All"), QKeySequence::SelectAll,
        !field->text().isEmpty() && field->selectedText() != field->text(), [f] {
            if (f)
                f->selectAll();
        });
    return menu;
}

namespace {

const char* const kOwnerPastes = "quorvelOwnerPastes";

// Takes the paste roads of each editable line field: the paste keys, the middle button's paste of the
// selection, and the field's menu. Installed on each field (after the application's filters, which see
// every button's release first), from the field's first showing.
class LineFieldPastes : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field || field->isReadOnly() || field->property(kOwnerPastes).toBool())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
                return false;
            pasteInto(field, QClipboard::Clipboard);
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            // Where the press put the cursor, as the field's own paste of the selection.
            field->deselect();
            pasteInto(field, QClipboard::Selection);
            return true;
        case QEvent::ContextMenu: {
            const QPointer<QLineEdit> f(field);
            QMenu* menu = editMenu(field, [f] { pasteInto(f, QClipboard::Clipboard); });
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

void guardPastes(QLineEdit* field)
{
    // One guard for every field, living as long as the QApplication (a parentless one per run of the tests).
    static QPointer<LineFieldPastes> guard;
    if (!guard) {
        guard = new LineFieldPastes;
        guard->setParent(QCoreApplication::instance());
    }
    if (field)
        field->installEventFilter(guard);
}

void leavePastesToOwner(QLineEdit* field)
{
    if (field)
        field->setProperty(kOwnerPastes, true);
}

void setPicture(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image);
}

QImage picture()
{
    return QGuiApplication::clipboard()->image();
}

bool hasPicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

} // namespace quorvel::fw::Clipboard
