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
// (the pages the program ships are a few kilobytes), and HTML pages whose tables nest at most
// kMaxHelpTableNesting deep and whose elements nest at most kMaxHelpElementNesting deep. Qt's HTML engine
// lays out nested tables in time that doubles with each level (a page of 20 takes minutes) and overflows its
// stack on thousands; any other element nested tens of thousands deep takes it minutes as well (the
// program's pages nest 4 deep).
inline constexpr qint64 kMaxHelpFileBytes = 2 * 1024 * 1024;
inline constexpr int kMaxHelpTableNesting = 8;
inline constexpr int kMaxHelpElementNesting = 100;

// How deep the page's tables nest: every "<table" opens one and every "</table" closes one, in any
// letter case, so tables left open count as nested, as the HTML engine nests them.
int htmlTableNesting(const QByteArray& html);

// How deep the page's elements nest, in any letter case: a start tag opens one and an end tag of that
// name closes one. Elements that hold nothing (br, img, "<x/>") open none, and those the HTML engine
// closes by themselves when left open (p, li, dt, dd, tr, td, th and the like) are not counted, so a page
// that leaves them open is not deep.
int htmlElementNesting(const QByteArray& html);

// Reads a help file into `bytes`; returns empty text when it was read, else why it is not shown
// ("\"x.htm\" is a named pipe, not a file.", "... is 31 MB, larger than the 2 MB a help file may be.",
// "... has tables nested more than 8 deep.", "... has elements nested more than 100 deep."); a file that is
// missing or cannot be read gives
// "\"x.htm\" cannot be read.". `html` asks for the nesting check as well.
QString readHelpFile(const QString& path, bool html, QByteArray* bytes);

} // namespace quorvel::fw
