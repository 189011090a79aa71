/*
 * Parses the help folder's two XML files into a HelpBook. The contents file becomes a flat list of
 * chapters and pages, each holding the index of its enclosing chapter; the index file becomes a
 * list of named topics with their sources. load reads both files and stops at the first failure,
 * leaving a message in *error. Each parser writes *out only when the whole document parsed.
 * findPage looks a page up by its source path.
 */
#include "framework/help/helpbook.h"

#include "framework/help/helplinks.h"

#include <QFileInfo>
#include <QXmlStreamReader>

namespace quorvel::fw {

namespace {

QString xmlError(const QString& fileName, const QXmlStreamReader& xml)
{
    return QStringLiteral("%1, line %2: %3").arg(fileName).arg(xml.lineNumber()).arg(xml.errorString());
}

// Moves to the root element and checks its name.
bool openRoot(QXmlStreamReader& xml, const QString& fileName, const QString& rootName, QString* error)
{
    // False both for a document without elements and for one broken before its first element;
    // hasError tells the two apart.
    if (!xml.readNextStartElement()) {
        *error = xml.hasError() ? xmlError(fileName, xml)
                                : QStringLiteral("%1 holds no XML element.").arg(fileName);
        return false;
    }
    if (xml.name() != rootName) {
        *error = QStringLiteral("%1, line %2: the document is not a \"%3\".")
                     .arg(fileName)
                     .arg(xml.lineNumber())
                     .arg(rootName);
        return false;
    }
    return true;
}

// Reads to the end of the document so that errors after the last element count too.
bool finish(QXmlStreamReader& xml, const QString& fileName, QString* error)
{
    // The parsing loops stop at the root's end tag. The remaining tokens are read here so that
    // malformed text after it still fails the parse.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        *error = xmlError(fileName, xml);
        return false;
    }
    return true;
}

} // namespace

bool HelpBook::parseContents(const QByteArray& text, const QString& fileName, std::vector<HelpTocEntry>* out,
                             QString* error)
{
    QXmlStreamReader xml(text);
    if (!openRoot(xml, fileName, QStringLiteral("helpbook"), error))
        return false;
    std::vector<HelpTocEntry> rows;
    // A stack of row indices: each new row's parent is the top entry, or -1 at the top level. For
    // example, chapter A holding page B and chapter C, which in turn holds page D, gives rows
    // A(-1), B(0), C(0), D(2).
    std::vector<int> open; // chapters whose children are being read
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Pages and unknown elements are consumed whole by skipCurrentElement, so only chapter
            // end tags arrive here. An end tag with no chapter open is the root's own end tag.
            if (open.empty())
                break; // end of helpbook
            open.pop_back();
        } else if (token == QXmlStreamReader::StartElement) {
            const auto attrs = xml.attributes();
            HelpTocEntry row;
            row.name = attrs.value(QStringLiteral("name")).toString();
            row.parent = open.empty() ? -1 : open.back();
            if (xml.name() == QStringLiteral("chapter")) {
                row.isChapter = true;
                rows.push_back(row);
                // The index of the chapter just appended becomes the parent of everything read
                // until its end tag.
                open.push_back(int(rows.size()) - 1);
            } else if (xml.name() == QStringLiteral("page")) {
                row.source = attrs.value(QStringLiteral("source")).toString();
                row.key = attrs.value(QStringLiteral("key")).toString();
                row.desc = attrs.value(QStringLiteral("desc")).toString();
                rows.push_back(row);
                xml.skipCurrentElement();
            } else {
                xml.skipCurrentElement(); // unknown elements show nothing, nor does anything inside them
            }
        }
    }
    if (!finish(xml, fileName, error))
        return false;
    *out = std::move(rows);
    return true;
}

bool HelpBook::parseIndex(const QByteArray& text, const QString& fileName, std::vector<HelpTopic>* out,
                          QString* error)
{
    QXmlStreamReader xml(text);
    if (!openRoot(xml, fileName, QStringLiteral("helpindex"), error))
        return false;
    std::vector<HelpTopic> topics;
    // Every child, topic or not, is skipped whole, so elements nested inside a topic are never
    // taken for topics. The loop ends at the root's end tag.
    while (xml.readNextStartElement()) {
        if (xml.name() == QStringLiteral("topic")) {
            const auto attrs = xml.attributes();
            topics.push_back({attrs.value(QStringLiteral("name")).toString(),
                              attrs.value(QStringLiteral("source")).toString()});
        }
        xml.skipCurrentElement();
    }
    if (!finish(xml, fileName, error))
        return false;
    *out = std::move(topics);
    return true;
}

std::optional<HelpBook> HelpBook::load(const QString& helpFolder, QString* error)
{
    // A missing file gets its own message; otherwise an empty string from readHelpFile counts as
    // success.
    const auto read = [&](const QString& name, QByteArray* bytes) {
        const QString path = helpFolder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path)) {
            *error = QStringLiteral("The help file \"%1\" is missing from the help folder.").arg(name);
            return false;
        }
        *error = readHelpFile(path, bytes);
        return error->isEmpty();
    };
    QByteArray toc;
    QByteArray index;
    const QString tocName = QStringLiteral("uhtoc.xml");
    const QString indexName = QStringLiteral("uhindex.xml");
    // The index file is read only when the contents file was read.
    if (!read(tocName, &toc) || !read(indexName, &index))
        return std::nullopt;
    HelpBook book;
    if (!parseContents(toc, tocName, &book.contents, error) ||
        !parseIndex(index, indexName, &book.index, error))
        return std::nullopt;
    return book;
}

int HelpBook::findPage(const QString& relativePath) const
{
    // A linear search returning the first matching page as a row index, or -1 when none matches.
    // Chapters are passed over, so their empty source never matches an empty path.
    for (std::size_t i = 0; i < contents.size(); ++i)
        if (!contents[i].isChapter && contents[i].source == relativePath)
            return int(i);
    return -1;
}

} // namespace quorvel::fw
