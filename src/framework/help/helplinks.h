#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace quorvel::fw {

// What choosing a help entry or following a link leads to.
struct HelpTarget {
    enum Kind {
        Nothing, // opens nothing
        Browser, // handed to the system web browser (`text` is the address)
        Script,  // handed to the script hook (`text` is the script)
        File     // a file of the help folder (`text` is its absolute path, `fragment` an anchor)
    };
    Kind kind = Nothing;
    QString text;
    QString fragment;
};

// How a help file is shown, decided by its name.
enum class HelpFileKind { NotShown, Text, Picture, Movie, Sound, Html };
HelpFileKind helpFileKind(const QString& fileName);

// True for the addresses that may leave the viewer for the system browser:
// http://, https://, ftp:// and mailto:, at the start of the address.
bool isBrowserAddress(const QString& address);

// The rule for a `source` of the contents, the index or the search results.
// Relative paths start in the help folder; "%20" and "%26" stand for a blank and "&".
HelpTarget resolveHelpSource(const QString& helpFolder, const QString& source);

// The rule for a link inside the page `currentPage` (absolute path of the shown file).
HelpTarget resolveHelpLink(const QString& helpFolder, const QString& currentPage, const QUrl& link);

// The absolute path of `path` when it names an existing item inside the help folder
// (after following links), else empty. No path may climb out of the folder.
QString insideHelpFolder(const QString& helpFolder, const QString& path);

// The path of an absolute file path relative to the help folder, with "/" between
// names and no leading "/"; empty when the file is not inside the folder.
QString helpRelativePath(const QString& helpFolder, const QString& absolutePath);

// Every file of the help folder is read through readHelpFile: only regular files up to kMaxHelpFileBytes
// (the pages the program ships are a few kilobytes). An HTML page is read through readHelpPage
// (framework/help/helppage.h) as well, which bounds what Qt's HTML engine would build of it: its tables
// nest at most kMaxHelpTableNesting deep and its elements at most kMaxHelpElementNesting deep (the
// program's pages nest 4 deep).
inline constexpr qint64 kMaxHelpFileBytes = 2 * 1024 * 1024;
inline constexpr int kMaxHelpTableNesting = 8;
inline constexpr int kMaxHelpElementNesting = 100;

// Reads a help file into `bytes`; returns empty text when it was read, else why it is not shown
// ("\"x.htm\" is a named pipe, not a file.", "... is 31 MB, larger than the 2 MB a help file may be.");
// a file that is missing or cannot be read gives "\"x.htm\" cannot be read.". A page is read through
// readHelpPage (framework/help/helppage.h), which adds the checks of its HTML.
QString readHelpFile(const QString& path, QByteArray* bytes);

// A help file's name as messages quote it: "x.htm".
QString quotedHelpFileName(const QString& path);

} // namespace quorvel::fw
