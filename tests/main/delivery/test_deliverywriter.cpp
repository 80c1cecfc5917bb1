// The delivery writer over a small work of each shipped edition: the set against expected files
// byte for byte, both XML files valid against the DTDs written beside them, and the standard's
// naming rules on every name and value of the set.
#include "deliveryfixture.h"
#include "strictxml.h"
#include "xmldocument.h"

#include <QImageReader>
#include <QRegularExpression>

using namespace deliverytest;

namespace {

// Three photos: the first with two drawings (a JPEG and a PNG that must become a JPEG), titles,
// classification, reserve rows and flags; the second with its own submission flag; the third
// with nothing but its picture. Work information with two work-type rows and a negative
// boundary coordinate.
void fillSmallWork(DeliveryWork& w)
{
    // Photos are addressed by position from 0, so what is set here on photo 0 is looked for later
    // under serial number 1 and P0000001.JPG. The same helper serves works of three and of four
    // photos, and it fills only the first two.
    w.setPhoto(0, QStringLiteral("19"), QStringLiteral("工事"));
    w.setPhoto(0, QStringLiteral("18"), QStringLiteral("施工状況写真"));
    w.setPhoto(0, QStringLiteral("1"), QStringLiteral("道路土工"));
    w.setPhoto(0, QStringLiteral("2"), QStringLiteral("掘削工"));
    w.setPhoto(0, QStringLiteral("4"), QStringLiteral("掘削状況"));
    // Dates go in with slashes, while the naming test accepts only hyphens in 撮影年月日, a form such
    // as 2024-05-03. The writer therefore has to convert them, and a date passed through unchanged
    // would fail there.
    w.setPhoto(0, QStringLiteral("6"), QStringLiteral("2024/05/03"));
    w.setPhoto(0, QStringLiteral("1085"), QStringLiteral("1"));
    w.setPhoto(0, QStringLiteral("1412"), QStringLiteral("0"));
    // The last argument is a row number counted from 1, which lets one key hold several values for
    // the same photo.
    w.setPhoto(0, QStringLiteral("250"), QStringLiteral("予備一"), 1);
    w.setPhoto(0, QStringLiteral("250"), QStringLiteral("予備二"), 2);
    w.addDrawing(0, QStringLiteral("zu1.jpg"));
    w.addDrawing(0, QStringLiteral("zu2.png"));
    w.setPhoto(0, QStringLiteral("9"), QStringLiteral("位置図"), 1);
    w.setPhoto(0, QStringLiteral("9"), QStringLiteral("平面図"), 2);
    w.setPhoto(1, QStringLiteral("19"), QStringLiteral("工事"));
    w.setPhoto(1, QStringLiteral("4"), QStringLiteral("完成"));
    w.setPhoto(1, QStringLiteral("6"), QStringLiteral("2024/06/10"));
    w.setPhoto(1, QStringLiteral("1412"), QStringLiteral("1"));
    w.setWork(QStringLiteral("1006"), QStringLiteral("2024"));
    w.setWork(QStringLiteral("1007"), QStringLiteral("R6-001"));
    w.setWork(QStringLiteral("1009"), QStringLiteral("市道改良工事"));
    w.setWork(QStringLiteral("1045"), QStringLiteral("道路"));
    w.setWork(QStringLiteral("1046"), QStringLiteral("土木工事業"));
    // Keys 1047 and 1048 belong together by row number: 道路土工 with 掘削 in row 1, 舗装工 with アスファルト in
    // row 2. Changing a row number in one key alone would split a pair.
    w.setWork(QStringLiteral("1047"), QStringLiteral("道路土工"), 1);
    w.setWork(QStringLiteral("1048"), QStringLiteral("掘削"), 1);
    w.setWork(QStringLiteral("1047"), QStringLiteral("舗装工"), 2);
    w.setWork(QStringLiteral("1048"), QStringLiteral("アスファルト"), 2);
    w.setWork(QStringLiteral("1049"), QStringLiteral("13101"), 1);
    w.setWork(QStringLiteral("1050"), QStringLiteral("東京都千代田区"), 1);
    w.setWork(QStringLiteral("1010"), QStringLiteral("2024/04/01"));
    w.setWork(QStringLiteral("1011"), QStringLiteral("2025/03/31"));
    w.setWork(QStringLiteral("1051"), QStringLiteral("道路改良"));
    w.setWork(QStringLiteral("1061"), QStringLiteral("01"));
    w.setWork(QStringLiteral("1036"), QStringLiteral("1394512"));
    w.setWork(QStringLiteral("1037"), QStringLiteral("1394600"));
    w.setWork(QStringLiteral("1038"), QStringLiteral("354100"));
    // No assertion names this value. Its minus sign is covered only by the comparison with the
    // expected files and by the validation of the XML.
    w.setWork(QStringLiteral("1039"), QStringLiteral("-12"));
    w.setWork(QStringLiteral("1012"), QStringLiteral("市区町村"));
    w.setWork(QStringLiteral("1013"), QStringLiteral("東京都"));
    w.setWork(QStringLiteral("1014"), QStringLiteral("千代田区"));
    w.setWork(QStringLiteral("1015"), QStringLiteral("13101000"));
    w.setWork(QStringLiteral("1040"), QStringLiteral("株式会社テスト建設"));
    w.setWork(QStringLiteral("1088"), QStringLiteral("土木"));
}

// The parameter is the edition's name. It selects the edition of the work, the index DTD expected
// in the set and the folder of expected files, so the same spelling has to fit all three.
class DeliveryEdition : public ::testing::TestWithParam<QString> {};

// Runs the writer once with its default options and then looks at the result from four sides: the
// exact list of files, the bytes of both XML files, loading through the program's own XML class,
// and a separate strict reader. A fault that the writer and the program's reader share can still
// show up in the last one.
TEST_P(DeliveryEdition, SmallWorkGivesTheExpectedSetThatTheDtdsAccept)
{
    DeliveryWork w(GetParam(), 3);
    fillSmallWork(w);
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    CDeliveryXmlWriter writer(w.context());
    writer.OutputFolder = out;
    ASSERT_EQ(writer.Run(), DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts().isEmpty());

    // Splitting is left at its default here, and the whole set is expected in the single volume
    // folder numbered 1.
    const QString v = out + QStringLiteral("/写真納品物_[1]");
    // Of the two DTDs only the one for the index differs between the editions; PHOTO05.DTD is
    // expected for both.
    const QString dtd = GetParam() == QStringLiteral("平成28年3月") ? QStringLiteral("INDEX_C04.DTD") : QStringLiteral("INDEX_C05.DTD");
    // The lists are compared whole and in order, so a stray extra file fails the test just as a
    // missing one does. The PNG drawing has to appear as D0000002.JPG.
    EXPECT_EQ(filesBelow(out), QStringList({QStringLiteral("写真納品物_[1]/INDEX_C.XML"), QStringLiteral("写真納品物_[1]/") + dtd,
                                            QStringLiteral("写真納品物_[1]/PHOTO/DRA/D0000001.JPG"), QStringLiteral("写真納品物_[1]/PHOTO/DRA/D0000002.JPG"),
                                            QStringLiteral("写真納品物_[1]/PHOTO/PHOTO.XML"), QStringLiteral("写真納品物_[1]/PHOTO/PHOTO05.DTD"),
                                            QStringLiteral("写真納品物_[1]/PHOTO/PIC/P0000001.JPG"), QStringLiteral("写真納品物_[1]/PHOTO/PIC/P0000002.JPG"),
                                            QStringLiteral("写真納品物_[1]/PHOTO/PIC/P0000003.JPG")}));
    // The converted drawing is a JPEG.
    EXPECT_EQ(QImageReader(v + QStringLiteral("/PHOTO/DRA/D0000002.JPG")).format(), QByteArray("jpeg"));

    // The macro must expand to a string literal, since it is joined to the slash at compile time.
    const QString expected = QStringLiteral(RZ_DELIVERY_EXPECTED "/") + GetParam();
    for (const QString& f : {QStringLiteral("INDEX_C.XML"), QStringLiteral("PHOTO/PHOTO.XML")}) {
        const QByteArray got = readAll(v + u'/' + f);
        // Being set is enough, whatever the value, even 0. The output is then stored as the new
        // expected file before the comparison below reads it back, so in such a run the comparison
        // says nothing about correctness, and the rewritten files need to be looked at by hand.
        if (qEnvironmentVariableIsSet("RZ_WRITE_EXPECTED")) {
            QDir().mkpath(QFileInfo(expected + u'/' + f).absolutePath());
            QFile e(expected + u'/' + f);
            e.open(QIODevice::WriteOnly);
            e.write(got);
        }
        EXPECT_EQ(got, readAll(expected + u'/' + f)) << f.toStdString();
        // Loading validates against the DTD the set carries beside the file.
        CXmlDocument doc;
        EXPECT_EQ(doc.Load(v + u'/' + f), 0) << doc.LastErrorText().toStdString();
    }
    // A strict reader (libxml2's own Shift_JIS, the DTDs beside the files) reads both.
    int files = 0;
    EXPECT_EQ(strictxml::setProblems(out, &files), QStringList());
    // Guards the check above: an empty problem list would also come from a reader that found no
    // XML file to read. The two are INDEX_C.XML and PHOTO.XML.
    EXPECT_EQ(files, 2);
}

// Adding an edition here also needs its folder of expected files and a look at the DTD choice in
// the test, which gives INDEX_C05.DTD to every name except 平成28年3月.
INSTANTIATE_TEST_SUITE_P(ShippedEditions, DeliveryEdition, ::testing::Values(QStringLiteral("平成28年3月"), QStringLiteral("令和5年3月")));

// Every element text of the photo XML that the standard constrains, checked against its rule.
TEST(DeliveryNaming, SetFollowsTheStandardsNamingRules)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 4);
    fillSmallWork(w);
    w.setPhoto(2, QStringLiteral("1085"), QStringLiteral("0"));
    w.setPhoto(3, QStringLiteral("6"), QStringLiteral("2024/12/31"));
    // A name given by another system, with a line break and a tab in it.
    w.setPhoto(1, QStringLiteral("1017"), QStringLiteral("IMG\n_\t2.JPG"));
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    CDeliveryXmlWriter writer(w.context());
    writer.OutputFolder = out;
    ASSERT_EQ(writer.Run(), DeliveryRunResult::Completed);
    bool noted = false;
    // Cleaning the name counts as a change and not as a problem: the run still has to end as
    // Completed, and the note is found among the writer's change rows.
    for (const CheckResultRow& row : writer.Changes()) noted = noted || row.Content.contains(QStringLiteral("ファイル名の改行とタブを取り除いて出力しました。"));
    EXPECT_TRUE(noted);
    CXmlDocument doc;
    ASSERT_EQ(doc.Load(out + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML")), 0);
    struct Rule {
        const char* xpath;
        const char* pattern;
    };
    // Patterns are anchored at both ends, so the whole text must fit. The two flag rules accept 0,
    // 1 or nothing, because not every photo has its flags set. The media number can only be 1, as
    // the set is not split.
    const Rule rules[] = {
        {"//写真ファイル名", "^P[0-9]{7}\\.JPG$"},     {"//参考図ファイル名", "^D[0-9]{7}\\.JPG$"},
        {"//撮影年月日", "^[0-9]{4}-[0-9]{2}-[0-9]{2}$"}, {"//代表写真", "^[01]?$"},
        {"//提出頻度写真", "^[01]?$"},                     {"//メディア番号", "^1$"},
        {"//写真フォルダ名", "^PHOTO/PIC$"},               {"//参考図フォルダ名", "^PHOTO/DRA$"},
        {"//写真ファイル日本語名", "^[^\\t\\r\\n]*$"},
    };
    for (const Rule& r : rules) {
        ASSERT_EQ(doc.SelectNodes(QString::fromUtf8(r.xpath)), 1);
        // Without this an element missing from the XML would pass, since the loop below would have
        // no node to test.
        ASSERT_GT(doc.GetNodeCount(), 0) << r.xpath;
        const QRegularExpression re(QString::fromUtf8(r.pattern));
        while (doc.NextNode() == XmlResult::Ok) {
            QString t;
            doc.GetNodeText(512, &t);
            EXPECT_TRUE(re.match(t).hasMatch()) << r.xpath << " " << t.toStdString();
        }
        doc.ReleaseSelection();
    }
    // Serial numbers from 1 without gaps, each naming its own file.
    ASSERT_EQ(doc.SelectNodes(QStringLiteral("//シリアル番号")), 1);
    // The counter starts at 1 and moves with the nodes, so a gap, a repeat or a wrong order shows
    // at the first node affected. Padding to seven digits turns 3 into P0000003.JPG.
    for (int i = 1; doc.NextNode() == XmlResult::Ok; ++i) {
        QString t;
        doc.GetNodeText(64, &t);
        EXPECT_EQ(t, QString::number(i));
        EXPECT_TRUE(QFile::exists(out + QStringLiteral("/写真納品物_[1]/PHOTO/PIC/P%1.JPG").arg(i, 7, 10, QLatin1Char('0'))));
    }
    doc.ReleaseSelection();
}

// The creation orders over photos whose shooting dates run against their classification order.
TEST(DeliveryOrders, PhotosInTheChosenOrder)
{
    // Titles follow the position and dates do not: A is July, B is May, C is June. An order by
    // date therefore gives B C A and cannot be mistaken for the order of position.
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    const QStringList titles = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QStringList dates = {QStringLiteral("2024/07/01"), QStringLiteral("2024/05/01"), QStringLiteral("2024/06/01")};
    for (int i = 0; i < 3; ++i) {
        w.setPhoto(i, QStringLiteral("4"), titles[i]);
        w.setPhoto(i, QStringLiteral("6"), dates[i]);
    }
    struct Case {
        int order;
        QList<int> album;  // photo positions of the album order
        DeliveryRunResult result;
        const char* titles;
    };
    // Only order 3 follows the dates. Order 4 takes the album list as it is: positions 2, 0, 2
    // give C A C, so a photo listed twice is delivered twice and B, which is not listed, is left
    // out.
    const Case cases[] = {
        {1, {}, DeliveryRunResult::Completed, "A B C"},
        {2, {}, DeliveryRunResult::Completed, "A B C"},
        {3, {}, DeliveryRunResult::Completed, "B C A"},
        {4, {2, 0, 2}, DeliveryRunResult::Completed, "C A C"},
        {5, {}, DeliveryRunResult::Completed, "A B C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        ScriptedMessages messages;
        const QString out = TestEnv::makeFolder(QStringLiteral("order%1").arg(c.order));
        DeliveryContext context = w.context();
        QList<qint32> album;
        // The callback has to return photo ids, so the positions of the table are translated
        // first. The lambda keeps its own copy of the list, and it is set before the writer is
        // built from the context.
        for (int p : c.album) album << w.photoIds[p];
        context.albumOrderPhotoIds = [album] { return album; };
        CDeliveryXmlWriter writer(context);
        writer.OutputFolder = out;
        writer.CreationOrder = c.order;
        EXPECT_EQ(writer.Run(), c.result);
        CXmlDocument doc;
        QStringList got;
        // If loading or selecting fails, the list stays empty and the comparison below fails for
        // this case, while the remaining orders still run.
        if (doc.Load(out + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML")) == 0 && doc.SelectNodes(QStringLiteral("//写真タイトル")) == 1)
            while (doc.NextNode() == XmlResult::Ok) {
                QString t;
                doc.GetNodeText(64, &t);
                got << t;
            }
        EXPECT_EQ(got.join(u' '), QString::fromUtf8(c.titles));
    }
}

// A list that cannot be read is reported; it is not a work without photos.
TEST(DeliveryOrders, UnreadableListIsReported)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    // The database is overwritten after the work has been made and closed before the run, so the
    // writer meets the spoilt bytes on disk. The test relies on order 2 needing this file.
    QFile spoilt(w.folder + QStringLiteral("PhotoPoint.mdb"));
    ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    spoilt.write("not a database");
    spoilt.close();
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    CDeliveryXmlWriter writer(w.context());
    writer.OutputFolder = out;
    writer.CreationOrder = 2;
    EXPECT_EQ(writer.Run(), DeliveryRunResult::Failed);
    EXPECT_EQ(messages.texts(), QStringList({QStringLiteral("写真の一覧を読み込めませんでした。")}));
    // A failed run must leave no file behind, which means the list has to be read before anything
    // is written to the output folder.
    EXPECT_EQ(filesBelow(out), QStringList());
}

TEST(DeliveryNaming, NamesTable)
{
    struct Case {
        QString prefix;
        int serial;
        QString ext;
        int kinds;
        QString expected;
    };
    // The last number decides the letter case of the whole name: 5 gives capitals, 3 small
    // letters, and 7 leaves prefix and extension as passed, so .Jpg stays .Jpg. Serials are padded
    // to seven digits, 12 becoming 0000012, and an empty extension adds no dot.
    const Case cases[] = {
        {QStringLiteral("P"), 1, QStringLiteral(".jpg"), 5, QStringLiteral("P0000001.JPG")},
        {QStringLiteral("P"), 1234567, QStringLiteral(".JPG"), 3, QStringLiteral("p1234567.jpg")},
        {QStringLiteral("p"), 12, QStringLiteral(".Jpg"), 7, QStringLiteral("p0000012.Jpg")},
        {QStringLiteral("D"), 3, QString(), 5, QStringLiteral("D0000003")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDeliveryXmlWriter::DeliveryFileName(c.prefix, c.serial, c.ext, c.kinds), c.expected) << c.expected.toStdString();

    // A numbered element's name is text: only its one integer conversion takes the index.
    EXPECT_EQ(CDeliveryXmlWriter::NumberedName(QStringLiteral("予備%d"), 3), QStringLiteral("予備3"));
    EXPECT_EQ(CDeliveryXmlWriter::NumberedName(QStringLiteral("予備%02d"), 3), QStringLiteral("予備03"));
    // The %s and %n must come out untouched. A printf-style call given this name would look for
    // arguments that were not passed, so the index has to be put in as plain text.
    EXPECT_EQ(CDeliveryXmlWriter::NumberedName(QStringLiteral("a%s%d%n"), 4), QStringLiteral("a%s4%n"));

    // The type comes from the extension, in capitals or small letters. An unknown extension and a
    // name without one both fall back to application/octet-stream.
    EXPECT_EQ(CDeliveryXmlWriter::GetMimeType(QStringLiteral("P0000001.jpeg")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(CDeliveryXmlWriter::GetMimeType(QStringLiteral("D0000001.TIFF")), QStringLiteral("image/tiff"));
    EXPECT_EQ(CDeliveryXmlWriter::GetMimeType(QStringLiteral("x.svg")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(CDeliveryXmlWriter::GetMimeType(QStringLiteral("noext")), QStringLiteral("application/octet-stream"));
}

}  // namespace
