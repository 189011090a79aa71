#include "framework/help/helplinks.h"

#include "framework/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace quorvel::fw {

namespace {

bool containsAny(const QString& name, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (name.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    return false;
}

const QLatin1String kScriptMarker("UHScript:");

QString scriptText(const QString& value)
{
    QString text = value.mid(value.indexOf(kScriptMarker, 0, Qt::CaseInsensitive) + kScriptMarker.size());
    text.replace(QStringLiteral("%20"), QStringLiteral(" "));
    text.replace(QStringLiteral("%26"), QStringLiteral("&"));
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    return text;
}

QString canonicalFolder(const QString& helpFolder)
{
    return QFileInfo(helpFolder).canonicalFilePath();
}

} // namespace

HelpFileKind helpFileKind(const QString& fileName)
{
    if (fileName.contains(QLatin1String(".txt"), Qt::CaseInsensitive))
        return HelpFileKind::Text;
    if (containsAny(fileName, {".jpeg", ".jpg", ".gif", ".png"}))
        return HelpFileKind::Picture;
    if (containsAny(fileName, {".mov", ".mpeg", ".mpg", ".avi", ".swf"}))
        return HelpFileKind::Movie;
    if (containsAny(fileName, {".mp3", ".mp2", ".aif", ".wav", ".mid"}))
        return HelpFileKind::Sound;
    if (fileName.contains(QLatin1String(".htm"), Qt::CaseInsensitive))
        return HelpFileKind::Html;
    return HelpFileKind::NotShown;
}

bool isBrowserAddress(const QString& address)
{
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (address.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return address.size() > int(qstrlen(scheme));
    return false;
}

QString insideHelpFolder(const QString& helpFolder, const QString& path)
{
    const QString root = canonicalFolder(helpFolder);
    const QString target = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty())
        return {};
    if (target == root || target.startsWith(root + QLatin1Char('/')))
        return target;
    return {};
}

QString helpRelativePath(const QString& helpFolder, const QString& absolutePath)
{
    const QString root = canonicalFolder(helpFolder);
    const QString target = QFileInfo(absolutePath).canonicalFilePath();
    if (root.isEmpty() || !target.startsWith(root + QLatin1Char('/')))
        return {};
    return target.mid(root.size() + 1);
}

HelpTarget resolveHelpSource(const QString& helpFolder, const QString& source)
{
    if (source.startsWith(QLatin1Char('#')))
        return {};
    if ((source.contains(QLatin1String("://")) || source.startsWith(QLatin1String("mailto:"))) &&
        !source.contains(QLatin1Char(' '))) {
        // Only web and mail addresses leave the viewer; any other scheme opens nothing.
        if (isBrowserAddress(source))
            return {HelpTarget::Browser, source, {}};
        return {};
    }
    if (source.contains(kScriptMarker))
        return {HelpTarget::Script, scriptText(source), {}};

    QString path = source;
    path.replace(QStringLiteral("%20"), QStringLiteral(" "));
    path.replace(QStringLiteral("%26"), QStringLiteral("&"));
    // Each name is looked up in the folder before it; no name may leave the help folder.
    QDir dir(helpFolder);
    const QStringList names = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return {};
        if (i + 1 < names.size() && !dir.cd(name))
            return {};
    }
    const QString inside = insideHelpFolder(helpFolder, dir.filePath(names.last()));
    if (inside.isEmpty() || QFileInfo(inside).isDir())
        return {};
    return {HelpTarget::File, inside, {}};
}

HelpTarget resolveHelpLink(const QString& helpFolder, const QString& currentPage, const QUrl& link)
{
    const QString text = link.toString();
    if (isBrowserAddress(text))
        return {HelpTarget::Browser, text, {}};
    // The link's scheme comes back in lower case from the page, whatever the page wrote.
    if (text.contains(kScriptMarker, Qt::CaseInsensitive))
        return {HelpTarget::Script, scriptText(text), {}};
    if (!link.isRelative() && !link.isLocalFile())
        return {}; // other schemes neither load here nor leave the viewer
    const QUrl base = QUrl::fromLocalFile(currentPage);
    const QUrl resolved = link.isRelative() ? base.resolved(link) : link;
    const QString inside = insideHelpFolder(helpFolder, resolved.toLocalFile());
    if (inside.isEmpty() || QFileInfo(inside).isDir())
        return {};
    return {HelpTarget::File, inside, resolved.fragment()};
}

int htmlTableNesting(const QByteArray& html)
{
    int depth = 0;
    int deepest = 0;
    const auto isTable = [&html](qsizetype at) {
        static const char name[] = "table";
        for (int i = 0; i < 5; ++i) {
            if (at + i >= html.size() || (html[at + i] | 0x20) != name[i])
                return false;
        }
        // "<tablex" is another element; the name ends at a blank, ">" or "/".
        if (at + 5 >= html.size())
            return true;
        const char next = html[at + 5];
        return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\n' || next == '\r' ||
               next == '\f';
    };
    for (qsizetype at = html.indexOf('<'); at >= 0; at = html.indexOf('<', at + 1)) {
        if (at + 1 < html.size() && html[at + 1] == '/') {
            if (isTable(at + 2) && depth > 0)
                --depth;
        } else if (isTable(at + 1)) {
            deepest = std::max(deepest, ++depth);
        }
    }
    return deepest;
}

int htmlElementNesting(const QByteArray& html)
{
    // Elements without contents, and elements a later sibling closes when they are left open.
    static const char* const uncounted[] = {
        "area",  "base",   "br",    "col",   "embed", "hr",       "img",  "input", "link", "meta",
        "param", "source", "track", "wbr",   "p",     "li",       "dt",   "dd",    "tr",   "td",
        "th",    "option", "thead", "tbody", "tfoot", "colgroup", "html", "head",  "body"};
    const auto isLetter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    const auto isNameChar = [&isLetter](char c) { return isLetter(c) || (c >= '0' && c <= '9'); };
    const auto counted = [](const QByteArray& name) {
        for (const char* u : uncounted)
            if (name == u)
                return false;
        return true;
    };
    int depth = 0;
    int deepest = 0;
    const qsizetype size = html.size();
    for (qsizetype at = html.indexOf('<'); at >= 0 && at + 1 < size; at = html.indexOf('<', at + 1)) {
        const bool closing = html[at + 1] == '/';
        qsizetype from = at + (closing ? 2 : 1);
        if (from >= size || !isLetter(html[from]))
            continue; // a comment, a declaration or a lone "<"
        qsizetype to = from;
        while (to < size && isNameChar(html[to]))
            ++to;
        const QByteArray name = html.mid(from, to - from).toLower();
        if (!counted(name))
            continue;
        if (closing) {
            if (depth > 0)
                --depth;
            continue;
        }
        const qsizetype end = html.indexOf('>', to);
        if (end > to && html[end - 1] == '/')
            continue; // "<x/>" holds nothing
        deepest = std::max(deepest, ++depth);
        if (end < 0)
            break; // no tag after this one is ended either
        at = end;
    }
    return deepest;
}

QString readHelpFile(const QString& path, bool html, QByteArray* bytes)
{
    const QString name = QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
    RegularFileRead read = readRegularFile(path, kMaxHelpFileBytes);
    switch (read.status) {
    case RegularFileRead::Status::Read:
        break;
    case RegularFileRead::Status::NotRegular:
        return QStringLiteral("%1 is %2, not a file.").arg(name, read.what);
    case RegularFileRead::Status::TooLarge:
        return QStringLiteral("%1 is %2, larger than the %3 a help file may be.")
            .arg(name, fileSizeText(read.size), fileSizeText(kMaxHelpFileBytes));
    case RegularFileRead::Status::Missing:
    case RegularFileRead::Status::Unreadable:
        return QStringLiteral("%1 cannot be read.").arg(name);
    }
    if (html && htmlTableNesting(read.bytes) > kMaxHelpTableNesting)
        return QStringLiteral("%1 has tables nested more than %2 deep.").arg(name).arg(kMaxHelpTableNesting);
    if (html && htmlElementNesting(read.bytes) > kMaxHelpElementNesting)
        return QStringLiteral("%1 has elements nested more than %2 deep.")
            .arg(name)
            .arg(kMaxHelpElementNesting);
    *bytes = std::move(read.bytes);
    return {};
}

} // namespace quorvel::fw
