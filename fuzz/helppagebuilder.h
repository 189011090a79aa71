#pragma once

// The help pages of the help page fuzzer, built from its inputs: the fuzzer shows them under the
// sanitizers, the help page benchmark times the inputs it found (fuzz/corpus/helppage) in a release build.
#include "framework/help/helplinks.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace quorvel::fuzz {

inline const char* const kPieces[] = {"<table>",
                                      "<tr>",
                                      "<td>",
                                      "</table>",
                                      "</td>",
                                      "<th>",
                                      "<!--",
                                      "-->",
                                      "<!- ",
                                      "<div>",
                                      "</div>",
                                      "</i>",
                                      "<body>",
                                      "<li>",
                                      "<p>",
                                      "</p>",
                                      "<pre>",
                                      "\n",
                                      "&nbsp;",
                                      "&#10;",
                                      "<td colspan=",
                                      "<td rowspan=",
                                      "999",
                                      "<div title=\"",
                                      "\">",
                                      "'",
                                      "\"",
                                      "<style>",
                                      "p { color: red }",
                                      "</style>",
                                      "<b>",
                                      "<span>",
                                      "</b>",
                                      "<dl><dd>",
                                      "<ul>",
                                      "<br>",
                                      "<img src=x.png>",
                                      "<a href=\"#x\">",
                                      "www",
                                      " ",
                                      ">",
                                      "<",
                                      "/",
                                      "=",
                                      "<td/>",
                                      "<thead>",
                                      "<html>",
                                      "<x y='\\'>'>",
                                      "</ div>",
                                      "< div>",
                                      "<t&#100;>",
                                      "innermost",
                                      "<table cellpadding=",
                                      "<table cellspacing=",
                                      "<p style=\"font-size:",
                                      "<td style=\"padding:",
                                      "2000000000",
                                      "px\">"};

// The page is a list of pairs of bytes. A first byte under 0x80 chooses a piece, one from 0x80 takes the
// last 1 to 16 pieces written (its low four bits) as a group; the second byte says how often the piece or
// group repeats (1 to 2^15 times and more). The page stops at the 2 MB a help file may be.
inline QByteArray buildHelpPage(const std::uint8_t* data, std::size_t size)
{
    QByteArray page;
    std::vector<qsizetype> starts; // where each piece written begins
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        QByteArray piece;
        if (data[i] < 0x80 || starts.empty()) {
            piece = kPieces[data[i] % std::size(kPieces)];
        } else {
            const std::size_t group = std::min<std::size_t>((data[i] & 0x0f) + 1, starts.size());
            piece = page.mid(starts[starts.size() - group]);
        }
        if (piece.isEmpty())
            continue;
        const int times = (1 << std::min(data[i + 1] >> 4, 15)) + (data[i + 1] & 0x0f);
        const qint64 room = (fw::kMaxHelpFileBytes - page.size()) / piece.size();
        starts.push_back(page.size());
        page += piece.repeated(int(std::min<qint64>(times, room)));
        if (room <= times)
            break;
    }
    return page;
}

// Writes a file whole, or throws.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A help folder of a home page and the page shown ("page.htm"), both in its contents and the page in
// its index.
inline void writeHelpFolder(const QString& help)
{
    QDir().mkpath(help);
    writeFile(help + QStringLiteral("/uhtoc.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helpbook>\n"
              "  <page name=\"Home\" source=\"home.htm\"/>\n  <page name=\"Page\" source=\"page.htm\"/>\n"
              "</helpbook>\n");
    writeFile(help + QStringLiteral("/uhindex.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helpindex>\n"
              "  <topic name=\"Page\" source=\"page.htm\"/>\n</helpindex>\n");
    writeFile(help + QStringLiteral("/home.htm"), "<p>Home</p>");
    writeFile(help + QStringLiteral("/page.htm"), "<p>Page</p>");
}

} // namespace quorvel::fuzz
