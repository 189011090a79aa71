#include <QApplication>

#include "app/shell/app.h"

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    quorvel::App app;
    app.start();
    return QApplication::exec();
}
