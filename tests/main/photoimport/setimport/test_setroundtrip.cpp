// A work's set written by the delivery output and read back into an empty work of the same
// standard gives the same set again: photos and drawings by file hash, photo information and
// construction information by the XML the writer makes of them. Both shipped editions, and a set
// split over two media.
#include "setimportfixture.h"

#include <QImage>
#include <QProcess>

using namespace setimporttest;

namespace {

struct RoundTrip {
    const char* name;
    QString edition;
    qint64 split;  // bytes a volume; -1 no split
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class SetRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SetRoundTrip, SetReadBackIsWrittenAgainTheSame)
{
    const RoundTrip& c = GetParam();
    const QStringList volumes = smallSet(c.edition, QStringLiteral("set"), 3, c.split);
    ASSERT_EQ(volumes.size(), c.split >= 0 ? 2 : 1);
    const QString album = TestEnv::makeFolder(QStringLiteral("imported"));
    QString log;
    const ImportSetRunResult r = importSet(album, volumes, c.edition, &log);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(r.photos, 3);
    EXPECT_EQ(r.findingTexts, QStringList()) << log.toStdString();
    // A split set asks once for the second medium.
    EXPECT_EQ(log.count(QStringLiteral("データが分割されています。")), c.split >= 0 ? 1 : 0) << log.toStdString();
    // No work copy of the set's XML or DTDs stays in the album folder.
    for (const QString& f : filesBelow(album)) EXPECT_FALSE(f.endsWith(QLatin1String(".XML")) || f.endsWith(QLatin1String(".DTD"))) << f.toStdString();

    QStringList again;
    {
        OpenedWork w(c.edition, album);
        EXPECT_EQ(w.photoCount(), 3);
        ScriptedMessages messages;
        CDeliveryXmlWriter writer(w.context());
        writer.OutputFolder = TestEnv::makeFolder(QStringLiteral("again"));
        ASSERT_EQ(writer.Run(), DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
        again << writer.OutputFolder + QStringLiteral("/写真納品物_[1]");
    }
    const SetPhotos before = setPhotos(volumes), after = setPhotos(again);
    EXPECT_EQ(after.elements.keys(), QStringList({QStringLiteral("IMG_1"), QStringLiteral("IMG_2"), QStringLiteral("IMG_3")}));
    for (auto it = before.elements.cbegin(); it != before.elements.cend(); ++it)
        EXPECT_EQ(after.elements.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    EXPECT_EQ(after.head.toStdString(), before.head.toStdString());
    // Pictures and drawings by hash: three photos, two drawings of the first.
    EXPECT_EQ(after.files, before.files);
    EXPECT_EQ(before.files.size(), 5);
    EXPECT_FALSE(before.files.values().contains("missing"));
    // The construction information.
    EXPECT_EQ(withoutMedia(readAll(again[0] + QStringLiteral("/INDEX_C.XML"))).toStdString(),
              withoutMedia(readAll(volumes[0] + QStringLiteral("/INDEX_C.XML"))).toStdString());
}

INSTANTIATE_TEST_SUITE_P(ShippedEditions, SetRoundTrip,
                         ::testing::Values(RoundTrip{"H28", QStringLiteral("平成28年3月"), -1}, RoundTrip{"R5", QStringLiteral("令和5年3月"), -1},
                                           RoundTrip{"R5split", QStringLiteral("令和5年3月"), 5120 + 3 * 4096 + 2 * 4096 + 3 * 4096}),
                         [](const ::testing::TestParamInfo<RoundTrip>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A split set asks for its second medium; a PHOTO.XML of another set offered there is refused
// with a warning and asked for again, and the right medium then completes the set.
TEST(SetMedia, AnotherSetOnTheNextMediumIsRefusedAndAskedAgain)
{
    const QString edition = QStringLiteral("令和5年3月");
    const QStringList volumes = smallSet(edition, QStringLiteral("split"), 3, 5120 + 3 * 4096 + 2 * 4096 + 3 * 4096);
    ASSERT_EQ(volumes.size(), 2);
    const QStringList other = copySet(volumes, QStringLiteral("other"));
    photoXml(other[1], [](QString& t) { t.replace(QStringLiteral("完成"), QStringLiteral("別の工事の完成")); });
    QString log;
    const ImportSetRunResult r = importSet(TestEnv::makeFolder(QStringLiteral("work")), {volumes[0], other[1], volumes[1]}, edition, &log);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << '\n' << log.toStdString();
    EXPECT_EQ(r.photos, 3);
    EXPECT_EQ(log.count(QStringLiteral("現在、読込んでいる納品データと選択のデータが異なります。")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("データが分割されています。")), 1) << log.toStdString();
}

// A photo whose necessary items (大分類, title, date, 代表写真, 提出頻度写真) all came in is
// complete in the saved work; the one that lacks some is not.
TEST(SetCompleteness, PhotosWithEveryNecessaryItemAreComplete)
{
    const QString edition = QStringLiteral("令和5年3月");
    const QString work = TestEnv::makeFolder(QStringLiteral("work"));
    QString log;
    ASSERT_TRUE(importSet(work, smallSet(edition, QStringLiteral("set")), edition, &log).ok) << log.toStdString();
    OpenedWork w(edition, work);
    CDaoDatabase* photos = w.pool->GetDatabase(w.folder + QStringLiteral("Photo.mdb"));
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT NecessaryItemInput FROM TBL_PHOTO_MAIN WHERE ID_4 = ?"), {QStringLiteral("掘削状況")}).toInt(), 1);
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT NecessaryItemInput FROM TBL_PHOTO_MAIN WHERE ID_4 = ?"), {QStringLiteral("完成")}).toInt(), 1);
    // The photo with nothing but its picture lacks 大分類 and its date.
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE NecessaryItemInput = 0")).toInt(), 1);
}

// A split set whose second medium is not given: the tool stops at the question for it, saves
// nothing of the first medium and ends as a failure that says why.
TEST(SetMedia, AMissingMediumKeepsNothingAndFails)
{
    const QString edition = QStringLiteral("令和5年3月");
    const QStringList volumes = smallSet(edition, QStringLiteral("split"), 3, 5120 + 3 * 4096 + 2 * 4096 + 3 * 4096);
    ASSERT_EQ(volumes.size(), 2);
    const QString work = TestEnv::makeFolder(QStringLiteral("work"));
    // A work that holds a set already.
    ASSERT_TRUE(importSet(work, smallSet(edition, QStringLiteral("whole"), 1), edition).ok);
    const QStringList before = workState(work, edition);
    QString log;
    const ImportSetRunResult r = importSet(work, {volumes[0]}, edition, &log);
    EXPECT_FALSE(r.ok) << log.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("split over more media"))) << r.error.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("データが分割されています。")), 1) << log.toStdString();
    EXPECT_EQ(workState(work, edition), before);
}

}  // namespace

namespace {

// tools/importset renders a drawing (SVG) of the set into its small image as the program's
// import does, in place of the icon that stands in for it during the run. The delivery output
// writes drawings as JPEG: the set's drawing is made an SVG file by hand.
TEST(SetDrawings, ToolRendersSvgDrawingsIntoTheirSmallImages)
{
    const QString edition = QStringLiteral("令和5年3月");
    QStringList volumes;
    {
        DeliveryWork w(edition, 1);
        w.setPhoto(0, QStringLiteral("19"), QStringLiteral("工事"));
        w.addDrawing(0, QStringLiteral("zu.jpg"));
        volumes = writeSet(w, TestEnv::makeFolder(QStringLiteral("set")));
    }
    ASSERT_EQ(volumes.size(), 1);
    const QString dra = volumes[0] + QStringLiteral("/PHOTO/DRA/");
    ASSERT_TRUE(QFile::remove(dra + QStringLiteral("D0000001.JPG")));
    ASSERT_TRUE(picturetest::writeFile(dra + QStringLiteral("D0000001.SVG"),
                                       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 300'><rect width='400' height='300' fill='red'/></svg>"));
    editXml(volumes[0] + QStringLiteral("/PHOTO/PHOTO.XML"), [](QString& t) { t.replace(QStringLiteral("D0000001.JPG"), QStringLiteral("D0000001.SVG")); });
    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the tool needs no display of its own
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(IMPORTSET_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), album, volumes[0]});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();

    const QStringList drawings = QDir(album).entryList({QStringLiteral("*.svg")}, QDir::Files);
    ASSERT_EQ(drawings.size(), 1) << filesBelow(volumes[0]).join(u' ').toStdString() << '\n' << filesBelow(album).join(u' ').toStdString();
    const QImage small(album + QStringLiteral("/small/S_") + QFileInfo(drawings[0]).completeBaseName() + QStringLiteral(".jpg"));
    ASSERT_EQ(small.size(), QSize(400, 300));
    for (const QPoint p : {QPoint(200, 150), QPoint(10, 10), QPoint(390, 290)}) {
        const QColor c = small.pixelColor(p);
        EXPECT_TRUE(c.red() > 200 && c.green() < 60 && c.blue() < 60) << p.x() << ',' << p.y() << ' ' << c.name().toStdString();
    }
}

}  // namespace
