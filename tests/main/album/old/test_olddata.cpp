// The older products' data of a book: its move aside, the standard its input data names, the
// old albums' index, and the takeover into a new album of the work over a real local book.
#include "resourcestrings.h"
#include "docfixture.h"
#include "oldfixture.h"

#include "commandids.h"
#include "olddata.h"
#include "olddataimport.h"
#include "qstringprint.h"
#include "stringtable.h"
#include "workphotostore.h"
#include "daodatabasepool.h"
#include "database.h"
#include "killpoint.h"

#include <QImage>
#include <csignal>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

using oldtest::writeFile;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry below a folder, relative to it, sorted.
QStringList tree(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(folder.size() + 1);
    out.sort();
    return out;
}

// An old data set of a kind in a folder, each entry holding something to recognise it by.
void makeOldData(const QString& folder, int kind)
{
    const QStringList names = OldData::EntryNames(kind);
    if (kind != 3) writeFile(QDir(folder).filePath(names[0]), "old info " + names[0].toUtf8());
    writeFile(QDir(folder).filePath(names[1] + QStringLiteral("/photo.jpg")), "old photo");
}

QByteArray inputData(const QByteArray& choice, const QByteArray& path)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RSaveElement ChoiceNo=\"" + choice + "\">\n"
           "<RSaveRoot RootName=\"INDEX_C\" InputXML_Path=\"" + path + "\"/>\n</RSaveElement>\n";
}

}  // namespace

TEST(OldDataMove, EachKindsFileAndFolderMoveOrNothingMoves)
{
    struct Case {
        const char* name;
        int kind;
        QStringList blockers;  // already in the destination
        int result;
        QStringList fromAfter, toAfter;
    };
    const QStringList velmora{"Velmora", "Velmora.pex", "Velmora/photo.jpg"};
    const QStringList quistal{"Quistal", "Quistal.pxm", "Quistal/photo.jpg"};
    const Case cases[] = {
        {"kind 1", 1, {}, 1, {}, velmora},
        {"kind 2", 2, {}, 1, {}, quistal},
        {"kind 3 has only the folder", 3, {}, 1, {}, {"Velmora", "Velmora/photo.jpg"}},
        {"unknown kind", 4, {}, 0, {"Velmora", "Velmora.pex", "Velmora/photo.jpg"}, {}},
        // The file moved first goes back when the folder cannot follow it.
        {"folder blocked", 1, {"Velmora/left.txt"}, 0, velmora, {"Velmora", "Velmora/left.txt"}},
        {"file blocked", 2, {"Quistal.pxm"}, 0, quistal, {"Quistal.pxm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = TestEnv::makeFolder(QString::fromLatin1(c.name).replace(' ', '_'));
        const QString from = base + "shared", to = base + "shared/OldPhotoData";
        makeOldData(from, c.kind == 4 ? 1 : c.kind);
        for (const QString& b : c.blockers) writeFile(to + '/' + b, "blocker");
        EXPECT_EQ(OldData::MoveOldPhotoData(c.kind, from, to), c.result);
        QStringList fromAfter = tree(from);
        fromAfter.removeIf([](const QString& e) { return e.startsWith(QLatin1String("OldPhotoData")); });
        EXPECT_EQ(fromAfter, c.fromAfter);
        EXPECT_EQ(tree(to), c.toAfter);
        if (c.result == 1 && c.kind != 3) EXPECT_EQ(readFile(to + '/' + OldData::EntryNames(c.kind)[0]), "old info " + OldData::EntryNames(c.kind)[0].toUtf8());
    }
}

TEST(OldDataStandard, TheInputDataNamesTheStandardThroughTheConversionTable)
{
    RegisterMainProgramStrings();
    const QString program = TestEnv::makeFolder("program_ini");
    writeFile(program + "ConvertStandardID.ini", "[A/B]\r\n3=1234\r\n-1=77\r\n[C]\r\n5=12abc\r\n");
    struct Case {
        const char* name;
        int kind;
        QByteArray file;  // kind 1 InputData.xml, kind 2 pht.xml
        bool marker;      // "phoxml_i.dat" beside a kind 1 file
        qint32 id;
        bool message;
    };
    const Case cases[] = {
        {"kind 1", 1, inputData("3", "XMLInputTemp\\A\\B\\input.xml"), true, 1234, false},
        {"kind 1 without phoxml_i.dat", 1, inputData("3", "XMLInputTemp\\A\\B\\input.xml"), false, -1, false},
        {"kind 2", 2, inputData("3", "A\\XMLInputTemp\\B\\x.xml"), false, 1234, false},
        {"empty choice reads -1", 2, inputData("", "XMLInputTemp\\A\\B\\x.xml"), false, 77, false},
        {"leading number of the value", 2, inputData("5", "C\\x.xml"), false, 12, false},
        {"key not in the table", 2, inputData("9", "XMLInputTemp\\A\\B\\x.xml"), false, -1, false},
        {"no RSaveRoot", 2, "<RSaveElement ChoiceNo=\"3\"/>", false, -1, false},
        {"other root", 2, "<Other ChoiceNo=\"3\"><RSaveRoot InputXML_Path=\"A\\B\\x\"/></Other>", false, -1, false},
        {"damaged file", 2, "<RSaveElement ChoiceNo=\"3\"><RSaveRoot", false, -1, true},
        {"kind 3", 3, inputData("3", "XMLInputTemp\\A\\B\\input.xml"), true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript::clearShown();
        const QString shared = TestEnv::makeFolder(QString::fromLatin1(c.name).replace(' ', '_'));
        const QString old = shared + "OldPhotoData/";
        const QString input = c.kind == 2 ? old + "Quistal/pht.xml" : old + "Velmora/InputData.xml";
        writeFile(input, c.file);
        if (c.marker) writeFile(old + "Velmora/phoxml_i.dat", "x");
        EXPECT_EQ(OldData::GetOldDataStandardId(c.kind, shared, program), c.id);
        if (c.message) {
            ASSERT_EQ(MessageBoxScript::shown().size(), 1);
            EXPECT_TRUE(MessageBoxScript::shown()[0].text.contains(input));
        } else {
            EXPECT_TRUE(MessageBoxScript::shown().isEmpty()) << MessageBoxScript::shownTexts().join('|').toStdString();
        }
    }
    // What the file names, read on its own.
    const QString direct = TestEnv::root() + "/direct.xml";
    writeFile(direct, inputData("3", "XMLInputTemp\\A\\B\\input.xml"));
    const OldData::InputDataChoice read = OldData::ReadInputDataChoice(direct);
    EXPECT_EQ(read.result, 1) << read.errorText.toStdString();
    EXPECT_EQ(read.choice, "3");
    EXPECT_EQ(read.section, "A/B");
    MessageBoxScript::clearShown();
    // A missing input file or table reads as no standard, without a message.
    EXPECT_EQ(OldData::GetOldDataStandardId(2, TestEnv::makeFolder("nothing"), program), -1);
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
}

TEST(OldAlbumIndexFile, LinesAfterTheFirstTwoAreFolderGroupAndName)
{
    const QByteArray sjisName = QByteArray::fromHex("8d488e96");  // 工事
    const OldData::OldAlbumIndex index = OldData::ParseOldAlbumIndex(
        "[PHOTIDX]\r\nCount=4\r\n"
        "A001=groupA," + sjisName + " one\r\n"
        "A002,groupB,two,extra\r\n"
        "\r\n"
        "A003=groupA=three\r\n"
        "../escape=groupA,bad\r\n"
        "A004,onlytwo\r\n"
        "A005,groupA,\r\n"
        "A006,g,\x82\r\n");
    EXPECT_TRUE(index.readable);
    ASSERT_EQ(index.entries.size(), 3);
    EXPECT_EQ(index.entries[0].folder, "A001");
    EXPECT_EQ(index.entries[0].group, "groupA");
    EXPECT_EQ(index.entries[0].name, QStringLiteral("工事 one"));
    EXPECT_EQ(index.entries[1].name, "two");
    EXPECT_EQ(index.entries[2].folder, "A003");
    EXPECT_EQ(index.entries[2].name, "three");
    EXPECT_EQ(index.damagedLines, 4);
    // Only the two first lines: nothing listed, nothing damaged.
    const OldData::OldAlbumIndex empty = OldData::ParseOldAlbumIndex("[PHOTIDX]\nCount=0\n");
    EXPECT_TRUE(empty.entries.isEmpty());
    EXPECT_EQ(empty.damagedLines, 0);
    EXPECT_FALSE(OldData::ReadOldAlbumIndex(TestEnv::root() + "/missing.ini").readable);
}

namespace {

// A book of its own whose shared folder holds old data; the document with the application's
// pool, a scripted application and the hosts of the file commands and the old-data takeover.
class OldDataTakeover : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        ZaVELocalBookRequest book;
        book.serverRoot = TestEnv::serverFolder();
        book.bookName = QStringLiteral("旧データ工事");
        const ZaVELocalBookResult made = ZaVEMakeLocalBook(book);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        ASSERT_EQ(ZaVESetMenuRegPath(made.launchPath), ZAVE_OK);
        ASSERT_EQ(ZaVEOpenSharedFolder(shared), ZAVE_OK);
        ZaVESetRegData(QStringLiteral("AppLaunchParam"), QStringLiteral("K263QE050900"));
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        SetAppContext(&ctx);
        CVidavuDoc::SetFolderWaitForTesting(1, 0);
        writeFile(TestEnv::programFolder() + "/ConvertStandardID.ini", "[A/B]\r\n3=1\r\n");

        DocumentFileHost files;
        files.sharedFolder = [this] { return shared; };
        files.converting = [] { return CVidavuDoc::IsConvertingOldData(); };
        files.oldDataStandardId = [this] { return OldData::GetOldDataStandardId(kind, shared, TestEnv::programFolder()); };
        files.openDocumentFile = [this](const QString& path) { return doc.OnOpenDocument(path); };
        CVidavuDoc::SetFileCommandHost(files);

        OldDataHost host;
        host.sharedFolder = [this] { return shared; };
        host.openDocumentFile = [this](const QString& path) { return doc.OnOpenDocument(path); };
        host.loadPhotoIds = [] { return true; };
        host.importOldData = [this](int k, const QString& old, const QString& target) {
            imports << QStringLiteral("%1 %2 %3").arg(k).arg(old, target);
            // What the importer is handed is the data that moved.
            importSaw = tree(old);
            return importResult;
        };
        host.postCommand = [this](int id) { posted << id; };
        CVidavuDoc::SetOldDataHost(host);
    }
    void TearDown() override
    {
        if (!doc.GetAlbumFolder().isEmpty()) {
            doc.SetModifiedFlag(false);
            doc.SaveModified();
        }
        CVidavuDoc::SetOldDataHost({});
        CVidavuDoc::SetFileCommandHost({});
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        pool.CloseAll();
        CVidavuDoc::SetFolderWaitForTesting(50, 500);
        ZaVECloseSharedFolder();
        ZaVEEnd();
    }
    QString old() const { return shared + QStringLiteral("/OldPhotoData"); }

    QString shared;
    int kind = 2;
    int importResult = 1;
    QStringList imports, importSaw;
    QList<int> posted;
    CDaoDatabasePool pool;
    docfixture::ScriptedApp ctx;
    CVidavuDoc doc;
};

}  // namespace

TEST_F(OldDataTakeover, TheAlbumTakesThePlaceOfTheOldDataWhichGoesOnceImportedAndRegistered)
{
    makeOldData(shared, 2);
    writeFile(shared + "/Quistal/pht.xml", inputData("3", "XMLInputTemp\\A\\B\\input.xml"));
    EXPECT_EQ(doc.ConvertOldPhotoData(2), 1);
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty()) << MessageBoxScript::shownTexts().join('|').toStdString();
    EXPECT_EQ(imports, QStringList{QStringLiteral("2 %1 %2").arg(old(), shared)});
    EXPECT_EQ(importSaw, (QStringList{"Quistal", "Quistal.pxm", "Quistal/photo.jpg", "Quistal/pht.xml"}));
    // The album is open with the standard the old input data named.
    EXPECT_EQ(doc.GetPathName(), shared + "/Velmora.pex");
    EXPECT_EQ(doc.GetStandardId(), 1);
    EXPECT_FALSE(doc.GetStandardDbFolder().isEmpty());
    EXPECT_TRUE(QFileInfo(shared + "/Velmora/K263QE050900.ZAZOREDOZI").isFile());
    EXPECT_FALSE(QFileInfo::exists(old()));
    EXPECT_FALSE(QFileInfo::exists(shared + "/Quistal.pxm"));
    EXPECT_EQ(posted, QList<int>{ID_VIEW_SORT_ONE_TIER});
    EXPECT_EQ(doc.GetAlbumViewKind(), 3);
    EXPECT_FALSE(CVidavuDoc::IsConvertingOldData());
}

TEST_F(OldDataTakeover, AFailedImportOrAMissingImporterKeepsTheOldData)
{
    kind = 1;
    makeOldData(shared, 1);
    importResult = 0;
    EXPECT_EQ(doc.ConvertOldPhotoData(1), 1);
    EXPECT_EQ(imports.size(), 1);
    EXPECT_EQ(tree(old()), (QStringList{"Velmora", "Velmora.pex", "Velmora/photo.jpg"}));
    EXPECT_EQ(posted, QList<int>{ID_VIEW_ALBUM_MODE});
    EXPECT_EQ(doc.GetAlbumViewKind(), 1);
}

TEST_F(OldDataTakeover, WithoutAnImporterTheProgramSaysSoAndKeepsTheOldData)
{
    OldDataHost host;
    host.sharedFolder = [this] { return shared; };
    host.openDocumentFile = [this](const QString& path) { return doc.OnOpenDocument(path); };
    host.loadPhotoIds = [] { return true; };
    CVidavuDoc::SetOldDataHost(host);
    makeOldData(shared, 2);
    EXPECT_EQ(doc.ConvertOldPhotoData(2), 1);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_TRUE(MessageBoxScript::shown()[0].text.contains(QStringLiteral("OldPhotoData")));
    EXPECT_EQ(tree(old()), (QStringList{"Quistal", "Quistal.pxm", "Quistal/photo.jpg"}));
}

// The program's own importers refuse these sources and say so: the conversion then leaves the
// old data in "OldPhotoData" as it was, and the album open.
TEST_F(OldDataTakeover, TheProgramsImportersLeaveTheOldDataWhole)
{
    for (const int k : {1, 2}) {
        SCOPED_TRACE(k);
        kind = k;
        OldDataHost host;
        host.sharedFolder = [this] { return shared; };
        host.openDocumentFile = [this](const QString& path) { return doc.OnOpenDocument(path); };
        host.loadPhotoIds = [] { return true; };
        host.importOldData = [this](int k2, const QString& from, const QString& to) {
            CWorkPhotoStore store;
            store.SetStandardFolder(doc.GetStandardFolder());
            store.SetStandardKey(doc.GetStandardDbName());
            store.SetDataFolder(doc.GetAlbumFolder());
            store.LoadDefinitions();
            return RunOldDataImport(&doc, &store, nullptr, k2, from, to);
        };
        host.postCommand = [this](int id) { posted << id; };
        CVidavuDoc::SetOldDataHost(host);
        makeOldData(shared, k);
        const QString data = OldData::EntryNames(k)[1];
        writeFile(shared + QLatin1Char('/') + data + (k == 1 ? "/InputData.xml" : "/pht.xml"), inputData("3", "XMLInputTemp\\A\\B\\x.xml"));
        if (k == 1) writeFile(shared + "/Velmora/phoxml_i.dat", "i");
        const QMap<QString, QString> before = docfixture::snapshot(shared);
        MessageBoxScript::clearShown();
        posted.clear();

        EXPECT_EQ(doc.ConvertOldPhotoData(k), 1);
        // Saved work data without its album, an XML data set without its photo database: each is
        // refused, and the conversion is not told it succeeded.
        const QString refusal = k == 1 ? QStringLiteral("データリンク元のアルバムDBが存在していません！")
                                       : QStringLiteral("ペルシモXMLのデータではありません。\n処理を中断します");
        EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList({refusal, QStringLiteral("データリンクは途中で中断されました。")}));
        EXPECT_EQ(docfixture::snapshot(old()), before) << "every old file moved aside unchanged";
        EXPECT_EQ(doc.GetPathName(), shared + "/Velmora.pex") << "the converted album stays open";
        EXPECT_EQ(posted, QList<int>{k == 1 ? ID_VIEW_ALBUM_MODE : ID_VIEW_SORT_ONE_TIER});

        // Ready for the other kind: the album closed and taken away, the old data too.
        doc.SetModifiedFlag(false);
        doc.SaveModified();
        doc.OnCloseDocument();
        for (const QString& f : {old(), shared + "/Velmora"}) QDir(f).removeRecursively();
        QFile::remove(shared + "/Velmora.pex");
    }
}

// A move that did not happen leaves the old data where the album would be made: nothing is made
// there and nothing of the old data goes.
TEST_F(OldDataTakeover, OldDataThatCouldNotBeMovedAsideIsNeitherReplacedNorDeleted)
{
    kind = 1;
    makeOldData(shared, 1);
    writeFile(old() + "/Velmora/left from before.txt", "left");
    const QMap<QString, QString> before = docfixture::snapshot(shared);
    EXPECT_EQ(doc.ConvertOldPhotoData(1), 0);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].icon(), unsigned(MB_ICONERROR));
    EXPECT_EQ(docfixture::snapshot(shared), before);
    EXPECT_TRUE(imports.isEmpty());
    EXPECT_TRUE(doc.GetAlbumFolder().isEmpty());
    EXPECT_FALSE(CVidavuDoc::IsConvertingOldData());
}

TEST_F(OldDataTakeover, AnAlbumThatCannotBeMadeIsRemovedAndTheOldDataComesBack)
{
    makeOldData(shared, 2);
    // The launcher's name for the album's files is refused: the album cannot be made.
    ZaVESetRegData(QStringLiteral("AppLaunchParam"), QStringLiteral("../outside00"));
    const QMap<QString, QString> before = docfixture::snapshot(shared);
    EXPECT_EQ(doc.ConvertOldPhotoData(2), 1);
    EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{StringTable::text(IDS_ALBUM_CREATE_FAILED)});
    QMap<QString, QString> after = docfixture::snapshot(shared);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(QFileInfo::exists(shared + "/Velmora"));
    EXPECT_FALSE(QFileInfo::exists(shared + "/Velmora.pex"));
    EXPECT_TRUE(imports.isEmpty());
}

namespace {

// The old data of the XML product: one photo with its file and title, of the standard the
// program folder's table names for its input data.
void makeXmlOldData(const QString& shared)
{
    writeFile(shared + "/Quistal.pxm", "old info");
    writeFile(shared + "/Quistal/VivedIvu.mdb", QByteArray("SQLite format 3\0", 16));
    writeFile(shared + "/Quistal/pht.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RSaveElement ChoiceNo=\"3\">"
              "<RSaveRoot RootName=\"INDEX_C\" InputXML_Path=\"XMLInputTemp\\A\\B\\x.xml\"><RHead/></RSaveRoot>"
              "<RSaveRoot RootName=\"PHOTO\"><RFile FileID=\"1\" FilePath=\"PIC\\a.jpg\"><RItem CatID=\"4\">旧写真</RItem></RFile>"
              "</RSaveRoot></RSaveElement>\n");
    QDir().mkpath(shared + "/Quistal/PIC");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(shared + "/Quistal/PIC/a.jpg", "JPG"));
}

class OldDataTakeoverLinked : public OldDataTakeover {
protected:
    void SetUp() override
    {
        OldDataTakeover::SetUp();
        OldDataHost host;
        host.sharedFolder = [this] { return shared; };
        host.openDocumentFile = [this](const QString& path) { return doc.OnOpenDocument(path); };
        host.loadPhotoIds = [] { return true; };
        host.importOldData = [this](int k, const QString& from, const QString& to) {
            CWorkPhotoStore store;
            store.SetStandardFolder(doc.GetStandardFolder());
            store.SetStandardKey(doc.GetStandardDbName());
            store.SetDataFolder(doc.GetAlbumFolder());
            store.LoadDefinitions();
            return RunOldDataImport(&doc, &store, nullptr, k, from, to);
        };
        host.postCommand = [this](int id) { posted << id; };
        CVidavuDoc::SetOldDataHost(host);
    }
    // Photos of the open album that came from the old data.
    int oldPhotos()
    {
        CDaoDatabase* photos = GetPooledFolderDatabase(doc.GetAlbumFolder(), QStringLiteral("Photo.mdb"));
        return photos ? photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_4 = ?"), {QStringLiteral("旧写真")}).toInt() : -1;
    }
    // What the program does at its next start (CVidavuApp::openFirstAlbum).
    void startAgain()
    {
        const int pending = OldData::PendingOldDataKind(shared);
        if (pending == -1) {
            QDir(old()).removeRecursively();
            ASSERT_TRUE(doc.OnOpenDocument(shared + "/Velmora.pex"));
        } else if (pending > 0) {
            EXPECT_EQ(doc.ResumeOldPhotoData(pending), 1);
        } else if (QFileInfo::exists(shared + "/Quistal.pxm")) {
            EXPECT_EQ(doc.ConvertOldPhotoData(2), 1);
        } else {
            ASSERT_TRUE(doc.OnOpenDocument(shared + "/Velmora.pex"));
        }
    }
};

}  // namespace

TEST_F(OldDataTakeoverLinked, TheOldPhotosEndInTheNewAlbumAndOnlyThenTheOldDataGoes)
{
    makeXmlOldData(shared);
    EXPECT_EQ(doc.ConvertOldPhotoData(2), 1);
    EXPECT_EQ(MessageBoxScript::shownTexts().last(), QStringLiteral("コンバートが完了しました"));
    EXPECT_EQ(oldPhotos(), 1);
    EXPECT_FALSE(QFileInfo::exists(old()));
    EXPECT_FALSE(QFileInfo::exists(shared + "/Quistal.pxm"));
    EXPECT_EQ(OldData::PendingOldDataKind(shared), 0);
}

// The registration answers 0 also when its save failed: the old data must then stay.
TEST_F(OldDataTakeoverLinked, AnImportThatCouldNotBeSavedKeepsTheOldData)
{
    makeXmlOldData(shared);
    // The album's settings copy cannot be written: every save of the album fails.
    db::testing::setKillPoint(QStringLiteral("olddata-imported"),
                              [this] { QDir().mkpath(QDir(doc.GetAlbumFolder()).filePath(QFileInfo(doc.GetAlbumFolder()).fileName() + ".pex")); });
    EXPECT_EQ(doc.ConvertOldPhotoData(2), 1);
    db::testing::setKillPoint({});
    EXPECT_TRUE(QFileInfo(old() + "/Quistal/pht.xml").isFile()) << "the old data went though its import was not saved";
    EXPECT_EQ(OldData::PendingOldDataKind(shared), 2);
}

// Killed at any step, the program's next start ends with the old photos in the album once and
// the old data gone; before that the old data is always somewhere whole. One kill point a test:
// the kill is a fork, which only the first time in a process is safe from the threads a run
// leaves behind.
class OldDataTakeoverKilled : public OldDataTakeoverLinked, public ::testing::WithParamInterface<const char*> {};

TEST_P(OldDataTakeoverKilled, AtTheNextStartTheTakeoverEnds)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString point = QString::fromLatin1(GetParam());
    makeXmlOldData(shared);
    const QByteArray input = readFile(shared + "/Quistal/pht.xml");
    EXPECT_EXIT(
        {
            db::testing::setKillPoint(point);
            doc.ConvertOldPhotoData(2);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const bool inShared = readFile(shared + "/Quistal/pht.xml") == input;
    const bool aside = readFile(old() + "/Quistal/pht.xml") == input;
    const bool saved = OldData::PendingOldDataKind(shared) == -1 || point == QLatin1String("olddata-saved");
    EXPECT_TRUE(inShared || aside || saved) << "the old data is nowhere";

    startAgain();
    EXPECT_EQ(oldPhotos(), 1);
    EXPECT_FALSE(QFileInfo::exists(old()));
    EXPECT_FALSE(QFileInfo::exists(shared + "/Quistal.pxm"));
}

INSTANTIATE_TEST_SUITE_P(Points, OldDataTakeoverKilled,
                         ::testing::Values("olddata-moved", "olddata-album-open", "olddata-imported", "album-save-album-committed",
                                           "olddata-saved", "olddata-marked"));
