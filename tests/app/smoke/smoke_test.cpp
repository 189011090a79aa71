#include <QWidget>
#include <gtest/gtest.h>

#include "support/screenshot.h"

TEST(Smoke, OffscreenWidgetGrabs)
{
    QWidget w;
    w.resize(40, 30);
    const QString path = quorvel::test::grabToPng(&w, QStringLiteral("smoke"));
    EXPECT_FALSE(path.isEmpty());
}
