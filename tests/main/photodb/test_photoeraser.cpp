// Deleting a photo for good from a real album (each shipped edition): its rows in every table and
// its files (picture, small image, reference figures, text files), kept by the album's photo file
// store so that a discard brings all of it back; and the bad input that must lose nothing.
#include "albumfixture.h"
#include "photodatabase.h"
#include "photoeraser.h"
#include "photosaveasidestore.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

using album::Album;

namespace {

QByteArray jpeg(QRgb colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

void writeFileBytes(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A photo with a picture, its small image and ".ole" companion, two reference figures (one with
// a small image), a text file, and rows in the item and side tables.
QMap<QString, QByteArray> addPhoto(const Album& a, qint32 id)
{
    const QString p = QStringLiteral("P%1").arg(id, 7, 10, QLatin1Char('0'));
    QMap<QString, QByteArray> files = {
        {p + ".JPG", jpeg(qRgb(200, 10, 10))},
        {"small/S_" + p + ".jpg", jpeg(qRgb(20, 10, 10))},
        {p + ".ole", "embedded object"},
        {QStringLiteral("A%1_2.jpg").arg(id), jpeg(qRgb(10, 200, 10))},
        {QStringLiteral("small/S_A%1_2.jpg").arg(id), jpeg(qRgb(10, 20, 10))},
        {QStringLiteral("A%1_3.png").arg(id), "png figure"},
        {QStringLiteral("A%1_1.rtf").arg(id), "{\\rtf1 text row}"},
    };
    for (auto it = files.begin(); it != files.end(); ++it) writeFileBytes(a.folder() + it.key(), it.value());
    a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, ThumbnailFileName, PrePhotoID, NextPhotoID) VALUES (?, ?, ?, -1, -1)"),
           {id, p + ".JPG", "S_" + p + ".jpg"});
    for (int n : {1, 2})
        a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136, ID_1136, ID_9) VALUES (?, ?, ?, 'drawing')"),
               {id, n, QStringLiteral("A%1_%2").arg(id).arg(n + 1) + (n == 1 ? ".jpg" : ".png")});
    a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TEXT (PhotoID, SubIndex, TextFileName) VALUES (?, 1, ?)"), {id, QStringLiteral("A%1_1.rtf").arg(id)});
    a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_EXPLANATION (PhotoID, No_101411, ID_1411) VALUES (?, 1, 'text')"), {id});
    a.exec(QStringLiteral("INSERT INTO TBL_PHOTO_DIAGRAM (PhotoID, DiagramNo, RowNo, DiagramValue) VALUES (?, 1, 1, 'cell')"), {id});
    return files;
}

int photoRowsOf(const Album& a, qint32 id)
{
    int n = 0;
    for (const char* t : {"TBL_PHOTO_MAIN", "TBL_PHOTO_REFERENCE", "TBL_PHOTO_MNG_TEXT", "TBL_PHOTO_EXPLANATION", "TBL_PHOTO_DIAGRAM"})
        n += a.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PhotoID = ?").arg(QLatin1String(t)), {id}).toInt();
    return n;
}

}  // namespace

TEST(PhotoEraser, APhotoGoesForGoodAndADiscardBringsItBack)
{
    for (const QString& year : album::kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        Album a(year);
        ASSERT_TRUE(a.ok());
        const QMap<QString, QByteArray> files7 = addPhoto(a, 7);
        const QMap<QString, QByteArray> files9 = addPhoto(a, 9);
        ASSERT_EQ(a.pool().CommitAll(), 0);
        CPhotoSaveAsideStore store;
        writeFileBytes(a.folder() + "Album00.ZAZOREDOZI", "album");  // the album's own database file
        ASSERT_EQ(store.CreateBackup(CFilePath(a.folder())), 1);

        CPhotoDataBase photos;
        a.attach(photos);
        CPhotoEraser eraser(&photos, a.folder(), &store);
        ASSERT_EQ(eraser.ErasePhoto(7, a.standard()), 0);
        EXPECT_TRUE(eraser.KeptFiles().isEmpty());
        EXPECT_EQ(photoRowsOf(a, 7), 0);
        for (const QString& f : files7.keys()) EXPECT_FALSE(QFile::exists(a.folder() + f)) << f.toStdString();
        EXPECT_EQ(photoRowsOf(a, 9), 6);
        for (auto it = files9.begin(); it != files9.end(); ++it) EXPECT_EQ(fileBytes(a.folder() + it.key()), it.value()) << it.key().toStdString();

        // Discarding the work: the pool's rollback and the store's restore.
        ASSERT_EQ(a.pool().RollbackAll(), 0);
        ASSERT_EQ(store.RestoreBackup(), 1);
        EXPECT_EQ(photoRowsOf(a, 7), 6);
        for (auto it = files7.begin(); it != files7.end(); ++it) EXPECT_EQ(fileBytes(a.folder() + it.key()), it.value()) << it.key().toStdString();
    }
}

// Bad input: the photo's rows go whenever they can, and nothing that cannot be kept or does not
// belong to the album is deleted; a failure to delete the rows touches no file.
TEST(PhotoEraser, BadInputLosesNothing)
{
    struct Case {
        const char* name;
        std::function<void(const Album&)> damage;
        QString standard;  // empty: the album's
        int result;
        QStringList kept;
        QStringList stillThere;  // relative to the album folder
        int rowsLeft;
    };
    const QList<Case> cases = {
        {"the photo's files are missing",
         [](const Album& a) {
             for (const QString& f : {"P0000007.JPG", "small/S_P0000007.jpg", "A7_2.jpg", "A7_3.png", "A7_1.rtf"}) QFile::remove(a.folder() + f);
         },
         {}, 0, {}, {}, 0},
        {"a text row that names a file outside the album",
         [](const Album& a) {
             writeFileBytes(a.folder() + "../outside.rtf", "not the album's");
             a.exec(QStringLiteral("UPDATE TBL_PHOTO_MNG_TEXT SET TextFileName = '../outside.rtf' WHERE PhotoID = 7"));
         },
         {}, CPhotoEraser::kFilesKept, {"../outside.rtf"}, {"../outside.rtf", "A7_1.rtf"}, 0},
        {"a text file that cannot be kept",
         [](const Album& a) {
             QFile::remove(a.folder() + "A7_1.rtf");
             QDir().mkpath(a.folder() + "A7_1.rtf/inside");
         },
         {}, CPhotoEraser::kFilesKept, {"A7_1.rtf"}, {"A7_1.rtf/inside"}, 0},
        {"the rows cannot be deleted", [](const Album&) {}, "NoSuchStandard", DAO_FILE_NOT_FOUND, {},
         {"P0000007.JPG", "small/S_P0000007.jpg", "A7_2.jpg", "A7_3.png", "A7_1.rtf"}, 6},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Album a(album::kIssueYears.last(), QStringLiteral("bad%1").arg(++n));
        ASSERT_TRUE(a.ok());
        addPhoto(a, 7);
        c.damage(a);
        CPhotoSaveAsideStore store;
        writeFileBytes(a.folder() + "Album00.ZAZOREDOZI", "album");  // the album's own database file
        ASSERT_EQ(store.CreateBackup(CFilePath(a.folder())), 1);
        CPhotoDataBase photos;
        a.attach(photos);
        CPhotoEraser eraser(&photos, a.folder(), &store);
        EXPECT_EQ(eraser.ErasePhoto(7, c.standard.isEmpty() ? a.standard() : c.standard), c.result);
        EXPECT_EQ(eraser.KeptFiles(), c.kept);
        for (const QString& f : c.stillThere) EXPECT_TRUE(QFileInfo::exists(a.folder() + f)) << f.toStdString();
        EXPECT_EQ(photoRowsOf(a, 7), c.rowsLeft);
        store.ReleaseBackup();
    }
    CPhotoDataBase photos;
    CPhotoEraser noStore(&photos, TestEnv::root(), nullptr);
    EXPECT_EQ(noStore.ErasePhoto(7, QStringLiteral("x")), DAO_NULL_ARGUMENT);
}
