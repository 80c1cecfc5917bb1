// The build's tool for the shipped layout libraries: makes a missing library, brings an existing
// one up to date without losing its layouts, and leaves a damaged one alone.
#include "database.h"
#include "quorlancatalogue.h"
#include "recordset.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
int runTool(const QStringList& args, QString* err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(MAKELAYOUTDB_TOOL), args);
    // A tool that does not start or runs past 30 seconds gives -1, as a crash does below, so it
    // cannot pass for one of the exit codes expected here.
    if (!p.waitForFinished(30000)) return -1;
    if (err) *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
}  // namespace

TEST(MakeLayoutDb, MakesAMissingLibraryAndNeverReplacesAnExistingOne)
{
    const QString path = QDir(TestEnv::root()).filePath(QStringLiteral("User/Layout2.pho"));
    ASSERT_EQ(runTool({QStringLiteral("user"), path}), 0);
    {
        // The block ends this handle's life before the tool opens the same file again.
        db::Database file;
        file.open(path);
        for (const quorlan::TableSchema* s : quorlan::QuorlanCatalogue::tablesOf(quorlan::UserLibrary))
            EXPECT_FALSE(file.findTable(s->name).isEmpty()) << s->number;
        file.execute(QStringLiteral("INSERT INTO [レイアウト] ([レイアウトコード], [左右タイプ], [レイアウト名]) VALUES (100, 1, 'A')"));
        // The second run must bring this table back, while a library made anew would lose the row
        // added above and count 0.
        file.dropTable(QStringLiteral("パンチ"));
    }
    ASSERT_EQ(runTool({QStringLiteral("user"), path}), 0);
    db::Database file;
    file.open(path);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [レイアウト]")).toInt(), 1) << "the layout survives";
    EXPECT_FALSE(file.findTable(QStringLiteral("パンチ")).isEmpty()) << "the missing table is back";
    file.close();

    // The run must exit with 1, name the path on stderr and leave all 1000 bytes in place.
    const QString damaged = QDir(TestEnv::root()).filePath(QStringLiteral("Template.PHO"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1000, 'z'));
    f.close();
    QString err;
    EXPECT_EQ(runTool({QStringLiteral("template"), damaged}, &err), 1);
    EXPECT_TRUE(err.contains(damaged)) << qPrintable(err);
    EXPECT_EQ(QFileInfo(damaged).size(), 1000);
    // The path still names the library made above, so the 2 answers the word album.
    EXPECT_EQ(runTool({QStringLiteral("album"), path}), 2) << "only the two libraries";
}
