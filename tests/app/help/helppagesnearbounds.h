#pragma once

// Help pages near every bound of what the viewer shows at once, as a large help folder may hold them: the
// search's tests and benchmark read folders of them.
#include "framework/help/helplinks.h"
#include "framework/help/helppage.h"
#include "helppagecases.h"

#include <QByteArray>

#include <cstdint>

namespace quorvel::test {

// The picture the pages show (80 by 80 pixels), written beside them as "pic.png".
inline QByteArray nearBoundsPicture()
{
    return pngPicture(80, 80);
}

// Page `n`: 190 style rules, 490 pictures, a table of 2,900 cells of words (about 190,000 characters that
// compress to about half), the word "wave" in the first cell and one word of 1,990 letters.
inline QByteArray pageNearTheBounds(int n)
{
    std::uint32_t state = 2463534242u + std::uint32_t(n) * 7919u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const auto words = [&](int characters) {
        QByteArray text;
        while (text.size() < characters) {
            const int letters = 2 + int(next() % 8);
            for (int i = 0; i < letters; ++i)
                text += char('a' + next() % 26);
            text += ' ';
        }
        text.truncate(characters);
        return text;
    };
    constexpr int cells = fw::kMaxHelpParagraphs - 100;
    QByteArray page = "<html><head><title>Page " + QByteArray::number(n) + "</title><style>";
    for (int i = 0; i < fw::kMaxHelpStyleRules - 10; ++i)
        page += "p.c" + QByteArray::number(i) + " { color: #1f4e9c } ";
    page += "</style></head><body>";
    page += QByteArray("<img src=\"pic.png\">").repeated(fw::kMaxHelpPictures - 10);
    page += "<table><tr><td>wave ";
    for (int i = 0; i < cells; ++i)
        page += (i > 0 ? "<td><b>" : "<b>") + words(33) + "</b> <i>" + words(30) + "</i>";
    page += "</table><p>" + QByteArray(fw::kMaxHelpWordLength - 10, 'w') + "</p></body></html>\n";
    return page;
}

} // namespace quorvel::test
