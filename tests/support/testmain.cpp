#include "compositionconfirm.h"
#include "plaintext.h"
#include "qttranslations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

void InstallPerTestFolders();

int main(int argc, char** argv)
{
    // Widgets run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A test program run by hand, without CTest's ENVIRONMENT, finds the build's folders too.
    if (qEnvironmentVariableIsEmpty("RZ_TEST_DATA")) qputenv("RZ_TEST_DATA", RZ_DEFAULT_TEST_DATA);
    if (qEnvironmentVariableIsEmpty("RZ_SHIPPED_PROGRAM_DIR")) qputenv("RZ_SHIPPED_PROGRAM_DIR", RZ_DEFAULT_SHIPPED_PROGRAM_DIR);
    // The user's data, configuration, cache and runtime folders of this run and the programs it
    // starts (a database's anchor beside no writable folder, the file dialogs' state) lie in a
    // folder of its own, never in the home it runs under. Set before anything reads them: Qt's
    // settings keep the first configuration folder they see.
    // A short name: sockets made below it have a path of at most 107 bytes.
    QTemporaryDir userFolders(QDir::tempPath() + QStringLiteral("/rz-XXXXXX"));
    if (!userFolders.isValid()) return 1;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = userFolders.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(folder));
    }
    // The temporary files of this run, the programs it starts and the copies of itself it kills
    // lie in that folder too, which goes when the run ends: a killed child leaves nothing behind.
    // Passable, not readable, by other users: a test that runs a program as another user (the
    // input method's road, the print server's filters) gives it a folder in there.
    QFile::setPermissions(userFolders.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    qputenv("TMPDIR", QFile::encodeName(userFolders.path()));
    ::testing::InitGoogleTest(&argc, argv);
    // Qt's own formats in Japanese, as the programs have them.
    UseJapaneseSystemLocale();
    QApplication app(argc, argv);
    RestoreStartingLocale();
    // Labels and tooltips show text as text, as in the programs.
    InstallPlainTextRule();
    // The input method's composition is followed (and a late copy of a word dropped), as in the
    // programs.
    InstallCompositionWatch();
    InstallPerTestFolders();
    return RUN_ALL_TESTS();
}
