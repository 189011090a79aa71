#pragma once

// The clipboard: text and pictures.
//
//   fw::Clipboard::setText(table);        // tab-separated table text
//   fw::Clipboard::setPicture(image);     // a picture of a plot (also offered as PNG)
//   if (const std::optional<QString> text = fw::Clipboard::pastedText()) paste(*text);

#include <QClipboard>
#include <QImage>
#include <QString>

#include <optional>

namespace quorvel::fw::Clipboard {

void setText(const QString& text);
QString text();
bool hasText();

// The text to paste, asked of the clipboard's owner once. When the owner does not answer within the
// platform's wait (a stopped program), says so and gives nothing: the paste does nothing further.
std::optional<QString> pastedText(QClipboard::Mode mode = QClipboard::Clipboard);
// An empty list of formats that took this long came from an owner that did not answer: a clipboard that
// nobody owns, or an owner that answers, gives its list at once.
inline constexpr int kSilentClipboardOwnerMs = 1000;

void setPicture(const QImage& image);
QImage picture();
bool hasPicture();

} // namespace quorvel::fw::Clipboard
