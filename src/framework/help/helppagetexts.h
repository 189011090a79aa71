#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace quorvel::fw {

// The text of the help folder's pages as the search reads it. Each page is read (through the same checks
// as when it is shown) once, and its text kept while its file is unchanged: the same size and the same
// time of last change. Reading a page takes Qt's HTML engine tens of milliseconds; looking at what is kept
// takes a look at the file's size and time.
//
// The texts are kept compressed: a large folder's text would otherwise take twice as much memory as its
// files take on disk.
class HelpPageTexts {
  public:
    explicit HelpPageTexts(QString helpFolder);

    // The text of the page or text file at `path` (absolute), with every run of blanks as one space;
    // empty for a file that is not shown or not read. `read` is set when the file had to be read for it.
    QString text(const QString& path, bool* read = nullptr);

    // How many times a file has been read, for those who check that nothing is read twice.
    qint64 filesRead() const { return m_filesRead; }

  private:
    struct Kept {
        qint64 size = -1;
        QDateTime modified;
        QByteArray text; // UTF-8, compressed
    };
    QString m_helpFolder;
    QHash<QString, Kept> m_kept;
    qint64 m_filesRead = 0;
};

} // namespace quorvel::fw
