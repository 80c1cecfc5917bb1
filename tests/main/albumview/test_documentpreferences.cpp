// What the album document reads beside the album (the EXIF option, "EMCheck.csv",
// "SpecialStandardID.ini") and what it does with the photos whose pictures leave the album or
// come back, over the sample album.
#include "albumviewfixture.h"
#include "daodatabasepool.h"
#include "itemdefinitiontable.h"
#include "photodatabase.h"
#include "registrysettings.h"
#include "testenv.h"

#include <QFile>
#include <QStringEncoder>

using namespace albumviewtest;

namespace {

void writeText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class DocumentPreferences : public SampleAlbumView {};

TEST_F(DocumentPreferences, TheExifOptionIsReadExactlyAsWritten)
{
    const QString value = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Duvudivi\\Rovezeru\\Preference\\ExifData");
    struct Case {
        const char* stored;
        bool deleteExif, editDate;
    } const cases[] = {
        {"deleteexif", true, false},
        {"editexifdate", false, true},
        {"DeleteExif", false, false},
        {"deleteexif ", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteRegistryPathValue(value, QString::fromUtf8(c.stored)));
        CVidavuDoc doc;
        EXPECT_EQ(doc.IsExifDeleteSet(), c.deleteExif) << c.stored;
        EXPECT_EQ(doc.IsExifDateEditSet(), c.editDate) << c.stored;
    }
}

TEST_F(DocumentPreferences, CheckPairsAndBuildingStandardsComeFromTheProgramFolder)
{
    openAlbum(3);
    const QString program = TestEnv::programFolder();
    // Without the files: nothing.
    QFile::remove(program + QStringLiteral("/Template/EMCheck.csv"));
    QFile::remove(program + QStringLiteral("/SpecialStandardID.ini"));
    const QString folder = doc->GetAlbumFolder(), name = doc->GetAlbumItemPath() + QStringLiteral(".ZAZOREDOZI");
    ASSERT_EQ(doc->CloseAlbumDatabase(1, 0, 1), 1);
    ASSERT_EQ(doc->OpenAlbumDatabase(folder, name, 0), 1);
    EXPECT_TRUE(doc->GetCheckPairs().isEmpty());
    doc->OnNewDocument();
    EXPECT_TRUE(doc->GetBuildingTypeStandards().isEmpty());

    // Code page 932 files as the program ships them; the pairs are read anew at each opening.
    writeText(program + QStringLiteral("/Template/EMCheck.csv"),
              QStringEncoder("Shift_JIS").encode(QStringLiteral("ＣＤ－Ｒ,CD-R\r\nＤＶＤ－Ｒ,DVD-R,予備\r\n")));
    writeText(program + QStringLiteral("/SpecialStandardID.ini"),
              "[Process_BuildingType]\r\nDataCount=2\r\n[Process_BuildingTypeData]\r\nCount1=105\r\nCount2= 207\r\nCount3=9\r\n");
    ASSERT_EQ(doc->CloseAlbumDatabase(1, 0, 1), 1);
    ASSERT_EQ(doc->OpenAlbumDatabase(folder, name, 0), 1);
    const QList<CVidavuDoc::TextPair> expected = {{QStringLiteral("ＣＤ－Ｒ"), QStringLiteral("CD-R")},
                                                  {QStringLiteral("ＤＶＤ－Ｒ"), QStringLiteral("DVD-R")}};
    EXPECT_EQ(doc->GetCheckPairs(), expected);
    doc->OnNewDocument();
    EXPECT_EQ(doc->GetBuildingTypeStandards(), (QSet<qint32>{105, 207}));
}

// A picture that leaves the album (kind 3) takes its photo out of the sorting folders; placed
// again (kind 2) the photo comes back.
TEST_F(DocumentPreferences, PhotosOfPicturesThatLeaveTheAlbumAreMarkedAndComeBack)
{
    openAlbum(3);
    CItemDefinitionTable store;
    store.SetDataFolder(doc->GetAlbumFolder());
    doc->SetWorkPhotoStore(&store);
    QString xml;
    doc->GetPageStore()->GetXmlIdText(doc->GetPageStore()->GetItem(1), xml);
    const qint32 id = xml.toInt();
    const auto assort = [&] {
        CPhotoDataBase pdb;
        EXPECT_EQ(pdb.AttachDatabase(GetPooledFolderDatabase(doc->GetAlbumFolder(), QStringLiteral("Photo.mdb"))), DAO_OK);
        PhotoRow row;
        EXPECT_EQ(pdb.ReadPhotoById(id, &row, nullptr), 0);
        return row.FolderIDAssort;
    };
    const qint32 before = assort();
    doc->NotifyPhotosChanged(3, xml);
    EXPECT_EQ(assort(), CPhotoDataBase::HiddenFolderValue(before));
    EXPECT_NE(assort(), before);
    doc->NotifyPhotosChanged(2, xml);
    EXPECT_EQ(assort(), before);
    // While the photo detail screen is open nothing is changed.
    doc->SetPaneUpdatesEnabled(0);
    doc->NotifyPhotosChanged(3, xml);
    EXPECT_EQ(assort(), before);
    doc->SetWorkPhotoStore(nullptr);
}

}  // namespace
