// The drawing surface paints the same onto images, pictures and PDF pages.
#include "framework/clipboard.h"
#include "framework/graphics.h"
#include "framework/picture.h"
#include "support/clipboardtext.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {
QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}
int countColour(const QImage& img, QColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}
} // namespace

TEST(Graphics, RectanglesLieInsideTheirBounds)
{
    QImage img = blank(20, 20);
    {
        // The Graphics lives only in this block, so it is gone before the image's pixels are read.
        fw::Graphics g(&img);
        g.setForeColor(fw::rgb(255, 0, 0));
        g.drawRect(2, 2, 5, 5);
        g.setForeColor(fw::rgb(0, 0, 255));
        g.fillRect(10, 10, 3, 4);
    }
    // The 5x5 outline runs from (2,2) to (6,6), so its border has 4 * 5 - 4 = 16 pixels, and (7,7)
    // stays white because drawRect covers exactly w by h pixels.
    EXPECT_EQ(countColour(img, Qt::red), 16); // a 5x5 outline
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(6, 6), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(7, 7), QColor(Qt::white));
    // fillRect(10, 10, 3, 4) covers 3 * 4 = 12 pixels, with no extra row or column.
    EXPECT_EQ(countColour(img, Qt::blue), 12);
}

TEST(Graphics, PenTextAndColours)
{
    QImage img = blank(200, 60);
    fw::Graphics g(&img);
    g.setPenWidth(3);
    EXPECT_EQ(g.penWidth(), 3);
    g.setTextSize(12);
    const int plain = g.stringWidth("Distance (m)");
    g.setBold(true);
    EXPECT_GT(plain, 0);
    // Turning bold on may widen the string but must never narrow it.
    EXPECT_GE(g.stringWidth("Distance (m)"), plain);
    EXPECT_GT(g.textHeight(), g.textAscent() - 1);
    g.drawString("Abc", 5, 30);
    g.drawRotatedString("Abc", 100, 50, 90);

    // The hue is a fraction of a full turn: 0 gives red and 1/3 gives green.
    EXPECT_EQ(fw::hsv(0, 1, 1).rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(fw::hsv(1.0 / 3, 1, 1).rgb(), QColor(0, 255, 0).rgb());
    // Each channel is clamped to 0..255, so 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(fw::rgb(300, -5, 128), QColor(255, 0, 128));
}

TEST(Graphics, PictureRendersToImageSvgAndPdf)
{
    fw::Picture pic(50, 40);
    {
        fw::Graphics g(pic.device());
        g.setForeColor(fw::rgb(0, 128, 0));
        g.fillRect(10, 10, 10, 10);
    }
    const QImage img = pic.toImage();
    EXPECT_EQ(img.size(), QSize(50, 40));
    // The square covers 10..19 on each axis, so (15,15) is green and (5,5) keeps the picture's
    // white background.
    EXPECT_EQ(img.pixelColor(15, 15), QColor(0, 128, 0));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));

    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(pic.save(dir.filePath("p.svg"), fw::Picture::Format::Svg, error));
    EXPECT_TRUE(pic.save(dir.filePath("p.pdf"), fw::Picture::Format::Pdf, error));
    EXPECT_GT(QFile(dir.filePath("p.svg")).size(), 0);
    EXPECT_GT(QFile(dir.filePath("p.pdf")).size(), 0);
    // The file is laid out one picture pixel to one unit: the square stays where it was drawn.
    QSvgRenderer svg(dir.filePath("p.svg"));
    ASSERT_TRUE(svg.isValid());
    QImage fromSvg(50, 40, QImage::Format_RGB32);
    fromSvg.fill(Qt::white);
    {
        QPainter p(&fromSvg);
        svg.render(&p, QRectF(0, 0, 50, 40));
    }
    // Both points lie inside the 10..19 square, so the SVG keeps the square's place and size.
    EXPECT_EQ(fromSvg.pixelColor(18, 18), QColor(0, 128, 0));
    EXPECT_EQ(fromSvg.pixelColor(12, 12), QColor(0, 128, 0));

    QPdfWriter pdf(dir.filePath("pages.pdf"));
    fw::Graphics g(&pdf);
    g.drawLine(0, 0, 100, 100);
    // A PDF writer takes a new page after something has been drawn.
    EXPECT_TRUE(g.newPage());
}

TEST(Clipboard, TextAndPictureRoundTrip)
{
    fw::Clipboard::setText("a\tb\n1\t2");
    // Tabs and newlines come back unchanged, as tab-separated table text needs.
    EXPECT_EQ(test::clipboardText(), "a\tb\n1\t2");

    QImage img(8, 6, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    fw::Clipboard::setPicture(img);
    EXPECT_TRUE(fw::Clipboard::hasPicture());
    EXPECT_EQ(fw::Clipboard::picture().size(), QSize(8, 6));
}
