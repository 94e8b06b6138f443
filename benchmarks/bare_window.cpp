// The yardstick of benchmarks/startup.sh: the least a Qt Widgets program does to show a window,
// a QMainWindow with a label, with a caption the script finds like Tavlin's.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Posuzování růstu dětí (holé okno Qt)"));
    window.setCentralWidget(new QLabel(QStringLiteral("Holé okno Qt"), &window));
    window.resize(720, 600);
    window.show();
    return app.exec();
}
