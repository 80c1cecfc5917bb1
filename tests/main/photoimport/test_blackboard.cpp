// The blackboard information: the reader libraries over real JPEGs with the standard's XMP, the
// record from camera memos and folders, the record's fields as photo items, and the
// confirmation dialog.
#include "blackboardfixture.h"
#include "blackboardlibraries.h"
#include "cameramemolibrary.h"
#include "cp932.h"
#include "electboardreader.h"
#include "exiflosswarningdlg.h"
#include "folderimporter.h"
#include "killpoint.h"
#include "gridcontrol.h"
#include "hashcheckresultdlg.h"
#include "authenticitychecker.h"
#include "messagebox.h"
#include "photofiling.h"
#include "photofileimport.h"
#include "photoinfoimportconfirmdlg.h"
#include "programfolder.h"
#include "spreadsheetex.h"
#include "vidavudoc.h"

#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <dlfcn.h>
#include <cstdio>

using namespace boardtest;
using namespace importtest;

namespace {
// Resolves a name against this test's program folder, where the libraries are looked for. The
// tests remove, copy and overwrite files through this path. The name is taken as Latin-1, which is
// enough for the plain ASCII library names used here.
QString folderFile(const char* name) { return QDir(ProgramFolder()).filePath(QString::fromLatin1(name)); }

// The reader libraries in this test's program folder (seeded from the built program folder).
void seedReader() { TestEnv::seedProgramFolder(); }
}  // namespace

// One reader goes through all the cases: write a JPEG with the packet, read it, compare the return
// value and flags, look at the texts of the two cases that need it, then clear the record. Sharing
// the reader means that data left over from one photo would show up in the next.
TEST(BlackboardReader, ReadsTheStandardsXmpFromRealJpegs)
{
    // The libraries have to lie in the program folder before the reader is constructed, because
    // IsBound is asked straight after construction.
    seedReader();
    ASSERT_TRUE(HasBlackboardReaderDlls());
    const QString dir = TestEnv::makeFolder(QStringLiteral("camera"));
    // At two bytes a character in code page 932 this is 400 bytes, more than the title field
    // takes. The check further down expects 127 characters, that is 254 bytes, to survive.
    std::string manyKanji;
    for (int i = 0; i < 200; ++i) manyKanji += "長";

    struct Case {
        const char* name;
        std::string xmp;
        // 1 means that a record was found, 0 that the photo carries none, and -1 that reading
        // failed.
        int result;
        // Compared as a whole, so an unexpected field fails the case just as a missing one does.
        // The reserve texts and measurements are not single bits but counts shifted into place: 2u
        // << kBoardReserveShift stands for two reserve texts.
        uint32_t flags;
    };
    // The last cases separate "no record" from "error": a packet that breaks off inside an open
    // title gives -1, while a well-formed packet that only uses another schema gives 0. The mixed
    // spelling of the suffixes checks that ".JPEG" is accepted like ".jpg".
    const Case cases[] = {
        {"complete.jpg", packet(completeBody()), 1,
         kBoardMajorCategory | kBoardPhotoSection | kBoardWorkType | kBoardKind | kBoardSubKind | kBoardTitle | (2u << kBoardReserveShift) |
             kBoardLocation | kBoardRepresentative | kBoardFrequency | (2u << kBoardMeasureShift) | kBoardContractorNote},
        // Empty elements count as absent; an unknown boolean is no value.
        {"partial.JPEG",
         packet("<photo:LargeClassification>工事</photo:LargeClassification><photo:ConstructionType>道路土工</photo:ConstructionType>"
                "<photo:Title></photo:Title><photo:IsRepresentative>maybe</photo:IsRepresentative>"),
         1, kBoardMajorCategory | kBoardWorkType},
        {"long.jpg", packet("<photo:Title>" + manyKanji + "</photo:Title><photo:ContractorRemarks>確認😀済</photo:ContractorRemarks>"), 1,
         kBoardTitle | kBoardContractorNote},
        {"damaged.jpg", std::string(kHead) + "<photo:Title>開いたまま", -1, 0},
        {"otherschema.jpg",
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>image/jpeg</dc:format>"
         "</rdf:Description></rdf:RDF></x:xmpmeta>",
         0, 0},
        {"absent.jpg", "", 0, 0},
    };
    CElectBoardReader reader;
    ASSERT_TRUE(reader.IsBound());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = boardJpeg(dir + QString::fromLatin1(c.name), c.xmp);
        EXPECT_EQ(reader.Read(path), c.result);
        const ElectBoardInfo& r = reader.Info();
        EXPECT_EQ(r.flags, c.flags);
        if (QByteArray(c.name) == "complete.jpg") {
            EXPECT_EQ(BoardText(r.majorCategory), QStringLiteral("工事"));
            EXPECT_EQ(BoardText(r.photoSection), QStringLiteral("施工状況写真"));
            EXPECT_EQ(BoardText(r.workType), QStringLiteral("道路土工"));
            EXPECT_EQ(BoardText(r.kind), QStringLiteral("路体盛土工"));
            EXPECT_EQ(BoardText(r.subKind), QStringLiteral("敷均し"));
            EXPECT_EQ(BoardText(r.title), QStringLiteral("盛土敷均し状況"));
            // An ASSERT, because the next two lines index the array and would crash on a null
            // pointer.
            ASSERT_NE(r.reserveTexts, nullptr);
            EXPECT_EQ(BoardText(r.reserveTexts[0]), QStringLiteral("第1層"));
            EXPECT_EQ(BoardText(r.reserveTexts[1]), QStringLiteral("No.12"));
            EXPECT_EQ(BoardText(r.location), QStringLiteral("No.12+5.0"));
            EXPECT_EQ(r.representative, 1);
            // kBoardFrequency is among the expected flags, so this 0 is a stated "false" and not a
            // missing value. The flag is what tells the two apart.
            EXPECT_EQ(r.frequency, 0);
            ASSERT_NE(r.measurements, nullptr);
            // 0x1F is five set bits, one for each part of a measurement: item, symbol, design
            // value, measured value and unit.
            EXPECT_EQ(r.measurements[1].flags, 0x1F);
            EXPECT_EQ(BoardText(r.measurements[1].item), QStringLiteral("厚さ"));
            EXPECT_EQ(BoardText(r.measurements[1].measuredValue), QStringLiteral("305"));
            EXPECT_EQ(BoardText(r.contractorNote), QStringLiteral("転圧完了後"));
        }
        if (QByteArray(c.name) == "long.jpg") {
            // Cut to the field without splitting a character; what code page 932 lacks is "?".
            EXPECT_EQ(BoardText(r.title), QString(127, QChar(0x9577)));
            // The emoji takes two UTF-16 units in a QString, yet it must become one question mark
            // and not two.
            EXPECT_EQ(BoardText(r.contractorNote), QStringLiteral("確認?済"));
        }
        // Neither a failed read nor a photo without a record may leave an array pointer behind.
        if (c.result != 1) EXPECT_EQ(r.reserveTexts, nullptr);
        // Clearing has to reset the flags and the array pointers together, since the counts in the
        // flags say how far the arrays may be read.
        reader.Clear();
        EXPECT_EQ(reader.Info().flags, 0u);
        EXPECT_EQ(reader.Info().measurements, nullptr);
    }
    // Only ".jpg"/".jpeg" reach the library.
    const QString jpe = dir + QStringLiteral("complete.jpe");
    // These are the same bytes as complete.jpg, which gave 1, so the 0 below can only come from
    // the suffix.
    QFile::copy(dir + QStringLiteral("complete.jpg"), jpe);
    EXPECT_EQ(reader.Read(jpe), 0);
    // A missing file with an accepted suffix is an error, unlike a name the reader passes over,
    // which gives 0.
    EXPECT_EQ(reader.Read(dir + QStringLiteral("missing.jpg")), -1);
}

// Breaks the program folder in two stages, first by taking away a companion library and then by
// putting a text file in place of the reader itself. Both times the reader must stay unbound and
// report -1 for a JPEG, so that a caller can tell an unusable library from a photo without a
// record.
TEST(BlackboardReader, AMissingOrBrokenLibraryReadsAsAnError)
{
    // A library loaded once stays in the process (its name then resolves without the file), so
    // this needs a process of its own, as CTest runs every test.
    if (dlopen("XMPCore.dll", RTLD_NOW | RTLD_NOLOAD)) GTEST_SKIP() << "the reader was loaded earlier in this process";
    seedReader();
    // The JPEG holds a complete record, so the -1 results below cannot be blamed on its content.
    const QString jpeg = boardJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("a.jpg"), packet(completeBody()));
    // The reader needs its two companions: without one it cannot be loaded.
    ASSERT_TRUE(QFile::remove(folderFile("XMPCore.dll")));
    // The check asks for the whole set, so one absent companion is enough to turn it to false.
    EXPECT_FALSE(HasBlackboardReaderDlls());
    {
        CElectBoardReader reader;
        EXPECT_FALSE(reader.IsBound());
        EXPECT_EQ(reader.Read(jpeg), -1);
        // Still 0 with no library bound and no such file: the suffix is judged before either of
        // them matters.
        EXPECT_EQ(reader.Read(QStringLiteral("/nowhere/a.png")), 0);
    }
    // A file of that name that is no library.
    QFile::remove(folderFile("XMP_ElectBoardReader.dll"));
    QFile f(folderFile("XMP_ElectBoardReader.dll"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    CElectBoardReader reader;
    // A file now exists under the library's name, but its presence alone must not count as bound.
    EXPECT_FALSE(reader.IsBound());
    EXPECT_EQ(reader.Read(jpeg), -1);
}

// Fills a record from the parallel lists of memo names and values, then lets a category folder
// replace the classification. FillFromCameraMemo returns 1 when at least one field was taken and 0
// when none was.
TEST(BlackboardRecord, CameraMemoAndFolderOverride)
{
    CElectBoardReader reader;  // no library needed
    const QString major17 = QStringLiteral("ABCDEFGHIJKLMNOPQ");
    // Five pairs with different fates: the first value is too long, 区分 and 写真区分 both go to the
    // photo section, 工種 is taken as it is, and 撮影者 has no field in the record. The result is still
    // 1, because a rejected pair does not spoil the others.
    EXPECT_EQ(reader.FillFromCameraMemo({QStringLiteral("大分類"), QStringLiteral("区分"), QStringLiteral("工種"), QStringLiteral("写真区分"),
                                         QStringLiteral("撮影者")},
                                        {major17, QStringLiteral("着手前"), QStringLiteral("道路土工"), QStringLiteral("完成"), QStringLiteral("山田")}),
              1);
    const ElectBoardInfo& r = reader.Info();
    EXPECT_EQ(r.flags, uint32_t(kBoardPhotoSection | kBoardWorkType));  // 17 bytes is too long for 大分類
    EXPECT_EQ(BoardText(r.photoSection), QStringLiteral("完成"));        // the later pair wins
    // The only value is null, so nothing is taken. The flags must then be 0: each fill starts from
    // an empty record, and 完成 and 道路土工 from the call before may not linger.
    EXPECT_EQ(reader.FillFromCameraMemo({QStringLiteral("工種")}, {QString()}), 0);
    EXPECT_EQ(reader.Info().flags, 0u);

    // 写真-大分類 is accepted as a name for the major category. 細別 is given so that the override has a
    // level to wipe out.
    reader.FillFromCameraMemo({QStringLiteral("写真-大分類"), QStringLiteral("細別")}, {QStringLiteral("工事"), QStringLiteral("敷均し")});
    CategoryFolderValues folder;
    // Levels run from the major category downwards; the last three are null. The override replaces
    // the classification as a whole, so a null level clears its field: 細別 from the memo disappears
    // instead of being kept beside the folder's two levels.
    folder.levelValues = {QStringLiteral("工事"), QStringLiteral("施工状況写真"), QString(), QString(), QString()};
    reader.OverrideClassification(folder);
    EXPECT_EQ(reader.Info().flags, uint32_t(kBoardMajorCategory | kBoardPhotoSection));
    EXPECT_EQ(BoardText(reader.Info().subKind), QString());
}

namespace {
// A record built in memory (the arrays owned by the test).
struct Record {
    // The pointers in here refer to the two arrays below, in this same object. A copied Record
    // would still point into the original's arrays, so the tests pass the address of info and keep
    // the Record alive during the call.
    ElectBoardInfo info{};
    // Room for eight texts, filled in order by reserve, which a test must not call more often than
    // that.
    ElectBoardReserveText reserves[8] = {};
    int reserveCount = 0;
    std::vector<ElectBoardMeasurement> measures;
    // Sets the flag whatever the value is, so a test can build a field that is present but blank.
    // The size has to be passed because the array has decayed to a pointer here.
    void text(uint32_t bit, char* field, size_t size, const QString& value)
    {
        SetBoardText(field, size, value);
        info.flags |= bit;
    }
    void reserve(const QString& value)
    {
        SetBoardText(reserves[reserveCount++], sizeof(ElectBoardReserveText), value);
        info.reserveTexts = reserves;
        // The count is cleared before it is written. Merely or-ing it in would mix old and new: a
        // count of 1 followed by 2 would read as 3.
        info.flags = (info.flags & ~(0xFFu << kBoardReserveShift)) | (uint32_t(reserveCount) << kBoardReserveShift);
    }
    // A null string, written {} in the tests, leaves the part out; an empty string that is not
    // null would still set the part's flag.
    void measure(const QString& item, const QString& symbol, const QString& design, const QString& actual, const QString& unit)
    {
        ElectBoardMeasurement m{};
        // Ties each argument to its flag and its destination, so that one loop treats all five
        // parts alike. The pointers refer to the caller's strings and to the local m, both of
        // which outlive the loop.
        const std::pair<const QString*, std::pair<uint8_t, char*>> parts[] = {
            {&item, {kMeasureItem, m.item}}, {&symbol, {kMeasureSymbol, m.symbol}}, {&design, {kMeasureDesign, m.designValue}},
            {&actual, {kMeasureActual, m.measuredValue}}, {&unit, {kMeasureUnit, m.unitName}}};
        for (const auto& [value, slot] : parts)
            if (!value->isNull()) {
                // The slot holds a bare char pointer, which no longer knows its array's length, so
                // the size is given here for all the parts.
                SetBoardText(slot.second, 32, *value);
                m.flags |= slot.first;
            }
        measures.push_back(m);
        // Fetched again after each push_back, because the vector may have moved its elements to a
        // larger block and the earlier pointer would then dangle.
        info.measurements = measures.data();
        // A measurement without any part is counted too. Some tests rely on that to see how an
        // empty entry is treated.
        info.flags = (info.flags & ~(0xFFu << kBoardMeasureShift)) | (uint32_t(measures.size()) << kBoardMeasureShift);
    }
};

struct Registered {
    // Declared before the registrar, since members are built in this order and the registrar's
    // constructor needs the album's store and settings. Destruction runs the other way, so the
    // store outlives the registrar.
    ImportAlbum album;
    CPhotoRegistrar registrar;
    explicit Registered(int titleLink = 0) : registrar(album.store.get(), settingsWith(album, titleLink)) {}
    // Static because it runs in the initializer list, before the registrar exists; it works from
    // its arguments alone.
    static RegistrarSettings settingsWith(const ImportAlbum& a, int titleLink)
    {
        RegistrarSettings s = a.settings();
        s.photoTitleLinkLevel = titleLink;
        return s;
    }
    QVariant column(int id, const QString& column)
    {
        // A column name cannot be a bound parameter, so it is put into the SQL text, while the id
        // is bound.
        return album.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?").arg(column), {id});
    }
    // Takes the highest id for the photo registered last. On an empty table MAX yields NULL, which
    // becomes 0.
    int lastId() { return album.scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt(); }
};
}  // namespace

// Sends one full record through the registrar and follows it into the database: the items of the
// photo row, the classification and position folders, and the reserve rows. The input mixes in
// blanks, a forbidden character, a missing level and an empty measurement to show how each is
// handled.
TEST(BlackboardApply, RecordFieldsBecomeItemsFoldersAndReserveRows)
{
    Registered t;
    Record rec;
    ElectBoardInfo& r = rec.info;
    rec.text(kBoardMajorCategory, r.majorCategory, sizeof r.majorCategory, QStringLiteral("工事"));
    // A full-width space in front and an ordinary one behind; the stored item must have lost both.
    rec.text(kBoardPhotoSection, r.photoSection, sizeof r.photoSection, QStringLiteral("　施工状況写真 "));
    // The slash must turn into its full-width form in the item as well as in the folder name. The
    // text is used in both places, but forbiddenReplaced counts it once.
    rec.text(kBoardWorkType, r.workType, sizeof r.workType, QStringLiteral("道路/土工"));  // a path separator in a folder name
    // no 種別: the classification depth stops at 工種, 細別 is still stored
    rec.text(kBoardSubKind, r.subKind, sizeof r.subKind, QStringLiteral("敷均し"));
    rec.text(kBoardTitle, r.title, sizeof r.title, QStringLiteral("盛土状況"));
    rec.reserve(QStringLiteral("第1層"));
    // Only a full-width space: this entry is dropped and the following one moves up, so No.12 ends
    // in row 2 and not in row 3.
    rec.reserve(QStringLiteral("　"));
    rec.reserve(QStringLiteral("No.12"));
    rec.text(kBoardLocation, r.location, sizeof r.location, QStringLiteral("No.12+5.0"));
    // A number, not a text, so value and flag are set by hand.
    r.representative = 1;
    r.flags |= kBoardRepresentative;
    rec.measure(QStringLiteral("幅"), QStringLiteral("W"), QStringLiteral("3000"), QStringLiteral("3010"), QStringLiteral("mm"));
    // Has no parts but raises the count. In ID_7 it appears as the bare frame "(),設計値 ,実測値" after
    // the first measurement, its last blank trimmed away.
    rec.measure({}, {}, {}, {}, {});
    rec.text(kBoardContractorNote, r.contractorNote, sizeof r.contractorNote, QStringLiteral("転圧後"));

    const QString jpeg = cameraJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("IMG_1.JPG"), QSize(640, 480));
    ASSERT_TRUE(t.registrar.RegisterPhotoFileWithInfo(jpeg, 0, &r)) << t.registrar.LastFailure().toStdString();
    const int id = t.lastId();
    EXPECT_EQ(t.column(id, QStringLiteral("ID_19")).toString(), QStringLiteral("工事"));
    EXPECT_EQ(t.column(id, QStringLiteral("ID_18")).toString(), QStringLiteral("施工状況写真"));
    EXPECT_EQ(t.column(id, QStringLiteral("ID_1")).toString(), QStringLiteral("道路／土工"));
    EXPECT_TRUE(t.column(id, QStringLiteral("ID_2")).toString().isEmpty());
    EXPECT_EQ(t.column(id, QStringLiteral("ID_3")).toString(), QStringLiteral("敷均し"));
    EXPECT_EQ(t.column(id, QStringLiteral("ID_4")).toString(), QStringLiteral("盛土状況"));
    EXPECT_EQ(t.column(id, QStringLiteral("ID_5")).toString(), QStringLiteral("No.12+5.0"));
    EXPECT_EQ(t.column(id, QStringLiteral("ID_7")).toString(), QStringLiteral("幅W(mm),設計値 3000,実測値 3010,(),設計値 ,実測値"));  // trimmed
    EXPECT_EQ(t.column(id, QStringLiteral("ID_1042")).toString(), QStringLiteral("転圧後"));
    EXPECT_EQ(t.column(id, QStringLiteral("ID_1085")).toString(), QStringLiteral("1"));

    QList<qint32> folders;
    // Looked up with the full-width slash, as the folder is stored. Three levels are expected
    // because the chain stops at the missing 種別; the photo must hang in the deepest of them,
    // although its 細別 is still kept as an item.
    FindCategoryFolderPath(t.album.folder, {QStringLiteral("工事"), QStringLiteral("施工状況写真"), QStringLiteral("道路／土工")}, &folders);
    ASSERT_EQ(folders.size(), 3);
    EXPECT_GT(folders[2], 0);
    EXPECT_EQ(t.column(id, QStringLiteral("FolderIDAssort")).toInt(), folders[2]);
    qint32 location = -1;
    ASSERT_TRUE(FindPointFolder(t.album.folder, QStringLiteral("No.12+5.0"), &location));
    EXPECT_EQ(t.column(id, QStringLiteral("FolderIDPosition")).toInt(), location);
    EXPECT_EQ(t.album.ints(QStringLiteral("SELECT RowNo FROM TBL_PHOTO_DIVISION_RESERVE WHERE PhotoID = %1 ORDER BY RowNo").arg(id)).size(), 2);
    EXPECT_EQ(t.album.scalar(QStringLiteral("SELECT ReserveName FROM TBL_PHOTO_DIVISION_RESERVE WHERE PhotoID = ? AND RowNo = 2"), {id}).toString(),
              QStringLiteral("No.12"));
    EXPECT_EQ(t.registrar.forbiddenReplaced, 1);
    // Registered with information: not left for the placement of the run.
    QList<qint32> ids;
    // The list may hold nothing but the entry -9999; the new photo's id must not be in it.
    t.registrar.CopyRegisteredIds(ids);
    EXPECT_EQ(ids, QList<qint32>{-9999});
}

// Each case registers one photo in an album of its own and looks at the title, the folder and the
// joined measurements. The photo section is stored in every case, whether or not the photo found a
// folder.
TEST(BlackboardApply, TitleLinkDepthAndMeasurementLimit)
{
    struct Case {
        const char* name;
        bool major;
        QString title;
        // Goes into photoTitleLinkLevel. With 1 a blank title is filled from 工種, with 0 it stays
        // empty.
        int titleLink;
        int measures;
        QString expectTitle;
        // Whether the photo got a classification folder, that is a FolderIDAssort above 0.
        bool sorted;
        int shortened;
    };
    const Case cases[] = {
        // A blank-only title is absent; the link gives the 工種 text.
        {"blank title, linked", true, QStringLiteral(" 　 "), 1, 0, QStringLiteral("道路土工"), true, 0},
        {"blank title, no link", true, QStringLiteral(" 　 "), 0, 0, QString(), true, 0},
        // Without 写真-大分類 the photo stays unsorted; its items are still stored.
        {"no major category", false, QStringLiteral("状況"), 0, 0, QStringLiteral("状況"), false, 0},
        // Ten measurements of 35 bytes: seven fit below 254 bytes, the rest are dropped.
        {"ten measurements", true, QStringLiteral("状況"), 0, 10, QStringLiteral("状況"), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Registered t(c.titleLink);
        Record rec;
        ElectBoardInfo& r = rec.info;
        if (c.major) rec.text(kBoardMajorCategory, r.majorCategory, sizeof r.majorCategory, QStringLiteral("工事"));
        rec.text(kBoardPhotoSection, r.photoSection, sizeof r.photoSection, QStringLiteral("施工状況写真"));
        rec.text(kBoardWorkType, r.workType, sizeof r.workType, QStringLiteral("道路土工"));
        rec.text(kBoardTitle, r.title, sizeof r.title, c.title);
        for (int i = 0; i < c.measures; ++i)
            rec.measure(QStringLiteral("項目%1").arg(i), QStringLiteral("AB"), QStringLiteral("1000"), QStringLiteral("1001"), QStringLiteral("mm"));
        const QString jpeg = cameraJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("IMG.JPG"), QSize(64, 48));
        ASSERT_TRUE(t.registrar.RegisterPhotoFileWithInfo(jpeg, 0, &r)) << t.registrar.LastFailure().toStdString();
        const int id = t.lastId();
        EXPECT_EQ(t.column(id, QStringLiteral("ID_4")).toString(), c.expectTitle);
        EXPECT_EQ(t.column(id, QStringLiteral("ID_18")).toString(), QStringLiteral("施工状況写真"));
        EXPECT_EQ(t.column(id, QStringLiteral("FolderIDAssort")).toInt() > 0, c.sorted);
        EXPECT_EQ(t.registrar.textShortened, c.shortened);
        if (c.measures) {
            const QString joined = t.column(id, QStringLiteral("ID_7")).toString();
            // One entry such as "項目0AB(mm),設計値 1000,実測値 1001" has 35 bytes in code page 932. Seven
            // of them with six commas make 251 bytes, while an eighth would bring the text to 287.
            EXPECT_LT(cp932::byteLength(joined), 254);
            // The word occurs once in each entry, so it counts the measurements that were kept.
            EXPECT_EQ(joined.count(QStringLiteral("設計値")), 7);
        }
    }
}

// The tree is chosen by the 2 given to both the settings and the call. The selected date goes into
// ID_6, and the record's items are stored beside it.
TEST(BlackboardApply, InTheDateTreeThePhotoTakesTheSelectedDate)
{
    ImportAlbum album;
    RegistrarSettings s = album.settings(2);
    // Written with slashes and without leading zeros; it must come out as 2024-06-01. The check
    // compares ten characters so that a time behind the date does not matter.
    s.selectedDate = QStringLiteral("2024/6/1");
    CPhotoRegistrar registrar(album.store.get(), s);
    Record rec;
    rec.text(kBoardMajorCategory, rec.info.majorCategory, sizeof rec.info.majorCategory, QStringLiteral("工事"));
    const QString jpeg = cameraJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("IMG.JPG"), QSize(64, 48));
    ASSERT_TRUE(registrar.RegisterPhotoFileWithInfo(jpeg, 2, &rec.info)) << registrar.LastFailure().toStdString();
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT ID_6 FROM TBL_PHOTO_MAIN")).toString().left(10), QStringLiteral("2024-06-01"));
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT ID_19 FROM TBL_PHOTO_MAIN")).toString(), QStringLiteral("工事"));
}

TEST(BlackboardApply, AnUndecodableTextIsLeftOut)
{
    Registered t;
    Record rec;
    // Sets the flag with an empty text first. The raw bytes are then copied in directly, because
    // SetBoardText takes a QString and could not produce an invalid sequence.
    rec.text(kBoardTitle, rec.info.title, sizeof rec.info.title, QString());
    // Four bytes: two for the character, the invalid one, and the literal's closing zero.
    std::memcpy(rec.info.title, "\x82\xa0\xff", 4);  // "あ" and a byte that is no code page 932
    const QString jpeg = cameraJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("IMG.JPG"), QSize(64, 48));
    ASSERT_TRUE(t.registrar.RegisterPhotoFileWithInfo(jpeg, 0, &rec.info)) << t.registrar.LastFailure().toStdString();
    // The whole text is left out, not just the bad byte: the readable first character is not
    // stored either. Registration still succeeds, and infoPartial records that something was
    // omitted.
    EXPECT_TRUE(t.column(t.lastId(), QStringLiteral("ID_4")).toString().isEmpty());
    EXPECT_EQ(t.registrar.infoPartial, 1);
}

// A failure while the information is being stored must not cost the photo. The row stays, unsorted
// and without any of the record's items, and the user gets a message.
TEST(BlackboardApply, AFailureKeepsThePhotoWithoutTheInformation)
{
    Registered t;
    Record rec;
    rec.text(kBoardMajorCategory, rec.info.majorCategory, sizeof rec.info.majorCategory, QStringLiteral("工事"));
    rec.text(kBoardTitle, rec.info.title, sizeof rec.info.title, QStringLiteral("状況"));
    // Asked with the step at hand; answering true for this one step makes it fail and lets the
    // others run.
    t.registrar.failAt = [](CPhotoRegistrar::Step s) { return s == CPhotoRegistrar::kStepBoardInfo; };
    const QString jpeg = cameraJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("IMG.JPG"), QSize(64, 48));
    // False here does not mean that no photo was registered; the next line finds one.
    EXPECT_FALSE(t.registrar.RegisterPhotoFileWithInfo(jpeg, 0, &rec.info));
    ASSERT_EQ(t.album.photoCount(), 1);
    const int id = t.lastId();
    EXPECT_EQ(t.column(id, QStringLiteral("FolderIDAssort")).toInt(), -1);
    EXPECT_TRUE(t.column(id, QStringLiteral("ID_4")).toString().isEmpty());
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(MessageBoxScript::shown().last().text, QStringLiteral("写真情報の設定に失敗しました。"));
}

// Compares the rows that the static functions make of a record, then builds the real window over
// the same record to see that its grid agrees and shows the grey.
TEST(BlackboardDialog, GridRowsOfABlackboardAndOfACameraMemo)
{
    Record rec;
    ElectBoardInfo& r = rec.info;
    rec.text(kBoardMajorCategory, r.majorCategory, sizeof r.majorCategory, QStringLiteral("工事"));
    rec.text(kBoardWorkType, r.workType, sizeof r.workType, QStringLiteral("道路土工"));
    rec.text(kBoardTitle, r.title, sizeof r.title, QStringLiteral("状況"));
    rec.reserve(QStringLiteral("A"));
    rec.reserve(QStringLiteral("B"));
    // The flag is set while the value stays 0. The flag decides that there is a row, the value
    // that it reads False.
    r.flags |= kBoardFrequency;
    rec.measure(QStringLiteral("幅"), {}, QStringLiteral("10"), {}, QStringLiteral("m"));
    rec.measure({}, {}, {}, {}, {});  // no part: no row
    // The second argument greys the classification. The title, reserve, frequency and measurement
    // rows must stay normal.
    const BoardGrid grid = CPhotoInfoImportConfirmDlg::FillBlackboardRows(r, true);
    QStringList rows;
    for (const BoardGridRow& row : grid.rows) rows << row.label + u'|' + row.sub + u'|' + row.value + (row.grey ? QStringLiteral("|grey") : QString());
    EXPECT_EQ(rows, QStringList({"写真-大分類||工事|grey", "工種||道路土工|grey", "写真タイトル||状況", "工種区分予備||A", "工種区分予備||B",
                                 "提出頻度写真||False", "測定値|測定項目|幅", "測定値|設計値|10", "測定値|単位名称|m"}));
    // The four numbers are column, row, width and height, with rows counted from 1. The reserve
    // texts are rows 4 and 5, so their label covers two columns and two rows. The measurement has
    // three parts, hence one column and three rows from row 7. The frequency label in row 6 just
    // covers both label columns.
    EXPECT_TRUE(grid.spans.contains(BoardGridSpan{1, 4, 2, 2}));  // the reserve block
    EXPECT_TRUE(grid.spans.contains(BoardGridSpan{1, 7, 1, 3}));  // one measurement's label
    EXPECT_TRUE(grid.spans.contains(BoardGridSpan{1, 6, 2, 1}));

    // The window as a person sees it: photo, question, grid with the greyed classification.
    CPhotoInfoImportConfirmDlg dlg;
    dlg.SetInfo(&r);
    dlg.SetGreyClassification(1);
    dlg.SetPath(cameraJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("a.jpg"), QSize(400, 300)));
    // Build comes after the setters, because the rows and the grey are made from what they
    // supplied.
    dlg.Build();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("電子小黒板情報取り込みの確認"));
    EXPECT_EQ(dlg.Grid()->GetMaxRows(), int(grid.rows.size()));
    // The grid answers for its current cell, so column and row are set before the colour is asked
    // for.
    dlg.Grid()->SetCol(1);
    dlg.Grid()->SetRow(1);
    EXPECT_EQ(dlg.Grid()->GetBackColor(), 0x808080u);
    dlg.show();
    // Saving a picture does not create the folder for it. The picture is meant for looking at; no
    // check compares it.
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    dlg.grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/blackboard_confirm.png"));

    EXPECT_TRUE(CPhotoInfoImportConfirmDlg::FillBlackboardRows(ElectBoardInfo{}, false).rows.isEmpty());
    // Of the same record just the classification is used, here the major category and the work
    // type, so two rows remain. They are not greyed.
    const BoardGrid memo = CPhotoInfoImportConfirmDlg::FillCameraMemoRows(r);
    ASSERT_EQ(memo.rows.size(), 2);
    EXPECT_FALSE(memo.rows[0].grey);
}

// Presses each button in a running dialog and compares the answer, the "apply to all" mark and
// whether a message box appeared.
TEST(BlackboardDialog, ButtonsAnswerAndAbortAsks)
{
    Record rec;
    rec.text(kBoardTitle, rec.info.title, sizeof rec.info.title, QStringLiteral("状況"));
    struct Case {
        int button;
        int messageAnswer;
        int answer;
        int applyToAll;
        bool asked;
    };
    // Buttons 1 and 2 are yes and no for this photo, 3 and 4 the same for all the rest, and 5
    // aborts. The abort is the one that asks first, and once confirmed it answers 0.
    const Case cases[] = {{1, 0, 1, 0, false}, {2, 0, 2, 0, false}, {3, 0, 1, 1, false}, {4, 0, 2, 1, false}, {5, IDYES, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        MessageBoxScript::clearShown();
        MessageBoxScript::set([&](const ShownMessage&) { return c.messageAnswer; });
        CPhotoInfoImportConfirmDlg dlg;
        dlg.SetInfo(&rec.info);
        dlg.SetKind(CPhotoInfoImportConfirmDlg::kCameraMemo);
        // Queued before DoModal, which does not return until the dialog closes. The timer fires as
        // soon as the dialog's event loop runs.
        QTimer::singleShot(0, &dlg, [&] { dlg.Press(c.button); });
        EXPECT_EQ(dlg.DoModal(), c.answer);
        EXPECT_EQ(dlg.GetApplyToAll(), c.applyToAll);
        EXPECT_EQ(MessageBoxScript::shown().size(), c.asked ? 1 : 0);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("カメラメモ情報取り込みの確認"));
        EXPECT_EQ(dlg.Grid()->GetMaxRows(), 0);  // a camera memo shows only classification rows
    }
    // "中断" answered No keeps the dialog open.
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    CPhotoInfoImportConfirmDlg dlg;
    dlg.SetInfo(&rec.info);
    // The first press is refused by the No and must leave the dialog open. The second press then
    // has to close it, as DoModal would otherwise not return.
    QTimer::singleShot(0, &dlg, [&] {
        dlg.Press(5);
        EXPECT_TRUE(dlg.isVisible());
        dlg.Press(2);
    });
    EXPECT_EQ(dlg.DoModal(), 2);
    // Without SetKind the dialog treats the record as a blackboard, so the title gets its row; as
    // a camera memo the same record had none.
    EXPECT_EQ(dlg.Grid()->GetMaxRows(), 1);
}

namespace {
// A document over an album with the blackboard import on and both libraries beside the
// program (the shipped authenticity library, which lets every readable photo through).
struct BoardImport {
    ImportAlbum album;
    CVidavuDoc doc;
    QString camera;
    // Each question the dialog would have asked, in order. Its size shows whether "apply to all"
    // really silenced the later photos.
    QList<CPhotoInfoImportConfirmDlg::Question> asked;
    BoardImport()
    {
        TestEnv::seedProgramFolder();
        // QFile::copy does not overwrite, so a file already there has to go first.
        QFile::remove(folderFile("JACIC_CheckHash.dll"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(JACIC_CHECKHASH), folderFile("JACIC_CheckHash.dll")));
        doc.SetAlbumFolder(album.folder);
        doc.SetImportDateSource(1);
        doc.SetBlackboardImport(1);
        camera = TestEnv::makeFolder(QStringLiteral("camera"));
        MessageBoxScript::clearShown();
    }
    // The script captures this object, so it must be gone before the object is; a dialog in a
    // later test would otherwise call into a destroyed one.
    ~BoardImport() { CPhotoInfoImportConfirmDlg::Script() = nullptr; }
    // The dialog answers in turn (answer, applyToAll).
    void answers(QList<std::pair<int, int>> list)
    {
        // The lambda works on its own copy of the list and uses it up, which is why it is mutable.
        CPhotoInfoImportConfirmDlg::Script() = [this, list](const CPhotoInfoImportConfirmDlg::Question& q, int* all) mutable {
            asked << q;
            // When the answers run out the reply is a plain No for that photo, so a surplus
            // question shows in asked instead of stopping the test.
            const auto a = list.isEmpty() ? std::pair<int, int>{2, 0} : list.takeFirst();
            *all = a.second;
            return a.first;
        };
    }
    bool run(const QStringList& files)
    {
        CPhotoFileImport import(&doc, album.store.get());
        return import.ImportPhotoFiles(files);
    }
    // Writes a photo whose board holds the major category 工事 and the given title. The name is
    // appended directly, so the camera path has to end with a separator.
    QString board(const char* name, const QString& title)
    {
        return boardJpeg(camera + QString::fromLatin1(name),
                         packet("<photo:LargeClassification>工事</photo:LargeClassification><photo:Title>" + title.toStdString() + "</photo:Title>"));
    }
    // In the order of PhotoID, so that the list can be compared with the order of the files.
    QStringList titles() { return album.database() ? stringsOf(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN ORDER BY PhotoID")) : QStringList(); }
    QStringList stringsOf(const QString& sql)
    {
        QStringList out;
        auto rs = album.database()->openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toString();
        return out;
    }
};
}  // namespace

// Two photos with a board surround one without. The single answer, yes for all, must fill both
// boards from one question, and the plain photo must come in without being asked about.
TEST(BlackboardImport, TheImportAsksAndFillsTheItems)
{
    BoardImport t;
    ASSERT_TRUE(IsBlackboardImportOn(&t.doc));
    const QString a = t.board("a.jpg", "一枚目");
    const QString plain = cameraJpeg(t.camera + QStringLiteral("plain.jpg"), QSize(64, 48), "2024:05:04 10:00:00");
    const QString b = t.board("b.JPG", "二枚目");
    t.answers({{1, 1}});  // すべてはい
    ASSERT_TRUE(t.run({a, plain, b}));
    ASSERT_EQ(t.asked.size(), 1);
    EXPECT_EQ(t.asked[0].path, a);
    EXPECT_EQ(t.asked[0].kind, CPhotoInfoImportConfirmDlg::kBlackboard);
    EXPECT_EQ(t.titles(), QStringList({QStringLiteral("一枚目"), QString(), QStringLiteral("二枚目")}));
    EXPECT_EQ(t.stringsOf(QStringLiteral("SELECT ID_19 FROM TBL_PHOTO_MAIN ORDER BY PhotoID")),
              QStringList({QStringLiteral("工事"), QString(), QStringLiteral("工事")}));
}

// Each block sets up its own album, document and script, so no answer or photo carries over from
// one way of ending a run to the next.
TEST(BlackboardImport, AnswersNoAbortAndAReadingError)
{
    {
        SCOPED_TRACE("すべていいえ: registered plainly, asked once");
        BoardImport t;
        t.answers({{2, 1}});
        ASSERT_TRUE(t.run({t.board("a.jpg", "一"), t.board("b.jpg", "二")}));
        EXPECT_EQ(t.asked.size(), 1);
        EXPECT_EQ(t.titles(), QStringList({QString(), QString()}));
    }
    {
        SCOPED_TRACE("中断 on the first file: nothing imported, no summary");
        BoardImport t;
        t.answers({{0, 0}});
        // An abort by the user is not a failure: the run returns true and shows no message.
        EXPECT_TRUE(t.run({t.board("a.jpg", "一"), t.board("b.jpg", "二")}));
        EXPECT_EQ(t.album.photoCount(), 0);
        EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    }
    {
        SCOPED_TRACE("a damaged packet ends the run; the photo before it stays");
        BoardImport t;
        // No answers are needed, because the damaged packet ends the run before a question can
        // arise.
        t.answers({});
        const QString plain = cameraJpeg(t.camera + QStringLiteral("plain.jpg"), QSize(64, 48));
        const QString broken = boardJpeg(t.camera + QStringLiteral("broken.jpg"), std::string(kHead) + "<photo:Title>");
        const QString after = cameraJpeg(t.camera + QStringLiteral("after.jpg"), QSize(64, 48), "2024:05:05 10:00:00");
        // The order matters: the first photo is already registered when the error comes, and the
        // third is not reached. One photo remains, with one message that names the broken file.
        EXPECT_FALSE(t.run({plain, broken, after}));
        EXPECT_EQ(t.album.photoCount(), 1);
        ASSERT_EQ(MessageBoxScript::shown().size(), 1);
        EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("電子小黒板情報の読込処理でエラーが発生しました。\n\nファイルパス:") + broken);
        EXPECT_EQ(MessageBoxScript::shown()[0].icon(), unsigned(MB_ICONERROR));
    }
    {
        SCOPED_TRACE("preference off: no reading, no question");
        BoardImport t;
        t.doc.SetBlackboardImport(0);
        // With this answer the title would be filled if the board were read at all, so the empty
        // title below shows that the switch stopped it.
        t.answers({{1, 1}});
        ASSERT_TRUE(t.run({t.board("a.jpg", "一")}));
        EXPECT_TRUE(t.asked.isEmpty());
        EXPECT_EQ(t.titles(), QStringList({QString()}));
    }
}

// Camera memos do not depend on the blackboard switch, so the same six photos must give the same
// questions and rows with it off and on.
TEST(BlackboardImport, CameraMemosAreOfferedWithOrWithoutTheBlackboardSwitch)
{
    for (const int blackboard : {0, 1}) {
        SCOPED_TRACE(blackboard);
        BoardImport t;
        // The stand-in reader gives every photo of the maker 大分類=工種A, and fails on "fail_*".
        QFile::remove(CCameraMemoLibrary::LibraryPath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_VSXMETA), CCameraMemoLibrary::LibraryPath()));
        t.doc.SetBlackboardImport(blackboard);
        ASSERT_EQ(IsBlackboardImportOn(&t.doc), blackboard == 1);
        auto photo = [&](const char* name, const std::string& maker) {
            return picturetest::makeJpeg(t.camera + u'/' + QString::fromLatin1(name), QSize(32, 24), {{"Exif.Image.Make", maker}});
        };
        const QStringList files{photo("memo1.jpg", "VESSIK"), photo("other.jpg", "OTHERCAM"), photo("fail_memo.jpg", "VESSIK"),
                                photo("memo2.jpg", "VESSIK"), photo("memo3.jpg", "VESSIK"), photo("memo4.jpg", "VESSIK")};
        // Used up by memo1, memo2 and memo3. The last answer covers memo4 as well, which is why
        // there are three questions for four photos with a memo.
        t.answers({{1, 0}, {2, 0}, {2, 1}});  // はい, いいえ, すべていいえ
        ASSERT_TRUE(t.run(files));
        // Taken away again, so that what runs next does not begin with a memo library in the
        // program folder.
        QFile::remove(CCameraMemoLibrary::LibraryPath());
        // Photos without a memo (other maker, failed read) are not asked about; after すべていいえ
        // nothing more is read.
        ASSERT_EQ(t.asked.size(), 3);
        EXPECT_EQ(t.asked[0].path, files[0]);
        EXPECT_EQ(t.asked[1].path, files[3]);
        EXPECT_EQ(t.asked[2].path, files[4]);
        for (const auto& q : t.asked) EXPECT_EQ(q.kind, CPhotoInfoImportConfirmDlg::kCameraMemo);
        // All six come in. A memo that cannot be read does not end the run, unlike a damaged
        // blackboard packet.
        EXPECT_EQ(t.album.photoCount(), 6);
        // Only the photo answered はい carries the memo's classification.
        EXPECT_EQ(t.stringsOf(QStringLiteral("SELECT ID_19 FROM TBL_PHOTO_MAIN ORDER BY PhotoID")),
                  QStringList({QStringLiteral("工種A"), QString(), QString(), QString(), QString(), QString()}));
    }
}

// The dialog writes to the caller's variable through the pointer it is given. A ticked box has no
// effect if the user cancels.
TEST(ExifLossWarning, OnlyYesWithTheBoxTickedTurnsTheWarningOff)
{
    struct Case {
        int button;
        bool ticked;
        int result;
        int suppress;
    };
    const Case cases[] = {{IDOK, false, IDOK, 0}, {IDOK, true, IDOK, 1}, {IDCANCEL, true, IDCANCEL, 0}, {IDCANCEL, false, IDCANCEL, 0}};
    for (const Case& c : cases) {
        // Makes each case's number distinct: with IDOK as 1, the ticked case shows as 11 and the
        // unticked one as 10.
        SCOPED_TRACE(c.button * 10 + c.ticked);
        int suppress = 0;
        CExifLossWarningDlg dlg(&suppress);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("デジタルペルシモ"));
        dlg.DontShowBox()->setChecked(c.ticked);
        QTimer::singleShot(0, &dlg, [&] { dlg.Press(c.button); });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(suppress, c.suppress);
    }
    // Once off, the callers go on without a question.
    int suppress = 1;
    // Stands in for the dialog and fails the test if it is reached, so the IDOK below must come
    // from the suppress value alone.
    CExifLossWarningDlg::Script() = [](bool*) {
        ADD_FAILURE() << "asked although the warning is off";
        return IDCANCEL;
    };
    EXPECT_EQ(CExifLossWarningDlg::Confirm(&suppress), IDOK);
    CExifLossWarningDlg::Script() = nullptr;
}

// In a folder import the folder names give the classification, so from the board only the other
// items, here the title, are taken.
TEST(BlackboardImport, FolderImportTakesTheBoardButKeepsTheFoldersClassification)
{
    BoardImport t;
    const QString root = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場A");
    t.board("unused.jpg", "x");
    // Both classification values contradict the folder 現場A, so any of them in the database would
    // show that the board had won. The 工種 has no counterpart in the folder path and must stay
    // empty instead of filling the gap.
    boardJpeg(root + QStringLiteral("/a.jpg"),
              packet("<photo:LargeClassification>測量</photo:LargeClassification><photo:ConstructionType>別工種</photo:ConstructionType>"
                     "<photo:Title>杭打ち状況</photo:Title>"));
    t.answers({{1, 0}});
    CFolderImporter importer(t.album.store.get(), t.album.settings(), 0);
    // The importer has a switch of its own, set directly here, as it is built without the
    // document.
    importer.blackboardOn = true;
    importer.Import(root, CategoryFolderValues{}, false);
    ASSERT_EQ(t.asked.size(), 1);
    // The question already shows the classification greyed, since those values will not be used.
    EXPECT_EQ(t.asked[0].greyClassification, 1);
    ASSERT_EQ(t.album.photoCount(), 1);
    EXPECT_EQ(t.titles(), QStringList({QStringLiteral("杭打ち状況")}));
    EXPECT_EQ(t.stringsOf(QStringLiteral("SELECT ID_19 FROM TBL_PHOTO_MAIN")), QStringList({QStringLiteral("現場A")}));
    EXPECT_TRUE(t.stringsOf(QStringLiteral("SELECT ID_1 FROM TBL_PHOTO_MAIN")).value(0).isEmpty());
    EXPECT_EQ(t.album.scalar(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN")).toInt(), importer.firstFolder);
}

// A photo replaced under its name once the authenticity check and the blackboard reader have
// read it (the card's file written again, another put in its place) is not what comes in with
// their results: the copy is of the very file they read, on both imports.
TEST(BlackboardImport, AFileSwappedAfterItsCheckAndBoardWereReadIsNotCopiedInTheirPlace)
{
    for (const bool folderImport : {false, true}) {
        SCOPED_TRACE(folderImport ? "folder import" : "file import");
        BoardImport t;
        const QString root = TestEnv::makeFolder(QStringLiteral("pictures-%1").arg(folderImport)) + QStringLiteral("現場");
        const QString a = boardJpeg(root + QStringLiteral("/a.jpg"), packet("<photo:LargeClassification>工事</photo:LargeClassification>"
                                                                          "<photo:Title>杭打ち状況</photo:Title>"));
        // The bytes as the check and the reader see them, kept for comparison because the name
        // will soon lead to another file.
        const QByteArray read = picturetest::readFile(a);
        // Differs in size and date and has no board, so it cannot be mistaken for the first photo.
        const QString other = cameraJpeg(TestEnv::makeFolder(QStringLiteral("other-%1").arg(folderImport)) + QStringLiteral("b.jpg"), QSize(96, 72),
                                         "2023:01:01 00:00:00");
        t.answers({{1, 1}});
        bool swapped = false;
        // The hook runs when the import reaches its copy step, after the check and the reading.
        // The rename puts the other file under the photo's name, while the file that was read no
        // longer has that name. A second call would find nothing to rename and turn swapped back
        // to false.
        db::testing::setKillPoint(QStringLiteral("import-photo-copy"),
                                  [&] { swapped = std::rename(QFile::encodeName(other).constData(), QFile::encodeName(a).constData()) == 0; });
        CAuthenticityChecker checker;
        if (folderImport) {
            CFolderImporter importer(t.album.store.get(), t.album.settings(), 0);
            importer.checker = &checker;
            importer.blackboardOn = true;
            importer.Import(root, CategoryFolderValues{}, false);
        } else {
            t.run({a});
        }
        // The hook refers to local variables, so it is removed before they go out of scope.
        db::testing::setKillPoint({});
        // Without a swap that really happened the comparison below would pass and prove nothing.
        ASSERT_TRUE(swapped);
        ASSERT_EQ(t.album.photoCount(), 1);
        EXPECT_EQ(t.titles(), QStringList({QStringLiteral("杭打ち状況")}));
        const QString stored = t.stringsOf(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN")).value(0);
        // The stored name is relative to the album folder. The copy must match the bytes read
        // before the swap, just as the title comes from the board read then.
        EXPECT_TRUE(picturetest::readFile(t.album.folder + stored) == read) << stored.toStdString();
        // The folder import's check read the file it names: no error of the check.
        if (folderImport) {
            // The entry has to name the photo's own path, not that of any intermediate copy.
            ASSERT_EQ(checker.Library().GetEntries().size(), 1);
            EXPECT_EQ(checker.Library().GetEntries()[0].path, a);
            EXPECT_EQ(checker.Library().GetEntries()[0].result, -301);
        }
    }
}

// Collects what the user would see into one list: message boxes, the result list, the refresh of
// the panes and the selection of the new folder. The order is the point, so all the hooks write to
// the same list.
TEST(BlackboardImport, FolderImportShowsTheResultListBeforeItsClosingMessage)
{
    struct Case {
        const char* name;
        QStringList files;
        QStringList events;  // what the user sees, in order
    } cases[] = {
        {"complete", {QStringLiteral("a.jpg")}, {"question", "results a.jpg", "panes", "select", "フォルダの取り込みが完了しました。\n"}},
        // A name the album cannot keep refuses that file alone: the run completes, and the
        // message after the closing one names it.
        {"refused file",
         {QStringLiteral("a.jpg"), QStringLiteral("b\U0001F600.jpg")},
         {"question", "results a.jpg", "panes", "select", "フォルダの取り込みが完了しました。\n",
          "取り込まなかったファイル・フォルダがあります。\n現場/b\U0001F600.jpg: ファイルパスに環境依存文字が含まれている為、取り込めません。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardImport t;
        const QString root = TestEnv::makeFolder(QString::fromLatin1(c.name)) + QStringLiteral("現場");
        for (const QString& f : c.files) cameraJpeg(root + u'/' + f, QSize(64, 48));
        QStringList events;
        // The opening question is shortened to a fixed word; other messages are kept in full. The
        // default answer is passed on so that the import continues.
        MessageBoxScript::set([&](const ShownMessage& m) {
            events << (m.text.startsWith(QStringLiteral("フォルダ「")) ? QStringLiteral("question") : m.text);
            return MessageBoxScript::defaultAnswer(m);
        });
        CHashCheckResultDlg::Script() = [&](CHashCheckResultDlg& dlg) {
            QStringList rows;
            // Rows of the grid count from 1, and column 2 is the one that holds the file name.
            for (int r = 1; r <= dlg.Grid()->GridRows(); ++r) rows << dlg.Grid()->CellText(2, r);
            events << QStringLiteral("results ") + rows.join(u',');
            return 1;
        };
        CAuthenticityChecker checker;
        CFolderImporter importer(t.album.store.get(), t.album.settings(), 0);
        importer.checker = &checker;
        importer.blackboardOn = true;
        importer.showCheckResults = true;
        // The active pane's tree: the refresh brings the new folder in under the caret (the
        // root), beside an older one.
        QTreeWidget tree;
        auto* rootItem = new QTreeWidgetItem(&tree);
        tree.setCurrentItem(rootItem);
        importer.tree = &tree;
        importer.onRunEnd = [&] {
            events << QStringLiteral("panes");
            // The folder with id 999 comes first, so the importer has to find its own folder by id
            // and cannot just take the first child.
            for (qint32 id : {999, importer.firstFolder}) (new QTreeWidgetItem(rootItem))->setData(0, Qt::UserRole, id);
            // Connected after the items exist and while the run is ending, so what is recorded is
            // the selection that follows the refresh.
            QObject::connect(&tree, &QTreeWidget::currentItemChanged, [&](QTreeWidgetItem* now) {
                if (now && now->data(0, Qt::UserRole).toInt() == importer.firstFolder) events << QStringLiteral("select");
            });
        };
        importer.Import(root, CategoryFolderValues{}, false);
        // The scripts refer to local variables of this round and must be taken out before it ends.
        CHashCheckResultDlg::Script() = nullptr;
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        // Joined into one string, so that a failure prints both sequences in full.
        EXPECT_EQ(events.join(u'|').toStdString(), c.events.join(u'|').toStdString());
        // One photo in both cases: the refused file leaves nothing in the album.
        EXPECT_EQ(t.album.photoCount(), 1);
    }
}

// SelectFirstImportedFolder looks for the folder's id under the current item. It moves the caret
// there and returns true, or leaves the caret alone and returns false.
TEST(BlackboardImport, FirstImportedFolderBecomesTheCaret)
{
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree);
    // Each child carries its folder id under Qt::UserRole, which is what the search goes by.
    for (qint32 id : {4, 9}) (new QTreeWidgetItem(root))->setData(0, Qt::UserRole, id);
    tree.setCurrentItem(root);
    BoardImport t;
    struct Case {
        const char* name;
        // -9999 stands for a run that imported no folder; 12 is an id that no child has.
        qint32 firstFolder;
        bool withTree;
        bool selected;
    } cases[] = {{"nothing imported", -9999, true, false}, {"no tree", 9, false, false}, {"not under the caret", 12, true, false},
                 {"found", 9, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFolderImporter importer(t.album.store.get(), t.album.settings(), 0);
        importer.firstFolder = c.firstFolder;
        importer.tree = c.withTree ? &tree : nullptr;
        EXPECT_EQ(importer.SelectFirstImportedFolder(), c.selected);
        EXPECT_EQ(tree.currentItem() == root, !c.selected);
        // The caret goes back to the root, because the search starts from the current item and
        // each case needs the same beginning.
        tree.setCurrentItem(root);
    }
}
