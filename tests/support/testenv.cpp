/*
 * Gives each test a fresh temporary tree and the helpers that fill it. A listener creates the tree
 * when a test starts and points the program folder and the RZ_ root variables at it, then deletes
 * it when the test ends. The TestEnv paths are built from that one shared folder, so they hold
 * only while a test runs. A failed ASSERT_ in a helper leaves just that helper, so a caller that
 * must stop wraps the call in ASSERT_NO_FATAL_FAILURE.
 */
#include "testenv.h"

#include "messagebox.h"
#include "programfolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {
// Shared by the listener and the path functions; null between tests. Returned by reference so that
// the listener can replace and reset it.
std::unique_ptr<QTemporaryDir>& tempDir()
{
    static std::unique_ptr<QTemporaryDir> d;
    return d;
}

class PerTestFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        tempDir() = std::make_unique<QTemporaryDir>();
        const QString r = tempDir()->path();
        for (const char* d : {"program/AlbmSetup", "program/Template", "program/User", "program/XML/MakerFolder",
                              "program/XML/UserFolder", "program/XML/MakerDB", "program/XML/UserDB",
                              "program/XML/Tree/Template", "program/XML/Tree/User", "settings", "server"})
            QDir().mkpath(r + QLatin1Char('/') + QLatin1String(d));
        SetProgramFolder(r + QStringLiteral("/program"));
        qputenv("RZ_SETTINGS_ROOT", (r + QStringLiteral("/settings")).toLocal8Bit());
        qputenv("RZ_SERVER_ROOT", (r + QStringLiteral("/server")).toLocal8Bit());
        MessageBoxScript::clearShown();
        // No test may open a real message window: unscripted messages take their default.
        MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        MessageBoxScript::clear();
        // Unset before the reset below deletes the tree it names.
        SetProgramFolder(QString());
        tempDir().reset();
    }
};
}  // namespace

namespace TestEnv {
QString root() { return tempDir() ? tempDir()->path() : QString(); }
QString programFolder() { return root() + QStringLiteral("/program"); }
QString settingsRoot() { return root() + QStringLiteral("/settings"); }
QString serverFolder() { return root() + QStringLiteral("/server"); }

namespace {
// What a program run from the build's folder (a developer's layout program) keeps there while it
// runs: its lock of a library and the database engine's journals. They are that run's, never
// shipped data; a test's copy carrying them would see the library held by that program.
bool runState(const QString& name)
{
    return name.endsWith(QLatin1String(".lock")) || name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-wal")) ||
           name.endsWith(QLatin1String("-shm"));
}
}  // namespace

// Mirrors the tree under RZ_SHIPPED_PROGRAM_DIR: with /b/program there, /b/program/XML/a.ini keeps
// its tail /XML/a.ini and lands below programFolder().
void seedProgramFolder()
{
    const QString from = qEnvironmentVariable("RZ_SHIPPED_PROGRAM_DIR");
    ASSERT_FALSE(from.isEmpty()) << "RZ_SHIPPED_PROGRAM_DIR is not set";
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = programFolder() + src.mid(from.size());
        // Folders are tested first, as a folder's search permission also counts as executable.
        // QFile::copy fails on an existing target, hence the remove, and takes over the source's
        // permissions, hence the owner's read and write set afterwards so that a test can change
        // its copy.
        if (it.fileInfo().isDir()) QDir().mkpath(dst);
        else if (it.fileInfo().isExecutable() && it.fileInfo().suffix().isEmpty()) continue;  // the programs
        else if (runState(it.fileName())) continue;
        else { QFile::remove(dst); QFile::copy(src, dst); QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner); }
    }
}

// line becomes part of a single-quoted printf format in the script, so it must hold no single
// quote and no stray percent sign or backslash.
void writeLayoutStandIn(const QByteArray& line)
{
    const QString program = programFolder() + QStringLiteral("/Plexor");
    QFile::remove(program);
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // UserDataFilePath of the process that runs it: a child copy of a test has user folders of
    // its own (XDG_DATA_HOME, set by every test program).
    f.write("#!/bin/sh\nprintf '" + line + "\\r\\n' > \"$XDG_DATA_HOME/Duvudivi/LayoutSelect.ini\"\n");
    // Closed before anything runs it: the buffered text reaches the file, and Linux refuses to
    // execute a file still open for writing.
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ReadOwner);
}

void listBuildingWorksStandards(const QList<int>& ids)
{
    QByteArray text = "[Process_BuildingType]\r\nDataCount=" + QByteArray::number(ids.size()) + "\r\n[Process_BuildingTypeData]\r\n";
    // Keys count from 1: ids 5 and 9 give DataCount=2, Count1=5 and Count2=9; an empty list gives
    // DataCount=0 and no Count lines.
    for (int i = 0; i < ids.size(); ++i) text += "Count" + QByteArray::number(i + 1) + '=' + QByteArray::number(ids[i]) + "\r\n";
    QFile ini(programFolder() + QStringLiteral("/SpecialStandardID.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(ini.write(text), text.size());
}

QString fixture(const QString& name)
{
    return qEnvironmentVariable("RZ_TEST_DATA") + QLatin1Char('/') + name;
}

void useLayoutStandIn(const QByteArray& line)
{
    seedProgramFolder();
    qputenv("RZ_PROGRAM_DIR", programFolder().toLocal8Bit());
    ASSERT_NO_FATAL_FAILURE(writeLayoutStandIn(line));
}

// The child runs the same test body from its start, so env has to carry something by which the
// body knows it is the child and does not start another. Returns without waiting for the child to
// end.
void startThisTestInChild(QProcess& child, QProcessEnvironment env)
{
    env.remove(QStringLiteral("GTEST_FILTER"));
    child.setProcessEnvironment(env);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
}

QString copyForOtherUsers(const QString& path, const QString& folder)
{
    const QString copy = QDir(folder).filePath(QFileInfo(path).fileName());
    if (!QDir().mkpath(folder)) return {};
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), path, copy}) != 0) return {};
    // The capital X adds execute only to folders and to files that some user could already
    // execute, so data files stay plain.
    if (QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), copy}) != 0) return {};
    return copy;
}
}  // namespace TestEnv

void InstallPerTestFolders()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestFolders);
}

QString TestEnv::shippedStandardFolder(const QString& issueYear)
{
    return programFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/デジタル写真管理情報基準/") + issueYear;
}

QString TestEnv::makeFolder(const QString& name)
{
    const QString f = root() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(f);
    return f;
}
