// The file journal the picture exchanges run their renames through: a run that fails part way
// is taken back whole, a committed run keeps its files and leaves nothing set aside.
#include "filechangejournal.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
QStringList entries(const QString& dir) { return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name); }
}  // namespace

TEST(FileChangeJournal, AFailedStepTakesBackEveryEarlierStep)
{
    const QString d = TestEnv::makeFolder(QStringLiteral("j"));
    write(d + "a.jpg", "A");
    write(d + "b.jpg", "B");
    write(d + "old.jpg", "OLD");
    QDir().mkpath(d + "taken.jpg");  // a folder where a file should go
    const QStringList before = entries(d);
    {
        CFileChangeJournal j;
        ASSERT_TRUE(j.Rename(d + "a.jpg", d + "tmp.jpg"));
        ASSERT_TRUE(j.Remove(d + "old.jpg"));
        ASSERT_TRUE(j.Copy(d + "b.jpg", d + "a.jpg"));
        EXPECT_TRUE(j.Remove(d + "none.jpg"));  // nothing there: nothing to do
        EXPECT_FALSE(j.Remove(d + "taken.jpg"));
        EXPECT_FALSE(j.Rename(d + "b.jpg", d + "tmp.jpg"));  // never replaces
        EXPECT_TRUE(j.Undo());
    }
    EXPECT_EQ(entries(d), before);
    EXPECT_EQ(read(d + "a.jpg"), "A");
    EXPECT_EQ(read(d + "old.jpg"), "OLD");

    {
        CFileChangeJournal j;
        ASSERT_TRUE(j.Remove(d + "old.jpg"));
        ASSERT_TRUE(j.Rename(d + "a.jpg", d + "c.jpg"));
    }  // let go without Commit: undone
    EXPECT_EQ(entries(d), before);

    CFileChangeJournal j;
    ASSERT_TRUE(j.Remove(d + "old.jpg"));
    ASSERT_TRUE(j.Rename(d + "a.jpg", d + "c.jpg"));
    j.Commit();
    EXPECT_EQ(entries(d), (QStringList{"b.jpg", "c.jpg", "taken.jpg"}));
    EXPECT_EQ(read(d + "c.jpg"), "A");
}
