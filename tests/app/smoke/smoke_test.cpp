#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/screenshot.h"

// The off-screen platform paints widgets: a grab shows the window's colour and its text.
TEST(Smoke, OffscreenWidgetGrabsShowWhatIsPainted)
{
    QWidget w;
    w.resize(120, 40);
    QPalette palette = w.palette();
    palette.setColor(QPalette::Window, QColor(120, 200, 150));
    palette.setColor(QPalette::WindowText, Qt::black);
    w.setPalette(palette);
    w.setAutoFillBackground(true);
    auto* label = new QLabel(QStringLiteral("Quorvel"), &w);
    label->setGeometry(10, 10, 100, 20);
    w.show();

    const QImage shot = quorvel::test::grabToPng(&w, QStringLiteral("smoke"));
    ASSERT_EQ(shot.size(), QSize(120, 40) * shot.devicePixelRatio());
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(120, 200, 150));
    EXPECT_EQ(shot.pixelColor(117, 37), QColor(120, 200, 150));
    // The label's text is inked inside the label and nowhere else.
    const QRect ink = quorvel::test::inkBox(shot);
    ASSERT_FALSE(ink.isEmpty()) << "the text is drawn";
    EXPECT_TRUE(QRect(10, 10, 100, 20).contains(ink));
    EXPECT_GT(ink.width(), 20);
}
