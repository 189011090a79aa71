#pragma once

#include <QString>

class QWidget;

namespace quorvel::test {

// Grabs a widget (shown off screen) to <build>/screenshots/<name>.png and returns the path.
QString grabToPng(QWidget* widget, const QString& name);

} // namespace quorvel::test
