#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace quorvel::fw {

// What the texts the search keeps may take: the compressed texts of some hundreds of large pages. A page
// whose text finds no room is read again by the next search.
inline constexpr qint64 kMaxHelpPageTextsBytes = 64 * 1024 * 1024;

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
    QString readText(const QString& path);

    QString m_helpFolder;
    QHash<QString, Kept> m_kept;
    qint64 m_keptBound;
    qint64 m_keptBytes = 0;
    qint64 m_textsKept = 0;      // characters of the kept texts before they were compressed
    qint64 m_compressedKept = 0; // and after
    qint64 m_filesRead = 0;
    qint64 m_documentsRead = 0;
};

} // namespace quorvel::fw
