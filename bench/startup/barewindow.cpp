// A bare Qt window with nothing in it: the floor the program's start-up is measured against
// (scripts/startup_time.py).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 300);
    window.show();
    return QApplication::exec();
}
