#pragma once

// The clipboard: text and pictures.
//
//   fw::Clipboard::setText(table);        // tab-separated table text
//   fw::Clipboard::setPicture(image);     // a picture of a plot (also offered as PNG)

#include <QImage>
#include <QString>

namespace quorvel::fw::Clipboard {

void setText(const QString& text);
QString text();
bool hasText();

void setPicture(const QImage& image);
QImage picture();
bool hasPicture();

} // namespace quorvel::fw::Clipboard
