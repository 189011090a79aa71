// A Qt window with a menu bar and a line of text: the floor of any window that shows text (the font
// database, a font and the shaping of its first text), for comparison with the bare window and the
// program (scripts/startup_time.py).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.setCentralWidget(new QLabel(QStringLiteral("Number of geophones:")));
    window.resize(400, 300);
    window.show();
    return QApplication::exec();
}
