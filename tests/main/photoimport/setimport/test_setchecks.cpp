// The checks of a delivered set's values and files, as a table: the set spoilt one way, the
// findings the run lists and what the work then holds. Each run is read into an empty work and
// completes; the findings are the only report.
#include "setimportfixture.h"

#include <sys/stat.h>

using namespace setimporttest;

namespace {

// One row of the table. The test hands spoil the first volume folder of a copied set, compares
// findings with the whole list the run returns, then lets holds look into the reopened work. Since
// workEdition comes last and has a default, a row may stop after holds.
struct CheckCase {
    const char* name;
    std::function<void(const QString& volume)> spoil;
    // The comparison is for equality, so the order counts and an unexpected extra line fails the
    // row. An empty list, as in DuplicatePhotoNumber, demands a run without findings.
    QStringList findings;  // "place|file|item|message"
    std::function<void(OpenedWork& w)> holds;
    // Edition of the work that receives the set; the set itself is written in 令和5年3月 whatever
    // stands here. ItemTheWorkLacks sets another edition so that the set carries item 250 and the
    // work does not. It expects two findings because fillWork gives that item the keys 1 and 2.
    QString workEdition = QStringLiteral("令和5年3月");
};

// googletest finds this by argument lookup, so it has to stay in the namespace of CheckCase.
// Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class SetChecks : public ::testing::TestWithParam<CheckCase> {};

// Reads one stored value back through the work's store. The result of the call is dropped, so a
// value that was not stored and one stored empty both come back as an empty string.
QString photoValue(OpenedWork& w, int photoId, const char* item, int key = 0)
{
    QString v;
    w.store->ItemValues()->GetPhotoItemValue(QString::number(photoId), QString::fromLatin1(item), &v, 0, key);
    return v;
}

TEST_P(SetChecks, FindingsAndWhatIsStored)
{
    const CheckCase& c = GetParam();
    // The spoiling works on the copy under "spoilt"; the set the writer made stays as it was.
    const QStringList set = copySet(smallSet(QStringLiteral("令和5年3月"), QStringLiteral("set")), QStringLiteral("spoilt"));
    c.spoil(set[0]);
    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    // The options are filled here and not through importSet, because that helper has no way to
    // pass setEdition, which differs from the work's edition in one row.
    ImportSetRunOptions o;
    o.albumFolder = album;
    o.setFolders = set;
    o.edition = c.workEdition;
    o.setEdition = QStringLiteral("令和5年3月");
    QString log;
    QTextStream out(&log);
    const ImportSetRunResult r = RunSetImport(o, out);
    out.flush();
    // A failed run stops the test here, since the checks that follow read the databases the run
    // should have filled.
    ASSERT_TRUE(r.ok) << r.error.toStdString() << '\n' << log.toStdString();
    EXPECT_EQ(r.findingTexts, c.findings) << log.toStdString();
    // The work is opened with its own edition, not the set's, because the store loads its item
    // definitions from that edition's standard folder.
    OpenedWork w(c.workEdition, album);
    // A spoilt picture, drawing or value never costs a photo its row: each case must still end
    // with the three photos smallSet writes by default.
    EXPECT_EQ(w.photoCount(), 3);
    c.holds(w);
}

const QString kLongTitle = QString(130, QChar(0x3042));  // あ x 130: 260 bytes

INSTANTIATE_TEST_SUITE_P(
    Sets, SetChecks,
    ::testing::Values(
        CheckCase{"MissingPicture", [](const QString& v) { QFile::remove(v + QStringLiteral("/PHOTO/PIC/P0000002.JPG")); },
                  {QStringLiteral("写真情報|P0000002.JPG||写真ファイルがありません。")},
                  [](OpenedWork& w) {
                      // The photo keeps its row and values, without a file.
                      EXPECT_EQ(w.store->GetPhotoFileName(QStringLiteral("2")), QString());
                      // fillWork counts photos from 0 and the work from 1, so the title given to
                      // photo 1 there is read here as photo 2.
                      EXPECT_EQ(photoValue(w, 2, "4"), QStringLiteral("完成"));
                      EXPECT_FALSE(QFileInfo::exists(w.folder + QStringLiteral("P2_1.JPG")));
                      // The third photo keeps its own number in the stored name; the gap left by
                      // photo 2 is not closed up.
                      EXPECT_TRUE(QFileInfo::exists(w.folder + QStringLiteral("P3_1.JPG")));
                  }},
        CheckCase{"MissingFirstDrawing", [](const QString& v) { QFile::remove(v + QStringLiteral("/PHOTO/DRA/D0000001.JPG")); },
                  {QStringLiteral("写真情報|P0000001.JPG||参考図ファイル\"D0000001.JPG\"がありません。")},
                  [](OpenedWork& w) {
                      // In the stored names _1 is the picture and the drawings follow from _2.
                      // With the first drawing gone the second still becomes P1_3.JPG and does not
                      // move down to P1_2.JPG.
                      EXPECT_FALSE(QFileInfo::exists(w.folder + QStringLiteral("P1_2.JPG")));
                      EXPECT_TRUE(QFileInfo::exists(w.folder + QStringLiteral("P1_3.JPG")));
                  }},
        CheckCase{"DrawingIsAPipe",
                  [](const QString& v) {
                      // The name has to be free first, as mkfifo fails on an existing one. The
                      // ASSERT on the next line leaves only this lambda; the test body runs on,
                      // already marked as failed.
                      QFile::remove(v + QStringLiteral("/PHOTO/DRA/D0000001.JPG"));
                      ASSERT_EQ(::mkfifo(QFile::encodeName(v + QStringLiteral("/PHOTO/DRA/D0000001.JPG")).constData(), 0600), 0);
                  },
                  {QStringLiteral("写真情報|P0000001.JPG||参考図ファイル\"D0000001.JPG\"が通常のファイルではありません。")},
                  [](OpenedWork& w) {
                      EXPECT_FALSE(QFileInfo::exists(w.folder + QStringLiteral("P1_2.JPG")));
                      EXPECT_TRUE(QFileInfo::exists(w.folder + QStringLiteral("P1_3.JPG")));
                  }},
        // Names that are no file of the drawing folder: each named with why, the drawing not taken.
        CheckCase{"DrawingNamesThatAreNoFileName",
                  [](const QString& v) {
                      photoXml(v, [](QString& t) {
                          // This path leads to a picture that does exist in the set, so the
                          // drawing is turned down for the folder in its name and not for a file
                          // that cannot be found.
                          t.replace(QStringLiteral(">D0000001.JPG<"), QStringLiteral(">../PIC/P0000001.JPG<"));
                          // Written as a character reference because the XML is saved in code page
                          // 932, which has no é. The finding shows the letter itself, so the name
                          // is judged after the reference is resolved.
                          t.replace(QStringLiteral(">D0000002.JPG<"), QStringLiteral(">D&#xE9;.JPG<"));
                      });
                  },
                  {QStringLiteral("写真情報|P0000001.JPG||参考図ファイル名\"../PIC/P0000001.JPG\"にフォルダが含まれています（ファイル名だけが使えます）。参考図は取り込みません。"),
                   QStringLiteral("写真情報|P0000001.JPG||参考図ファイル名\"D\u00E9.JPG\"に Shift_JIS で表せない文字が含まれています。参考図は取り込みません。")},
                  [](OpenedWork& w) {
                      EXPECT_FALSE(QFileInfo::exists(w.folder + QStringLiteral("P1_2.JPG")));
                      EXPECT_FALSE(QFileInfo::exists(w.folder + QStringLiteral("P1_3.JPG")));
                  }},
        CheckCase{"DrawingNameOfDots",
                  [](const QString& v) { photoXml(v, [](QString& t) { t.replace(QStringLiteral(">D0000002.JPG<"), QStringLiteral(">..<")); }); },
                  {QStringLiteral("写真情報|P0000001.JPG||参考図ファイル名\"..\"はファイルの名前ではありません。参考図は取り込みません。")},
                  [](OpenedWork& w) { EXPECT_TRUE(QFileInfo::exists(w.folder + QStringLiteral("P1_2.JPG"))); }},
        // A drawing that names other files is stored with its own text only, and the findings say so.
        CheckCase{"DrawingNamingOtherFiles",
                  [](const QString& v) {
                      // Two of the three references lead out of the drawing, one by xlink:href and
                      // one by plain href, which gives the 2 in the finding. The third, #g, points
                      // within the drawing and must survive.
                      ASSERT_TRUE(picturetest::writeFile(
                          v + QStringLiteral("/PHOTO/DRA/D0000001.SVG"),
                          "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='40' height='30'>"
                          "<rect width='40' height='30' fill='green'/><image width='9' height='9' xlink:href='/etc/hostname'/>"
                          "<image width='9' height='9' href='file:///outside/B.JPG'/><use xlink:href='#g'/><text x='2' y='20'>図</text></svg>"));
                      photoXml(v, [](QString& t) { t.replace(QStringLiteral(">D0000001.JPG<"), QStringLiteral(">D0000001.SVG<")); });
                  },
                  {QStringLiteral("写真情報|P0000001.JPG||参考図ファイル\"D0000001.SVG\"が図面の外のファイルやアドレスを参照していたため、その参照（2 件）を取り除いて取り込みました。")},
                  [](OpenedWork& w) {
                      const QByteArray stored = readAll(w.folder + QStringLiteral("P1_2.SVG"));
                      EXPECT_TRUE(stored.contains("<rect")) << stored.toStdString();
                      EXPECT_TRUE(stored.contains("#g")) << stored.toStdString();
                      EXPECT_FALSE(stored.contains("hostname")) << stored.toStdString();
                      EXPECT_FALSE(stored.contains("outside")) << stored.toStdString();
                  }},
        CheckCase{"ValueTooLong",
                  [](const QString& v) {
                      photoXml(v, [](QString& t) {
                          t.replace(QStringLiteral("<写真タイトル>掘削状況</写真タイトル>"), QStringLiteral("<写真タイトル>") + kLongTitle + QStringLiteral("</写真タイトル>"));
                      });
                  },
                  {QStringLiteral("写真情報|P0000001.JPG|[写真タイトル]|項目の文字列長が上限を超えていた為、適切な長さへ変更しました。")},
                  [](OpenedWork& w) { EXPECT_EQ(photoValue(w, 1, "4"), QString(127, QChar(0x3042))); }},
        CheckCase{"BadDate",
                  [](const QString& v) {
                      photoXml(v, [](QString& t) {
                          // The first photo has the same date, so the search starts at the third
                          // photo's serial number and only the ten characters found there are
                          // replaced. A replace by text would spoil the first photo as well.
                          const int third = t.indexOf(QStringLiteral("<シリアル番号>3<"));
                          t.replace(t.indexOf(QStringLiteral("2024-05-03"), third), 10, QStringLiteral("2024-13-45"));
                      });
                  },
                  {QStringLiteral("写真情報|P0000003.JPG|[撮影年月日]|項目に設定されているデータの表現が適切ではありません。")},
                  [](OpenedWork& w) {
                      // The bad date is dropped and not corrected to a near one. Photo 1 shows the
                      // stored form of a good date: 2024-05-03 in the set becomes 2024/5/3.
                      EXPECT_EQ(photoValue(w, 3, "6"), QString());
                      EXPECT_EQ(photoValue(w, 1, "6"), QStringLiteral("2024/5/3"));
                  }},
        CheckCase{"ItemTheWorkLacks", [](const QString&) {
                      // The work's own standard has no 工種区分予備.
                      execOn(TestEnv::shippedStandardFolder(QStringLiteral("平成28年3月")) + QStringLiteral("/") + kStandardName +
                                 QStringLiteral("平成28年3月.MDB"),
                             QStringLiteral("DELETE FROM TBL_FORMAT_CATEGORY WHERE ItemID = 250"));
                  },
                  {QStringLiteral("写真情報|P0000001.JPG|[工種区分予備[1]]|作成中納品データに、項目がありません。"),
                   QStringLiteral("写真情報|P0000001.JPG|[工種区分予備[2]]|作成中納品データに、項目がありません。")},
                  [](OpenedWork& w) { EXPECT_EQ(photoValue(w, 1, "4"), QStringLiteral("掘削状況")); }, QStringLiteral("平成28年3月")},
        CheckCase{"DuplicatePhotoNumber",
                  [](const QString& v) {
                      photoXml(v, [](QString& t) {
                          t.replace(QStringLiteral("P0000002.JPG"), QStringLiteral("P0000001.JPG"));
                          // Picture name and serial number are both doubled, so nothing in the
                          // set's numbering tells the two photos apart. They must still get
                          // separate ids, files and values.
                          t.replace(QStringLiteral("<シリアル番号>2<"), QStringLiteral("<シリアル番号>1<"));
                      });
                  },
                  {},
                  [](OpenedWork& w) {
                      // Two photos of one file: each its own stored copy.
                      EXPECT_EQ(readAll(w.folder + QStringLiteral("P1_1.JPG")), readAll(w.folder + QStringLiteral("P2_1.JPG")));
                      EXPECT_EQ(photoValue(w, 2, "4"), QStringLiteral("完成"));
                  }},
        CheckCase{"FourLetterExtension",
                  [](const QString& v) {
                      // The file is renamed along with its name in the XML; with only one of the
                      // two changed, the row would test a missing picture instead.
                      QFile::rename(v + QStringLiteral("/PHOTO/PIC/P0000003.JPG"), v + QStringLiteral("/PHOTO/PIC/P0000003.jpeg"));
                      photoXml(v, [](QString& t) { t.replace(QStringLiteral("P0000003.JPG"), QStringLiteral("P0000003.jpeg")); });
                  },
                  {},
                  [](OpenedWork& w) {
                      EXPECT_TRUE(QFileInfo::exists(w.folder + QStringLiteral("P3_1.jpeg")));
                      EXPECT_EQ(w.store->GetPhotoFileName(QStringLiteral("3")), QStringLiteral("P3_1.jpeg"));
                  }}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

}  // namespace
