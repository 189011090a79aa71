#pragma once

// The clipboard: text and pictures.
//
//   fw::Clipboard::setText(table);        // tab-separated table text
//   fw::Clipboard::setPicture(image);     // a picture of a plot (also offered as PNG)
//   if (const std::optional<QString> text = fw::Clipboard::pastedText()) paste(*text);

#include <QClipboard>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QMenu;

namespace quorvel::fw::Clipboard {

void setText(const QString& text);

// The text to paste, asked of the clipboard's owner once, waiting at most kSilentClipboardOwnerMs in all
// under X (elsewhere as long as the platform's own read waits: see systemclipboard.h). When the owner does
// not answer (a stopped program, or one that offers text and never sends it all), offers more than any
// paste can hold (kMaxPastedBytes), or the connection to the window system breaks, says so and gives
// nothing: the paste does nothing further. Empty when the clipboard holds no text.
std::optional<QString> pastedText(QClipboard::Mode mode = QClipboard::Clipboard);
// The longest a paste waits for the clipboard's owner under X: a clipboard that nobody owns, or an owner
// that answers, gives its text at once.
inline constexpr int kSilentClipboardOwnerMs = 1000;

// Pastes into an editable line field as its own paste would (the typed text's place, the field's
// validator), with the clipboard read as pastedText reads it. The field takes one value, as a table's cell
// does: the text before the first tab or line end (a spreadsheet's cell, or the first of a row of cells),
// without the blanks around it.
// Nothing opens inside the caller: a silent owner's message comes from the event loop.
void pasteInto(QLineEdit* field, QClipboard::Mode mode);
// The edit menu that a line field shows on a right click (undo to select all), built without waiting
// on the clipboard's owner longer than the bound above (under X); its Paste runs `paste`.
QMenu* editMenu(QLineEdit* field, const std::function<void()>& paste);
// The field pastes through pasteInto (the paste keys, the middle button, its menu's Paste), unless its
// owner handles its pastes itself (below). The application object guards every line field as it is first
// shown.
void guardPastes(QLineEdit* field);
// The field's pastes are its owner's (a cell whose table takes pasted blocks): left alone above.
void leavePastesToOwner(QLineEdit* field);

void setPicture(const QImage& image);
QImage picture();
bool hasPicture();

} // namespace quorvel::fw::Clipboard
