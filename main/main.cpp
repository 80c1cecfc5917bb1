#include "vidavuapp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rovezeru"));
    QApplication::setApplicationVersion(QStringLiteral("5.0.0"));
    CVidavuApp app;
    int result = 0;
    if (app.InitInstance(QApplication::arguments())) result = QApplication::exec();
    app.ExitInstance();
    return result;
}
