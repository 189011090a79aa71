#pragma once

#include "framework/help/helphtmltext.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace quorvel::fw {

// What the texts the search keeps may take: the compressed texts of some hundreds of large pages. A page
// whose text finds no room is read again by the next search.
inline constexpr qint64 kMaxHelpPageTextsBytes = 64 * 1024 * 1024;
// How hard the kept texts are compressed: zlib's quickest, in less than half the time of its usual level
// (some milliseconds for a page of 200,000 characters, within one turn of the search) and a few per cent
// larger.
inline constexpr int kHelpTextCompression = 1;
// The longest text compressed as soon as it is read; a longer one is compressed by keepReadText, or by the
// next call of text().
inline constexpr qsizetype kHelpTextKeptAtOnce = 50000;

// The text of the help folder's pages as the search reads it. Each page is read through the same checks
// as when it is shown, its words straight from its HTML (framework/help/helphtmltext.h; a page that
// reading is not sure of is read into a document, as the viewer reads it), and its text kept while its
// file is unchanged: the same size and the same time of last change. Looking at what is kept takes a look
// at the file's size and time.
//
// The texts are kept compressed, each in a block of its own size, up to `keptBound` bytes together; the
// texts read while that is full are not kept.
class HelpPageTexts {
  public:
    explicit HelpPageTexts(QString helpFolder, qint64 keptBound = kMaxHelpPageTextsBytes);

    // The text of the page or text file at `path` (absolute), with every run of blanks as one space;
    // empty for a file that is not shown or not read. `read` is set when the file had to be read for it.
    QString text(const QString& path, bool* read = nullptr);
    // A long text read last (past kHelpTextKeptAtOnce) is compressed and kept by the next call of text(),
    // or before it by this, so that reading a large page and keeping its text may be done in two turns of
    // the event loop. False when there was nothing to keep.
    bool keepReadText();
    bool hasTextToKeep() const { return !m_toKeep.path.isEmpty(); }

    // How many times a file has been read, for those who check that nothing is read twice.
    qint64 filesRead() const { return m_filesRead; }
    // How many of those pages were read into a document of Qt's.
    qint64 documentsRead() const { return m_documentsRead; }
    // What the kept texts take (their blocks, their paths and their entries), and how many are kept.
    qint64 keptBytes() const { return m_keptBytes; }
    qsizetype keptTexts() const { return m_kept.size(); }
    void setKeptBound(qint64 bytes) { m_keptBound = bytes; }

  private:
    struct Kept {
        qint64 size = -1;
        QDateTime modified;
        QByteArray text; // UTF-8, compressed
    };
    static qint64 cost(const QString& path, const Kept& kept);
    // Reads the text of the file at `path` into m_text; false when it is not shown.
    bool readText(const QString& path);

    QString m_helpFolder;
    QHash<QString, Kept> m_kept;
    struct ToKeep {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QByteArray utf8;
        qsizetype length = 0;
    };
    ToKeep m_toKeep; // the text read last, while there may be room to keep it
    qint64 m_keptBound;
    qint64 m_keptBytes = 0;
    qint64 m_textsKept = 0;      // characters of the kept texts before they were compressed
    qint64 m_compressedKept = 0; // and after
    qint64 m_filesRead = 0;
    // What reading a page takes, kept from one page to the next: its HTML, its words and the text given
    // out (a block of each, rather than new ones for every page).
    QString m_html;
    HelpHtmlText m_words;
    QString m_text;
    qint64 m_documentsRead = 0;
};

} // namespace quorvel::fw
