// tools/importset refused before anything is read (no set given): the folder it was pointed at is
// left as the run found it, whatever it held.
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace {
// Paths come back relative to the folder and sorted, because QDirIterator promises no order and
// the lists taken before and after the run are compared as they are. A folder that does not exist
// gives an empty list.
QStringList entriesBelow(const QString& folder)
{
    QStringList out;
    // Hidden and system entries are listed too, so a stray file of that sort left by the run also
    // fails the comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(folder.size());
    out.sort();
    return out;
}
}  // namespace

TEST(SetRefused, ARefusedRunLeavesTheFolderAsItFoundIt)
{
    TestEnv::seedProgramFolder();
    struct Case {
        const char* name;
        QStringList files;  // what the folder holds before; null: no folder
        bool folder;
    };
    const Case cases[] = {
        {"an empty folder", {}, true},
        {"a folder of the user's own files", {QStringLiteral("memo.txt"), QStringLiteral("photos/IMG_0001.JPG")}, true},
        {"a folder that does not exist", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case, 0 to 2, ends the folder name, so no case sees what another one
        // left.
        const QString folder = TestEnv::root() + QStringLiteral("/target-") + QString::number(&c - cases);
        if (c.folder) QDir().mkpath(folder);
        for (const QString& f : c.files) {
            QDir().mkpath(QFileInfo(folder + u'/' + f).absolutePath());
            QFile file(folder + u'/' + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("user data");
        }
        const QStringList before = entriesBelow(folder);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The empty last argument stands where a set's path would be.
        p.start(QStringLiteral(IMPORTSET_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), folder, QString()});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
        EXPECT_EQ(entriesBelow(folder), before) << out.toStdString();
        // An empty folder and a missing one list alike, so only this line notices a folder the run
        // created or removed.
        EXPECT_EQ(QFileInfo::exists(folder), c.folder);
        // This name lies beside the folder, not in it, where entriesBelow would not see it.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("$BA$")));
    }
}
