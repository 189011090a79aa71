#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace quorvel::fw {

// One row of the help contents: a chapter (a folder of rows) or a page.
// Rows are kept flat in document order; `parent` is the index of the enclosing
// chapter or -1 at the top, so arbitrarily deep nesting never recurses.
struct HelpTocEntry {
    bool isChapter = false;
    QString name;
    QString source; // pages only
    QString key;    // pages only, may be empty
    QString desc;   // pages only, may be empty
    int parent = -1;
};

// One entry of the flat help index.
struct HelpTopic {
    QString name;
    QString source;
};

// The contents file "uhtoc.xml" and the index file "uhindex.xml" of a help folder.
struct HelpBook {
    std::vector<HelpTocEntry> contents;
    std::vector<HelpTopic> index;

    // Reads both files of the folder. On failure returns nothing and sets `error`
    // to a message naming the file (and the line for bad XML).
    static std::optional<HelpBook> load(const QString& helpFolder, QString* error);

    // Parsers of the two files' text; `fileName` only labels the error message.
    static bool parseContents(const QByteArray& xml, const QString& fileName, std::vector<HelpTocEntry>* out,
                              QString* error);
    static bool parseIndex(const QByteArray& xml, const QString& fileName, std::vector<HelpTopic>* out,
                           QString* error);

    // Index of the first page whose source is exactly `relativePath`, or -1.
    int findPage(const QString& relativePath) const;
};

} // namespace quorvel::fw
