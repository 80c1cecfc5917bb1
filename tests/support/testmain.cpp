#include <gtest/gtest.h>

#include <QApplication>

void InstallPerTestFolders();

int main(int argc, char** argv)
{
    // Widgets run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A test program run by hand, without CTest's ENVIRONMENT, finds the build's folders too.
    if (qEnvironmentVariableIsEmpty("RZ_TEST_DATA")) qputenv("RZ_TEST_DATA", RZ_DEFAULT_TEST_DATA);
    if (qEnvironmentVariableIsEmpty("RZ_SHIPPED_PROGRAM_DIR")) qputenv("RZ_SHIPPED_PROGRAM_DIR", RZ_DEFAULT_SHIPPED_PROGRAM_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallPerTestFolders();
    return RUN_ALL_TESTS();
}
