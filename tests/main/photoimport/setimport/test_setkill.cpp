// The import killed in a child process (tools/importset) after the XML copy, in the middle of
// the photos, before the import is kept, before and after the save's commit: the next opening of
// the work (its photo file store put back or kept) finds it as it was before the run, or whole.
#include "daodatabasepool.h"
#include "photosaveasidestore.h"
#include "setimportfixture.h"

#include <QProcess>

using namespace setimporttest;

namespace {

const QString kKillEdition = QStringLiteral("令和5年3月");

struct KilledRun {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QString output;
};

KilledRun runImportSet(const QString& album, const QStringList& set, const QString& killPoint)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!killPoint.isEmpty()) env.insert(QStringLiteral("RZ_KILL_POINT"), killPoint);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(IMPORTSET_EXE), QStringList{QStringLiteral("--program-folder"), TestEnv::programFolder(), album} + set);
    KilledRun r;
    if (!p.waitForFinished(120000)) return r;
    r.status = p.exitStatus();
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// The work as its next opening finds it.
QStringList openedState(const QString& album)
{
    {
        CPhotoSaveAsideStore files;
        EXPECT_EQ(CDaoDatabasePool::OpenFileStore(files, album), 1);
        files.ReleaseBackup();
    }
    return workState(album, kKillEdition);
}

void copyFolder(const QString& from, const QString& to)
{
    for (const QString& rel : filesBelow(from)) {
        QDir().mkpath(QFileInfo(to + u'/' + rel).absolutePath());
        QFile::copy(from + u'/' + rel, to + u'/' + rel);
    }
}

TEST(SetKill, KilledImportLeavesTheWorkAsBeforeOrWhole)
{
    const QStringList set = smallSet(kKillEdition, QStringLiteral("set"));
    // A work that holds photos: the set read once.
    const QString base = TestEnv::makeFolder(QStringLiteral("base"));
    ASSERT_TRUE(importSet(base, set, kKillEdition).ok);
    const QStringList before = openedState(base);
    // The same work with the set read a second time, whole.
    const QString wholeAlbum = TestEnv::makeFolder(QStringLiteral("whole"));
    copyFolder(base, wholeAlbum);
    const KilledRun full = runImportSet(wholeAlbum, set, {});
    ASSERT_EQ(full.exitCode, 0) << full.output.toStdString();
    const QStringList whole = openedState(wholeAlbum);
    ASSERT_NE(whole, before);

    struct Point {
        QString point;
        bool kept;
    };
    const Point points[] = {
        {QStringLiteral("setimport-xml-copied"), false}, {QStringLiteral("setimport-middle"), false},
        {QStringLiteral("setimport-before-keep"), false}, {QStringLiteral("save-before-commit"), false},
        {QStringLiteral("save-after-commit"), true},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.point.toStdString());
        const QString album = TestEnv::makeFolder(QStringLiteral("killed-") + p.point);
        copyFolder(base, album);
        const KilledRun killed = runImportSet(album, set, p.point);
        ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
        EXPECT_EQ(openedState(album), p.kept ? whole : before) << killed.output.toStdString();
    }
}

// A run killed after its copies of the set's XML files were made, the work then copied elsewhere
// (the copy knows nothing of the killed run): the next import into the copy runs whole, and
// leaves nothing of the killed run behind.
TEST(SetKill, ACopyOfAKilledRunsWorkImportsAgain)
{
    const QStringList set = smallSet(kKillEdition, QStringLiteral("set"));
    const QString album = TestEnv::makeFolder(QStringLiteral("killed"));
    ASSERT_TRUE(importSet(album, set, kKillEdition).ok);
    const KilledRun killed = runImportSet(album, set, QStringLiteral("setimport-xml-copied"));
    ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
    const QString copy = TestEnv::makeFolder(QStringLiteral("copied"));
    copyFolder(album, copy);
    QString log;
    const ImportSetRunResult again = importSet(copy, set, kKillEdition, &log);
    EXPECT_TRUE(again.ok) << again.error.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(again.photos, 3);
    for (const QString& rel : filesBelow(copy))
        EXPECT_FALSE(rel.endsWith(QLatin1String(".XML"), Qt::CaseInsensitive) || rel.endsWith(QLatin1String(".DTD"), Qt::CaseInsensitive)) << rel.toStdString();
}

}  // namespace
