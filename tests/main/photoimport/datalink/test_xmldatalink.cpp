// The input-data reader and the link of XML data sets over a real album: what lands in the work
// (work values, photos, files, folders, findings), the keys of repeated values, and sources that
// must be refused with nothing changed.
#include "checkresultlist.h"
#include "datalinkfixture.h"
#include "filepath.h"
#include "resourcestrings.h"
#include "xmldatalinkimporter.h"

#include <QCoreApplication>
#include <QProcess>
#include <sqlite3.h>

using namespace linktest;

namespace {

struct Finding {
    QString place, title, item, content;
    bool operator==(const Finding&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Finding& f)
{
    return o << f.place.toStdString() << " | " << f.title.toStdString() << " | " << f.item.toStdString() << " | " << f.content.toStdString();
}

struct XmlLink : LinkAlbum {
    QList<Finding> findings;
    QList<qint32> linked;
    int run(const QString& source, int conversion = 0)
    {
        CXmlDataLinkImporter importer(&doc, album.store.get());
        importer.showFindings = [this](CCheckResultList& list) {
            for (int n = list.MoveFirst(); n > 0; n = list.MoveNext()) {
                const CheckResultRow& r = list.CurrentRow();
                findings << Finding{r.Place, r.PhotoTitle, r.Item, r.Content};
            }
        };
        const int r = importer.Run(CFilePath(source), CFilePath(book), conversion);
        linked = importer.LinkedPhotoIds();
        return r;
    }
    // A hidden photo's folder value carries the hidden bit (cleared, for the negative folders).
    bool hidden(qint32 id)
    {
        const qint32 v = album.scalar(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toInt();
        const bool bit = (quint32(v) & 0x40000000u) != 0;
        return v >= 0 ? bit : !bit;
    }
};

}  // namespace

TEST(InputDataKeys, RepeatedAndNumberedKeysNameTheirItemAndRow)
{
    struct Case {
        QString key;
        int occurrence;
        QString wantKey;
        int wantOccurrence;
    } cases[] = {
        {"3", 1, "3", 1},      {"9", 1, "9", 1},     {"12", 1, "9", 4},     {"17", 0, "9", 9},   {"12", 3, "9", 3},
        {"18", 1, "18", 1},    {"125", 1, "120", 6}, {"125", 2, "120", 2},  {"100", 1, "100", 1}, {"999", 1, "990", 10},
        {"1000", 1, "1000", 1}, {"x12", 1, "x12", 1},
    };
    for (const Case& c : cases) {
        QString key = c.key;
        int occurrence = c.occurrence;
        CInputDataLinkReader::NormaliseItemKey(key, occurrence);
        EXPECT_EQ(std::pair(key, occurrence), std::pair(c.wantKey, c.wantOccurrence)) << c.key.toStdString() << "/" << c.occurrence;
    }
}

TEST(InputDataKeys, DatesOfEitherWidthAndBothForms)
{
    struct Case {
        QString text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"2004/05/06", true, 2004, 5, 6},
        {"2004-05-06", true, 2004, 5, 6},
        {"20040506", true, 2004, 5, 6},
        {QStringLiteral("２００４／０５／０６"), true, 2004, 5, 6},
        {QStringLiteral("２００４０５０６"), true, 2004, 5, 6},
        {"2004/13/06", false, 0, 0, 0},
        {"2004/5/6", false, 0, 0, 0},
        {QStringLiteral("平成16年5月6日"), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int y = 0, m = 0, d = 0;
        EXPECT_EQ(CInputDataLinkReader::ParseDate(c.text, &y, &m, &d), c.ok) << c.text.toStdString();
        if (c.ok) EXPECT_EQ(std::tuple(y, m, d), std::tuple(c.y, c.m, c.d)) << c.text.toStdString();
    }
}

// A data set of two photos, one with a reference figure, one whose file is missing: the work
// information, the photos' values, files and folders, and every conversion reported once.
TEST(XmlDataLink, WorkInformationPhotosFilesAndFoldersLandInTheWork)
{
    XmlLink t;
    // Present already: a work value that may be changed is never overwritten.
    ASSERT_EQ(t.album.store->ItemValues()->SetWorkItemValue("1007", "既存-1", 0, 1), 0);
    const QString head = item("1009", "河川改修工事") + item("1007", "新-2") + item("1010", "2004.05.06") + item("1006", "abc") +
                         multi("1047", {"護岸工", "築堤工"}) + item("1048", "A型", "InputID");
    const QString files =
        file("F1", "PIC\\a.jpg",
             item("19", "工事") + item("18", "施工状況写真") + item("1", "河川土工") + item("4", "着手前") + item("5", "No.1") +
                 item("6", QStringLiteral("２００４／０５／０７")) + subFile(1, "PIC/ref1.jpg", item("9", "平面図")) +
                 subFile(2, "PIC/missing.jpg", item("9", "断面図"))) +
        file("F2", "PIC/none.jpg", item("4", "完成"));
    const QString source = xmlDataSet(TestEnv::makeFolder("xmlset"), inputData(head, files), {"PIC/a.jpg", "PIC/ref1.jpg"});

    EXPECT_EQ(t.run(source), 1);
    EXPECT_EQ(t.shown(), QStringList{"データリンクが完了しました"});

    // Work information.
    EXPECT_EQ(t.work("1009"), "河川改修工事");
    EXPECT_EQ(t.work("1007"), "既存-1");
    EXPECT_EQ(t.work("1010"), "2004/5/6");
    EXPECT_EQ(t.work("1006"), "");
    EXPECT_EQ(QStringList({t.work("1047", 0, 1), t.work("1047", 0, 2)}), QStringList({"護岸工", "築堤工"}));
    EXPECT_EQ(t.work("1048", 0, 1), "A型") << "read by its InputID";

    // Photos, in file order: values, file, figure, visibility, folders.
    ASSERT_EQ(t.linked.size(), 2);
    const qint32 a = t.linked[0], b = t.linked[1];
    EXPECT_EQ(QStringList({t.photo(a, "4"), t.photo(a, "5"), t.photo(a, "6"), t.photo(a, "9", 0, 1)}),
              QStringList({"着手前", "No.1", "2004/5/7", "平面図"}));
    EXPECT_EQ(t.photo(a, "9", 0, 2), "断面図") << "a missing figure's file does not stop its information";
    EXPECT_EQ(t.album.storedFiles(), QStringList({QStringLiteral("P%1_1.jpg").arg(a), QStringLiteral("P%1_2.jpg").arg(a),
                                                  QStringLiteral("small/S_P%1_1.jpg").arg(a), QStringLiteral("small/S_P%1_2.jpg").arg(a)}));
    EXPECT_EQ(t.album.scalar("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ?", {a}).toString(), QStringLiteral("P%1_1.jpg").arg(a));
    EXPECT_FALSE(t.hidden(a));
    EXPECT_TRUE(t.hidden(b)) << "its file is missing";
    EXPECT_EQ(t.photo(b, "4"), "完成");
    EXPECT_GT(t.album.scalar("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN WHERE PhotoID = ?", {a}).toInt(), 0) << "filed by its classification";
    EXPECT_GT(t.album.scalar("SELECT FolderIDPosition FROM TBL_PHOTO_MAIN WHERE PhotoID = ?", {a}).toInt(), 0) << "filed by its location";

    const QList<Finding> want = {
        {"工事情報", "", "[工事番号] 新-2", "既にデータが存在する為、データの取り込みを行いませんでした。"},
        {"工事情報", "", "[工期開始日] 2004.05.06", "日付チェック：\"2004.05.06\"を\"2004-05-06\"に変換しました。"},
        {"工事情報", "", "[発注年度] abc", "データ型不一致：\"発注年度\"を取り込みが出来ませんでした。"},
        {"写真情報", "a", "", "日付チェック：[撮影年月日]の\"２００４／０５／０７\"を\"2004-05-07\"に変換しました。"},
    };
    EXPECT_EQ(t.findings, want);
}

// A FileID is a key, never part of an expression: quotes, brackets and "or" select only the
// element that carries them, and two elements of one id both become photos without a file.
TEST(XmlDataLink, FileIdsSelectOnlyTheirOwnElement)
{
    XmlLink t;
    const QStringList ids = {R"(a" or "1"="1)", R"(x"]|//RFile[@FileID="c)", "c", "d", "d"};
    QString files;
    for (int k = 0; k < ids.size(); ++k) files += file(ids[k], "PIC/p.jpg", item("4", QStringLiteral("題%1").arg(k)));
    const QString source = xmlDataSet(TestEnv::makeFolder("ids"), inputData({}, files), {"PIC/p.jpg"});

    EXPECT_EQ(t.run(source), 1) << t.shown().join(" / ").toStdString();
    ASSERT_EQ(t.linked.size(), 5);
    QStringList titles, named;
    for (const qint32 id : t.linked) {
        titles << t.photo(id, "4");
        named << t.album.scalar("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ?", {id}).toString();
    }
    EXPECT_EQ(titles.mid(0, 3), QStringList({"題0", "題1", "題2"}));
    EXPECT_EQ(titles[3], titles[4]) << "one id, both elements' items";
    EXPECT_FALSE(named[0].isEmpty());
    EXPECT_FALSE(named[1].isEmpty());
    EXPECT_FALSE(named[2].isEmpty());
    EXPECT_TRUE(named[3].isEmpty() && named[4].isEmpty()) << "an id of two elements names no one file";
    EXPECT_TRUE(t.hidden(t.linked[3]) && t.hidden(t.linked[4]));
}

// Sources refused before anything is written: the work stays as it was, the user is told what
// failed, and the run fails, also as a conversion (which must not end with its success message).
TEST(XmlDataLink, HostileOrBrokenSourcesAreRefusedWithNothingChanged)
{
    const QString good = inputData(item("1009", "工事"), file("F1", "PIC/a.jpg", item("4", "題")));
    struct Case {
        const char* name;
        QString xml;
        bool database;
        int conversion;
        QString says;
    } cases[] = {
        {"truncated input data", good.left(good.size() / 2), true, 0, "入力データを読み込めませんでした。"},
        {"no input data", {}, true, 1, "入力データを読み込めませんでした。"},
        {"photo outside", inputData({}, file("F1", "../outside.jpg")), true, 0, "../outside.jpg"},
        {"figure outside", inputData({}, file("F1", "PIC/a.jpg", subFile(1, "PIC\\..\\..\\x.jpg"))), true, 1, "PIC\\..\\..\\x.jpg"},
        {"absolute path", inputData({}, file("F1", "/etc/hostname")), true, 0, "/etc/hostname"},
        {"no photo database", good, false, 1, "ペルシモXMLのデータではありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlLink t;
        const QString root = TestEnv::makeFolder(QStringLiteral("hostile/") + QString::fromUtf8(c.name));
        xmlDataSet(root, c.xml, {"PIC/a.jpg"}, c.database);
        importtest::cameraJpeg(root + "/outside.jpg", QSize(64, 48));
        if (c.xml.isEmpty()) QFile::remove(root + "/Quistal/pht.xml");
        const auto before = t.snapshot();

        EXPECT_EQ(t.run(root, c.conversion), 0);
        EXPECT_EQ(t.snapshot(), before);
        EXPECT_TRUE(t.linked.isEmpty());
        ASSERT_EQ(t.shown().size(), 2) << t.shown().join(" / ").toStdString();
        EXPECT_TRUE(t.shown()[0].contains(c.says)) << t.shown()[0].toStdString();
        EXPECT_EQ(t.shown()[1], "データリンクは途中で中断されました。");
    }
}

// A value whose row cannot be written is reported, never dropped silently.
TEST(XmlDataLink, AValueThatCannotBeWrittenIsReported)
{
    XmlLink t;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QString(t.album.folder + "Construction.mdb").toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "DROP TABLE TBL_CONSTRUCT_ADDRESS", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    const QString source = xmlDataSet(TestEnv::makeFolder("nowrite"), inputData(item("1050", "東京都") + item("1009", "工事"), {}), {});
    EXPECT_EQ(t.run(source), 1);
    EXPECT_EQ(t.work("1009"), "工事");
    ASSERT_EQ(t.findings.size(), 1);
    EXPECT_EQ(t.findings[0], (Finding{"工事情報", "", "[住所] 東京都", "データの書き込みに失敗しました。"}));
}

// A disk that fills during the link (a small tmpfs under the book, in a mount namespace of the
// test's own): the link stops at the first picture it cannot copy and says so once, naming the
// full disk's folder; it never reports a completed link. The test runs itself again inside
// "unshare -m", where it may mount.
TEST(XmlDataLink, AFullDiskStopsTheLinkAndSaysWhereOnce)
{
    const char* inner = "RZ_DATALINK_SMALL_DISK";
    if (!qEnvironmentVariableIsSet(inner)) {
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            GTEST_SKIP() << "no mount namespace here";
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(inner), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=XmlDataLink.AFullDiskStopsTheLinkAndSaysWhereOnce")});
        ASSERT_TRUE(p.waitForFinished(180000));
        const QString output = QString::fromUtf8(p.readAll());
        if (output.contains(QStringLiteral("cannot mount a tmpfs here"))) GTEST_SKIP() << output.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    // The book on a disk of 6 MB; one picture of 400 KB named by 40 photos: the space asked for
    // at the start is there, the copies need far more.
    const QString book = TestEnv::root() + QStringLiteral("/book");
    QDir().mkpath(book);
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=6m"),
                                                    QStringLiteral("tmpfs"), book}) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), at}); }
    } unmount{book};
    RegisterMainProgramStrings();
    XmlLink t;
    QString files;
    for (int k = 1; k <= 40; ++k) files += file(QStringLiteral("F%1").arg(k), "PIC/a.jpg", item("4", QStringLiteral("写真%1").arg(k)));
    const QString source = TestEnv::makeFolder("xmlset");
    xmlDataSet(source, inputData({}, files), {});
    QByteArray noise(400 << 10, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    writeBytes(source + QStringLiteral("/Quistal/PIC/a.jpg"), noise);

    EXPECT_EQ(t.run(source), 0);
    const QStringList shown = t.shown();
    const QStringList full = shown.filter(QStringLiteral("ドライブの空き容量が不足しています。"));
    ASSERT_EQ(full.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(full[0].contains(QDir::toNativeSeparators(t.album.folder.chopped(1)))) << full[0].toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("データリンクが完了しました"))) << shown.join(u'|').toStdString();
    EXPECT_EQ(shown.last(), QStringLiteral("データリンクは途中で中断されました。"));
    // Stopped at the first photo without its picture: every photo before it has its file.
    ASSERT_GE(t.linked.size(), 2);
    ASSERT_LT(t.linked.size(), 40);
    for (qsizetype i = 0; i + 1 < t.linked.size(); ++i)
        EXPECT_TRUE(QFileInfo::exists(t.album.folder + QStringLiteral("P%1_1.jpg").arg(t.linked[i]))) << t.linked[i];
    EXPECT_TRUE(t.hidden(t.linked.last())) << "the photo without its picture stays hidden";
}
