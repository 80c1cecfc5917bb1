#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plexor"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("レイアウト選択"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
