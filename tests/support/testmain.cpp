#include <gtest/gtest.h>

#include <QApplication>

void InstallPerTestFolders();

int main(int argc, char** argv)
{
    // Widgets run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallPerTestFolders();
    return RUN_ALL_TESTS();
}
