#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rovezeru"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("デジタルペルシモ"));
    frame.resize(1024, 720);
    frame.show();
    return app.exec();
}
