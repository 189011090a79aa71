// Plot markers and error bars, painted into an image.
#include "app/shell/utilities.h"
#include "framework/graphics.h"
#include "support/screenshot.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Fill and outline are two distinct pure colours, so an exact pixel comparison tells which one
// painted a given pixel.
const QColor kFill(255, 0, 0);
const QColor kOutline(0, 0, 255);

QImage blank()
{
    // The image is 60 by 60, so the default point (30, 30) is its centre, with room on every side.
    QImage img(60, 60, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

bool isWhite(const QImage& img, int x, int y)
{
    // This is an exact comparison, so a faint antialiased pixel counts as not white.
    return img.pixelColor(x, y) == QColor(Qt::white);
}

// Bounding box of everything painted at least half strength (antialiased edges fade out).
QRect inked(const QImage& img)
{
    // QRect starts empty, and OR-ing in each dark pixel grows the box; an image with no ink gives
    // an empty rect.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() < 190)
                box |= QRect(x, y, 1, 1);
    return box;
}

struct Drawn {
    QImage image;
    QColor colourAfter;
};

Drawn draw(int kind, int size, bool filled, int x = 30, int y = 30)
{
    // Drawing starts with the fill colour set as the fore colour.
    Drawn d{blank(), {}};
    fw::Graphics g(&d.image);
    g.setForeColor(kFill);
    Utilities::drawSymbol(g, kind, size, filled, x, y, kOutline);
    // The fore colour is read after drawSymbol returns, to check which colour it leaves set.
    d.colourAfter = g.foreColor();
    return d;
}

} // namespace

TEST(DrawSymbol, SquaresFillThenOutlineAndLeaveTheOutlineColour)
{
    const Drawn filled = draw(Utilities::squareSymbol, 3, true);
    // Size 3 spans 2·3+1 = 7 pixels from 30−3 = 27, so the box is (27, 27, 7, 7): the outline is
    // at the corner and the fill is at the centre.
    EXPECT_EQ(inked(filled.image), QRect(27, 27, 7, 7));
    EXPECT_EQ(filled.image.pixelColor(27, 27), kOutline);
    EXPECT_EQ(filled.image.pixelColor(30, 30), kFill);
    EXPECT_EQ(filled.colourAfter, kOutline);

    // Even with filled set to true, the open square leaves its inside white and draws only the
    // outline.
    const Drawn open = draw(Utilities::openSquareSymbol, 3, true);
    EXPECT_EQ(inked(open.image), QRect(27, 27, 7, 7));
    EXPECT_TRUE(isWhite(open.image, 30, 30));
    EXPECT_EQ(open.image.pixelColor(33, 33), kOutline);
    EXPECT_EQ(open.colourAfter, kOutline);

    // Unfilled, the outline is drawn in the current fore colour, which is still kFill afterwards.
    const Drawn outline = draw(Utilities::squareSymbol, 3, false);
    EXPECT_EQ(outline.image.pixelColor(27, 27), kFill) << "unfilled: outline in the current colour";
    EXPECT_EQ(outline.colourAfter, kFill);

    const Drawn dot = draw(Utilities::squareSymbol, 0, true);
    // Size 0 gives 2·0+1 = 1 pixel.
    EXPECT_EQ(inked(dot.image), QRect(30, 30, 1, 1)) << "size 0 is one pixel";
}

TEST(DrawSymbol, FiguresSitWhereTheirVerticesPlaceThem)
{
    // size 10: w = 21. Triangles of kinds 5 and 6 put the point 0.2887 w from the base.
    const Drawn down = draw(Utilities::upTriangle, 10, true); // apex down on the screen
    EXPECT_FALSE(isWhite(down.image, 30, 42));
    EXPECT_TRUE(isWhite(down.image, 30, 22));
    // The top is about 30 − 0.2887·21 ≈ 23.9 and the bottom about 30 + 0.7113·21 ≈ 44.9, so the
    // height is w.
    EXPECT_NEAR(inked(down.image).top(), 30 - 0.2887 * 21, 1.5);
    EXPECT_NEAR(inked(down.image).bottom(), 30 + 0.7113 * 21, 1.5);
    EXPECT_NEAR(inked(down.image).width(), 21, 2);

    const Drawn up = draw(Utilities::downTriangle, 10, true); // apex up on the screen
    EXPECT_FALSE(isWhite(up.image, 30, 18));
    EXPECT_TRUE(isWhite(up.image, 30, 38));

    const Drawn base = draw(Utilities::upBaseTriangle, 10, true); // base on the point
    // The base sits on the point at y = 30, and the figure rises one w to about 30 − 21 = 9.
    EXPECT_NEAR(inked(base.image).bottom(), 30, 1.5);
    EXPECT_NEAR(inked(base.image).top(), 30 - 21, 1.5);

    const Drawn star = draw(Utilities::starSymbol, 3, true);
    const QRect box = inked(star.image);
    // Size 3 gives w = 7, and 5.96·7/6 ≈ 6.95, with 1.6 pixels of slack.
    EXPECT_NEAR(box.width(), 5.96 * 7 / 6, 1.6) << "about w across";
    EXPECT_EQ(star.image.pixelColor(30, 30), kFill);
    EXPECT_EQ(star.colourAfter, kFill) << "only the squares change the colour";

    const Drawn circle = draw(Utilities::circleSymbol, 5, true);
    EXPECT_EQ(circle.image.pixelColor(30, 30), kFill);
    // Size 5 gives 2·5+1 = 11 pixels across. (25, 25) is the corner of that 11×11 box, which a
    // circle leaves white.
    EXPECT_NEAR(inked(circle.image).width(), 11, 1);
    EXPECT_TRUE(isWhite(circle.image, 25, 25)) << "round, not square";
    EXPECT_EQ(circle.colourAfter, kFill);
    EXPECT_TRUE(isWhite(draw(Utilities::circleSymbol, 5, false).image, 30, 30)) << "unfilled circle";

    ASSERT_TRUE(Utilities::starFigure.has_value()) << "figures are kept after the first drawing";
    // After the star has been drawn once, starFigure holds 10 entries.
    EXPECT_EQ(Utilities::starFigure->size(), 10);
}

TEST(DrawSymbol, UnknownKindsDrawNothing)
{
    // The sheet test below draws kinds 0 to 7, so 8, −1 and 1000 lie outside that range, next to
    // noSymbol.
    for (int kind : {int(Utilities::noSymbol), 8, -1, 1000}) {
        const Drawn d = draw(kind, 3, true);
        EXPECT_TRUE(inked(d.image).isEmpty()) << kind;
        // Nothing is drawn, and the fore colour is also left alone.
        EXPECT_EQ(d.colourAfter, kFill) << kind;
    }
}

TEST(DrawErrorBar, BarWithCapsAndPenRestored)
{
    QImage img = blank();
    fw::Graphics g(&img);
    g.setForeColor(kFill);
    g.setPenWidth(3);
    g.setPenHeight(2);
    // Half-length 5 at (30, 30) runs from row 25 to row 35, 11 rows, with 5-pixel caps from x 28
    // to 32.
    Utilities::drawErrorBar(g, 30, 30, 5);
    EXPECT_EQ(g.penWidth(), 3);
    EXPECT_EQ(g.penHeight(), 2);
    EXPECT_EQ(inked(img), QRect(28, 25, 5, 11));
    // The stem is one pixel wide even though the pen was 3×2, and the pen size is restored
    // afterwards.
    EXPECT_TRUE(isWhite(img, 29, 30)) << "one pixel wide";
    EXPECT_EQ(img.pixelColor(32, 35), kFill);

    QImage flat = blank();
    fw::Graphics f(&flat);
    f.setForeColor(kFill);
    Utilities::drawErrorBar(f, 10, 10, 0);
    // Half-length 0 collapses the bar to a single row at y = 10, 5 pixels wide from x 8.
    EXPECT_EQ(inked(flat), QRect(8, 10, 5, 1)) << "half-length 0: a point with two caps on one row";
}

TEST(DrawSymbol, SheetOfEveryKindWithErrorBars)
{
    // Every kind at two sizes over an error bar, as the plot draws observed times.
    const QColor small(230, 60, 40);
    const QColor large(40, 90, 230);
    // The image has eight columns of 40 pixels, one per kind.
    QImage img(8 * 40, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    fw::Graphics g(&img);
    for (int kind = 0; kind < 8; ++kind) {
        g.setForeColor(fw::rgb(0, 0, 0));
        // Each kind is centred at x = 20 + 40·kind. A bar at y 25 with half-length 12 puts its
        // caps on rows 13 and 37.
        Utilities::drawErrorBar(g, 20 + 40 * kind, 25, 12);
        g.setForeColor(small);
        Utilities::drawSymbol(g, kind, 3, true, 20 + 40 * kind, 25, fw::rgb(0, 0, 0));
        g.setForeColor(large);
        Utilities::drawSymbol(g, kind, 10, true, 20 + 40 * kind, 70, fw::rgb(0, 0, 0));
    }
    // The saved picture is enlarged three times only for viewing; the checks read the unscaled
    // image.
    test::keepPicture(img.scaled(img.size() * 3), QStringLiteral("markers"));

    for (int kind = 0; kind < 8; ++kind) {
        const int x = 20 + 40 * kind;
        const QRect column(40 * kind, 0, 40, 100);
        // The bar's caps, five pixels wide, 12 pixels above and below the point.
        for (int capY : {13, 37})
            for (int dx : {-2, 2})
                EXPECT_EQ(img.pixelColor(x + dx, capY), QColor(Qt::black)) << kind << " cap at " << capY;
        // Each marker stays in its own column, centred on its point.
        const QRect ink = inked(img.copy(column));
        // The marker's ink must stay at least one pixel inside its 40-pixel column.
        EXPECT_GE(ink.left(), 1) << kind;
        EXPECT_LE(ink.right(), 38) << kind;

        // The small marker is counted in the top 48 rows and the large one in the bottom 52 rows,
        // each by its own colour.
        const int smallFill = test::pixelsNear(img, small, 0, QRect(40 * kind, 0, 40, 48));
        const int largeFill = test::pixelsNear(img, large, 0, QRect(40 * kind, 48, 40, 52));
        if (kind == Utilities::noSymbol || kind == Utilities::openSquareSymbol) {
            // No marker, or a white square in the outline colour: the fill colour shows nowhere.
            EXPECT_EQ(smallFill, 0) << kind;
            EXPECT_EQ(largeFill, 0) << kind;
            continue;
        }
        EXPECT_GT(smallFill, 0) << kind;
        // For a square, size 10 is 21×21 and size 3 is 7×7, nine times the area, so four times is
        // a loose bound.
        EXPECT_GT(largeFill, 4 * smallFill) << kind << ": size 10 is more than three times size 3";
        const QRect big = inked(img.copy(QRect(40 * kind, 48, 40, 52)));
        // Centre x is measured in the column's own coordinates, where the point is at 20.
        EXPECT_NEAR(big.center().x(), 20, 2) << kind;
    }
    // The open square is skipped by the fill checks, so this checks that its outline is drawn at
    // all.
    EXPECT_FALSE(inked(img.copy(QRect(40 * Utilities::openSquareSymbol, 48, 40, 52))).isEmpty())
        << "the open square's outline is drawn";
}
