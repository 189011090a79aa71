#pragma once

// The system's clipboard as a paste reads it: never waiting on another program longer than the bound
// given. Qt's own reads wait up to five seconds for each format asked of an owner that does not answer
// (a program that is stopped, or one that offers text and never sends it), with every window of the
// program frozen meanwhile; under X this reads the selection itself, on a connection of its own.
//
//   const fw::ClipboardReading r = fw::systemClipboard().readText(QClipboard::Clipboard, 1000);
//   if (r.outcome == fw::ClipboardReading::Outcome::OwnerSilent) ...   // nothing came within the bound
//
// Tests stand in for the system's clipboard with setSystemClipboard.

#include <QClipboard>
#include <QString>

namespace quorvel::fw {

struct ClipboardReading {
    enum class Outcome {
        Text,        // the owner gave text (which may be empty)
        NoText,      // nobody owns the clipboard, or its owner has no text
        OwnerSilent, // the owner did not answer within the bound
        TooLarge     // more text than any paste of the program can hold (kMaxPastedBytes)
    };
    Outcome outcome = Outcome::NoText;
    QString text;
};

// The most text a paste takes: the largest table of the program (ten thousand rows of a few values) with
// room to spare. An owner that offers more is not read to the end.
inline constexpr qsizetype kMaxPastedBytes = 4 * 1024 * 1024;

class SystemClipboard {
  public:
    virtual ~SystemClipboard() = default;
    // The clipboard's text, asked of its owner once, waiting at most `boundMs` in all (a text sent in parts
    // included).
    virtual ClipboardReading readText(QClipboard::Mode mode, int boundMs) = 0;
    // Whether the clipboard offers text (its formats only, not the text itself), within the bound.
    virtual ClipboardReading::Outcome offersText(QClipboard::Mode mode, int boundMs) = 0;
};

// The service in use: the one installed, else the platform's.
SystemClipboard& systemClipboard();
// Installs a stand-in (not owned); nullptr puts the platform's back.
void setSystemClipboard(SystemClipboard* clipboard);

} // namespace quorvel::fw
