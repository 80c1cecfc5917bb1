// Sets as the standard allows them to be written and handed over: a prolog written on one line
// with the DTD name in single quotes, a whole delivery medium that holds other deliverables'
// XML beside the construction index, and a split set whose second medium is chosen first.
#include "setimportfixture.h"

using namespace setimporttest;

namespace {

const QString kMediaEdition = QStringLiteral("令和5年3月");

QString mediaWorkValue(const QString& album, const QString& item)
{
    OpenedWork w(kMediaEdition, album);
    QString v;
    w.store->ItemValues()->GetWorkItemValue(item, &v, 0, 1);
    return v;
}

TEST(SetMedia, OneLinePrologWithSingleQuotesComesIn)
{
    const QStringList set = copySet(smallSet(kMediaEdition, QStringLiteral("set")), QStringLiteral("oneline"));
    photoXml(set[0], [](QString& t) {
        t.replace(QStringLiteral("?>\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">"),
                  QStringLiteral("?><!-- <a> --><!DOCTYPE photodata SYSTEM 'PHOTO05.DTD'>"));
    });
    ASSERT_TRUE(readAll(set[0] + QStringLiteral("/PHOTO/PHOTO.XML")).contains("SYSTEM 'PHOTO05.DTD'"));
    QString log;
    const ImportSetRunResult r = importSet(TestEnv::makeFolder(QStringLiteral("work")), set, kMediaEdition, &log);
    EXPECT_TRUE(r.ok) << r.error.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(r.photos, 3);
}

// Another deliverable's index with a DOCTYPE of its own sorts before INDEX_C.XML.
TEST(SetMedia, TheConstructionIndexOfAWholeMediumIsTheOneAtItsTop)
{
    const QStringList set = copySet(smallSet(kMediaEdition, QStringLiteral("set")), QStringLiteral("whole"));
    QDir().mkpath(set[0] + QStringLiteral("/BORING"));
    QFile boring(set[0] + QStringLiteral("/BORING/BORING.XML"));
    ASSERT_TRUE(boring.open(QIODevice::WriteOnly));
    boring.write("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<!DOCTYPE boringdata SYSTEM \"BED0400.DTD\">\n<boringdata/>\n");
    boring.close();
    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    QString log;
    const ImportSetRunResult r = importSet(album, set, kMediaEdition, &log);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(mediaWorkValue(album, QStringLiteral("1009")), QStringLiteral("市道改良工事")) << log.toStdString();
}

// The set's second medium chosen first: the first photo's medium is asked for, and every photo
// comes in with its file, as when the media are chosen in order.
TEST(SetMedia, ASetStartedFromItsSecondMediumAsksForTheFirst)
{
    const QStringList volumes = smallSet(kMediaEdition, QStringLiteral("split"), 3, 1);
    ASSERT_GE(volumes.size(), 3);
    // The first photo's medium, and the media in the order the photos ask for them.
    static const QRegularExpression medium(QStringLiteral("<メディア番号>(\\d+)<"));
    const int first = medium.match(cp932::decode(readAll(volumes[0] + QStringLiteral("/PHOTO/PHOTO.XML")))).captured(1).toInt();
    ASSERT_GE(first, 1);
    ASSERT_LT(first, volumes.size());
    QStringList order{volumes.last()};
    order += volumes.mid(first - 1);
    QString log;
    const ImportSetRunResult r = importSet(TestEnv::makeFolder(QStringLiteral("work")), order, kMediaEdition, &log);
    EXPECT_TRUE(r.ok) << r.error.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(r.photos, 3);
    EXPECT_TRUE(log.contains(QStringLiteral("message: データが分割されています。 %1番目のメディアを選択して下さい。").arg(first))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("写真ファイルがありません"))) << log.toStdString();
}

}  // namespace
