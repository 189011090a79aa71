#pragma once

// The system's clipboard as a paste reads it. Qt's own reads wait up to five seconds for each format asked
// of an owner that does not answer (a program that is stopped, or one that offers text and never sends
// it), with every window of the program frozen meanwhile. Under X this reads the selection itself, on a
// connection of its own to the X server: there a read never waits on another program longer than the
// bound given, and stops taking a text once it is longer than kMaxPastedBytes. On any other window system
// the text comes through Qt's own read, which waits as long as the platform does and takes the whole text:
// the bound there only tells an owner that gave nothing in time from one that had nothing to give, and a
// text over kMaxPastedBytes is refused once it has come.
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
        Text,          // the owner gave text (which may be empty)
        NoText,        // nobody owns the clipboard, or its owner has no text
        OwnerSilent,   // the owner did not answer within the bound
        TooLarge,      // more text than any paste of the program can hold (kMaxPastedBytes)
        ConnectionLost // the reader's own connection to the window system broke during the read
    };
    Outcome outcome = Outcome::NoText;
    QString text;
};

// The most text a paste takes, in bytes as the text comes (UTF-8, or Latin-1 from an owner that gives only
// that; the program's own text, and one read through Qt, counted as UTF-8): the largest table of the program
// (ten thousand rows of a few values) with room to spare. Under X an owner that offers more is not read to
// the end.
inline constexpr qsizetype kMaxPastedBytes = 4 * 1024 * 1024;

class SystemClipboard {
  public:
    virtual ~SystemClipboard() = default;
    // The clipboard's text, asked of its owner once, waiting at most `boundMs` in all (a text sent in parts
    // included) where the program reads the clipboard itself (above).
    virtual ClipboardReading readText(QClipboard::Mode mode, int boundMs) = 0;
    // Whether the clipboard offers text (its formats only, not the text itself), within the bound as above.
    virtual ClipboardReading::Outcome offersText(QClipboard::Mode mode, int boundMs) = 0;
};

// The service in use: the one installed, else the platform's. Under X a connection that could not be made,
// or that broke, is made again at the next read; until one is made, reads go through Qt.
SystemClipboard& systemClipboard();
// Installs a stand-in (not owned); nullptr puts the platform's back.
void setSystemClipboard(SystemClipboard* clipboard);

} // namespace quorvel::fw
