// The note of the files left whole at a clean close: a file still as it was left counts as whole,
// any change to it (its bytes, its length, its time, a copy in its place) or a forgotten note does
// not; a file only opened still tells a damaged or foreign one apart.
#include "databasefilecheck.h"
#include "photodbtestutil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace pdbtest;

TEST(FilesLeftWhole, OnlyAFileAsItWasLeftCounts)
{
    const QString folder = TestEnv::root();
    const QString a = path(QStringLiteral("A.mdb")), b = path(QStringLiteral("B.mdb"));
    const struct {
        const char* name;
        std::function<void()> change;  // after the note
        bool asLeft;
    } cases[] = {
        {"unchanged", [] {}, true},
        {"a byte rewritten in place",
         [&] {
             QFile f(a);
             f.open(QIODevice::ReadWrite);
             f.seek(100);
             const char c = f.read(1).at(0);
             f.seek(100);
             f.write(QByteArray(1, char(c ^ 1)));
         },
         false},
        {"longer", [&] { QFile f(a); f.open(QIODevice::Append); f.write(QByteArray(10, '\0')); }, false},
        {"an older time", [&] { QFile f(a); f.open(QIODevice::ReadWrite); f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime); }, false},
        {"a copy in its place",
         [&] {
             QFile::remove(a + QStringLiteral(".tmp"));
             QFile::copy(a, a + QStringLiteral(".tmp"));
             QFile::remove(a);
             QFile::rename(a + QStringLiteral(".tmp"), a);
         },
         false},
        {"the note forgotten", [&] { ForgetFilesLeftWhole(folder); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Left an hour ago, so that a change now is one the file's time tells.
        for (const QString& file : {a, b}) {
            QFile::remove(file);
            makeSampleFile(file, 2);
            QFile left(file);
            ASSERT_TRUE(left.open(QIODevice::ReadWrite));
            left.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        }
        NoteFilesLeftWhole(folder, {a, b});
        c.change();
        EXPECT_EQ(IsFileAsLeftWhole(a), c.asLeft);
        EXPECT_EQ(IsFileAsLeftWhole(b), c.name != std::string("the note forgotten"));
    }
    EXPECT_FALSE(IsFileAsLeftWhole(path(QStringLiteral("C.mdb"))));
}

TEST(FilesLeftWhole, AFileOnlyOpenedStillTellsDamagedAndForeignFilesApart)
{
    const QString good = path(QStringLiteral("good.mdb")), foreign = path(QStringLiteral("foreign.mdb"));
    makeSampleFile(good, 2);
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("工事写真のメモ\n").repeated(400));
    f.close();
    EXPECT_EQ(CheckDatabaseFile(good, nullptr, false), DatabaseFileState::Readable);
    EXPECT_EQ(CheckDatabaseFile(foreign, nullptr, false), DatabaseFileState::NotADatabase);
    EXPECT_EQ(CheckDatabaseFile(foreign, nullptr, true), DatabaseFileState::NotADatabase);
}
