/*
 * Decides where a help link leads, and reads help files. Sources written in help files and links
 * clicked in a page both resolve to a HelpTarget: a web or mail address for the browser, the text
 * after a "UHScript:" marker as a script, a file whose canonical path lies inside the help folder,
 * or an empty target. Containment is checked on canonical paths, which resolve symbolic links and
 * "..", and a missing file or folder resolves to nothing. readHelpFile then reads a resolved file
 * within kMaxHelpFileBytes, returning an empty string or a message naming the file.
 */
#include "framework/help/helplinks.h"

#include "framework/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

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

// Takes what follows the marker (found ignoring case), decodes only %20 and %26, and turns single
// quotes into double ones: "UHScript:go%20'a'" gives go "a".
QString scriptText(const QString& value)
{
    QString text = value.mid(value.indexOf(kScriptMarker, 0, Qt::CaseInsensitive) + kScriptMarker.size());
    text.replace(QStringLiteral("%20"), QStringLiteral(" "));
    text.replace(QStringLiteral("%26"), QStringLiteral("&"));
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    return text;
}

// Empty when the folder does not exist, so every containment check below fails.
QString canonicalFolder(const QString& helpFolder)
{
    return QFileInfo(helpFolder).canonicalFilePath();
}

} // namespace

// Extensions match anywhere in the name, and the order of the checks decides: "a.htm.txt" is Text,
// "x.jpg.htm" is Picture, and ".htm" also matches ".html".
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

// Comparing against the root plus '/' keeps "/help2" out when the root is "/help"; the root itself
// is accepted.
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

// Unlike insideHelpFolder, the folder itself gives an empty path; "/help/a/b.htm" gives "a/b.htm".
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
    // A bare fragment names a place in the current page, not a file.
    if (source.startsWith(QLatin1Char('#')))
        return {};
    if ((source.contains(QLatin1String("://")) || source.startsWith(QLatin1String("mailto:"))) &&
        !source.contains(QLatin1Char(' '))) {
        // Only web and mail addresses leave the viewer; any other scheme opens nothing.
        if (isBrowserAddress(source))
            return {HelpTarget::Browser, source, {}};
        return {};
    }
    // Matched with case here, unlike in resolveHelpLink.
    if (source.contains(kScriptMarker))
        return {HelpTarget::Script, scriptText(source), {}};

    // Only %20 and %26 are decoded, as in script text.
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
        // cd fails for a missing folder, ending the lookup; the last name is left to
        // insideHelpFolder and the folder check below.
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
    // A relative link resolves against the page's own file, so "../b.htm" from "/help/a/p.htm"
    // gives "/help/b.htm", keeping its fragment.
    const QUrl base = QUrl::fromLocalFile(currentPage);
    const QUrl resolved = link.isRelative() ? base.resolved(link) : link;
    const QString inside = insideHelpFolder(helpFolder, resolved.toLocalFile());
    if (inside.isEmpty() || QFileInfo(inside).isDir())
        return {};
    return {HelpTarget::File, inside, resolved.fragment()};
}

QString quotedHelpFileName(const QString& path)
{
    // Only the file's name, not its folder: "/help/a b.htm" gives "a b.htm" in double quotes.
    return QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
}

QString readHelpFile(const QString& path, QByteArray* bytes)
{
    const QString name = quotedHelpFileName(path);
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
    *bytes = std::move(read.bytes);
    return {};
}

} // namespace quorvel::fw
