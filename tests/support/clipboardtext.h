#pragma once

// The text on the clipboard as Qt reads it (what the program copied), for the tests to look at.

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace quorvel::test {

inline QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace quorvel::test
