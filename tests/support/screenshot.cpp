#include "support/screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace quorvel::test {

QString grabToPng(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(QUORVEL_SCREENSHOT_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

} // namespace quorvel::test
