#include "framework/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quorvel::fw::Clipboard {

void setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString text()
{
    return QGuiApplication::clipboard()->text();
}

bool hasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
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
