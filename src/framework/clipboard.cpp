#include "framework/clipboard.h"

#include "framework/dialogs.h"

#include <QElapsedTimer>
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

std::optional<QString> pastedText(QClipboard::Mode mode)
{
    // Each question to another program's clipboard waits for its answer. The owner's formats are asked
    // for first and kept by Qt for the questions after; an owner that does not answer leaves the list
    // empty after the wait, and every further question would wait again.
    QElapsedTimer asking;
    asking.start();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    const QStringList formats = data ? data->formats() : QStringList();
    if (formats.isEmpty()) {
        if (asking.elapsed() < kSilentClipboardOwnerMs)
            return QString();
        dialogs().messageBox(QStringLiteral("The clipboard's owner did not answer; nothing was pasted."));
        return std::nullopt;
    }
    return data->hasText() ? data->text() : QString();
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
