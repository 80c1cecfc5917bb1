// The README's sample work as makebook makes it: a whole work a new user can judge the system
// by - its standard, its photos' and work's information, and album texts copied from them.
#include "albumpagestore.h"
#include "albumsettingsfile.h"
#include "database.h"
#include "textitemeditdlg.h"
#include "recordset.h"
#include "standardchoice.h"
#include "testenv.h"
#include "vidavudoc.h"

#include <gtest/gtest.h>

#include "docfixture.h"

namespace {
struct SamplePhotoRow {
    QString values[10];  // ID_19, ID_18, ID_1, ID_2, ID_3, ID_4, ID_5, ID_1085, ID_1412, NecessaryItemInput
    bool dated = false;
};

QMap<QString, SamplePhotoRow> readSamplePhotos(const QString& folder)
{
    QMap<QString, SamplePhotoRow> out;
    db::Database d;
    d.open(QDir(folder).filePath(QStringLiteral("Photo.mdb")), db::Database::ReadOnly);
    auto rs = d.openRecordset(QStringLiteral("SELECT MasterFileName, ID_19, ID_18, ID_1, ID_2, ID_3, ID_4, ID_5, ID_1085, ID_1412, "
                                             "NecessaryItemInput, ID_6 FROM TBL_PHOTO_MAIN"),
                              db::RecordsetType::Snapshot);
    for (; !rs->isEOF(); rs->moveNext()) {
        SamplePhotoRow r;
        for (int i = 0; i < 10; ++i) r.values[i] = rs->value(i + 1).toString().trimmed();
        r.dated = !rs->value(11).isNull();
        out.insert(QFileInfo(rs->value(0).toString()).fileName(), r);
    }
    return out;
}
}  // namespace

TEST_F(SampleAlbum, TheSampleIsAWholeWorkUnderTheShippedStandard)
{
    // The shipped edition is the work's standard and the album counts as made: the program
    // asks for neither.
    AlbumSettings settings;
    ASSERT_EQ(CAlbumSettingsFile::ReadFile(info, &settings), CAlbumSettingsFile::Ok);
    EXPECT_EQ(settings.standardId, ShippedStandardId());
    EXPECT_GT(settings.standardId, 0);
    EXPECT_EQ(settings.albumCreated, 1);

    // Every photo as a site engineer fills it (six photos: two in each work type).
    const QString place1 = QStringLiteral("No.1+00～No.3+00"), place2 = QStringLiteral("No.3+00～No.5+00"),
                  place3 = QStringLiteral("No.5+00～No.6+00 左側");
    const struct {
        const char* file;
        QStringList values;
    } cases[] = {
        {"IMG_0001.JPG", {"工事", "施工状況写真", "道路土工", "掘削工", "掘削", "掘削 施工状況 1", place1, "1", "1", "1"}},
        {"IMG_0002.JPG", {"工事", "施工状況写真", "道路土工", "掘削工", "掘削", "掘削 施工状況 2", place1, "0", "0", "1"}},
        {"IMG_0003.JPG", {"工事", "施工状況写真", "舗装工", "アスファルト舗装工", "表層", "表層 施工状況 1", place2, "1", "1", "1"}},
        {"IMG_0004.JPG", {"工事", "施工状況写真", "舗装工", "アスファルト舗装工", "表層", "表層 施工状況 2", place2, "0", "0", "1"}},
        {"IMG_0005.JPG",
         {"工事", "施工状況写真", "排水構造物工", "側溝工", "プレキャストU型側溝", "プレキャストU型側溝 施工状況 1", place3, "1", "1", "1"}},
        {"IMG_0006.JPG",
         {"工事", "施工状況写真", "排水構造物工", "側溝工", "プレキャストU型側溝", "プレキャストU型側溝 施工状況 2", place3, "0", "0", "1"}},
    };
    const QMap<QString, SamplePhotoRow> photos = readSamplePhotos(folder);
    ASSERT_EQ(photos.size(), 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(photos.contains(QString::fromLatin1(c.file)));
        const SamplePhotoRow& row = photos[QString::fromLatin1(c.file)];
        EXPECT_EQ(QStringList(std::begin(row.values), std::end(row.values)), c.values);
        EXPECT_TRUE(row.dated) << "the shooting date from the EXIF data";
    }

    // The work information the sheet shows.
    {
        db::Database d;
        d.open(QDir(folder).filePath(QStringLiteral("Construction.mdb")), db::Database::ReadOnly);
        auto rs = d.openRecordset(QStringLiteral("SELECT ID_1009, ID_1010, ID_1011, ID_1012, ID_1040 FROM TBL_CONSTRUCT_MAIN"),
                                  db::RecordsetType::Snapshot);
        ASSERT_FALSE(rs->isEOF());
        EXPECT_EQ(rs->value(0).toString(), QStringLiteral("令和6年度 サンプル市道改良工事"));
        EXPECT_EQ(rs->value(1).toDateTime().date(), QDate(2024, 4, 1));
        EXPECT_EQ(rs->value(2).toDateTime().date(), QDate(2024, 12, 20));
        EXPECT_EQ(rs->value(3).toString(), QStringLiteral("国土交通省"));
        EXPECT_EQ(rs->value(4).toString(), QStringLiteral("サンプル建設株式会社"));
    }

    // Opened, it has its standard and every frame's text shows its photo's information.
    CVidavuDoc* doc = openDoc();
    EXPECT_TRUE(HasChosenStandard(*doc));
    EXPECT_TRUE(doc->IsAlbumCreated());
    CAlbumPageStore* pages = doc->GetPageStore();
    ASSERT_EQ(pages->GetItemCount(), 6);
    QMap<QString, QString> titleOf;  // PhotoID -> title
    {
        db::Database d;
        d.open(QDir(folder).filePath(QStringLiteral("Photo.mdb")), db::Database::ReadOnly);
        auto rs = d.openRecordset(QStringLiteral("SELECT PhotoID, ID_4, ID_1 FROM TBL_PHOTO_MAIN"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) titleOf.insert(rs->value(0).toString(), rs->value(1).toString() + u'|' + rs->value(2).toString());
    }
    for (int i = 0; i < pages->GetItemCount(); ++i) {
        SCOPED_TRACE(i);
        const qint32 frame = pages->GetItem(i);
        QString photo;
        ASSERT_TRUE(pages->GetXmlIdText(frame, photo));
        const QStringList expected = titleOf.value(photo.trimmed()).split(u'|');
        ASSERT_EQ(expected.size(), 2);
        CTextItemEditDlg text;
        text.SetFilePath(pages->GetTextFilePath(frame, 1).text());
        ASSERT_EQ(text.LoadText(), 1);
        const QString shown = text.GetTextLines().join(u'\n');
        EXPECT_TRUE(shown.contains(expected[0])) << shown.toStdString();
        EXPECT_TRUE(shown.contains(expected[1])) << shown.toStdString();
    }
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

// The launcher's value that opens the album is written before the file that says the album is
// whole; a whole album found without it (left by a stopped run of an older tool) gets it again.
TEST_F(SampleAlbum, TheLaunchValueIsThereWheneverTheAlbumIsWhole)
{
    auto launchValue = [&] {
        QString value;
        EXPECT_EQ(ZaVESetMenuRegPath(launchPath), ZAVE_OK);
        ZaVEGetRegData(QStringLiteral("AppLaunchParam"), value);
        return value;
    };
    const QString made = launchValue();
    ASSERT_FALSE(made.isEmpty());
    ASSERT_EQ(ZaVESetRegData(QStringLiteral("AppLaunchParam"), QString()), ZAVE_OK);
    ASSERT_TRUE(launchValue().isEmpty());
    QString log;
    QTextStream logStream(&log);
    const SampleAlbumResult again = MakeSampleAlbum(launchPath, 6, logStream);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_TRUE(again.existed);
    EXPECT_EQ(launchValue(), made);
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(made + QStringLiteral(".ZAZOREDOZI"))).isFile());
}
