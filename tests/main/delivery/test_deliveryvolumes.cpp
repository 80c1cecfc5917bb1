// Volumes by size: a table of limits against the volumes made, where each picture lands, and
// the media number and total in every volume's XML.
#include "deliveryfixture.h"
#include "xmldocument.h"

using namespace deliverytest;

namespace {

QString textAt(const QString& file, const QString& xpath)
{
    CXmlDocument doc;
    if (doc.Load(file) != 0 || doc.SelectNodes(xpath) != 1) return QStringLiteral("<none>");
    QString t;
    doc.GetNodeText(256, &t);
    return t;
}

TEST(DeliveryVolumes, SplitBySizeTable)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 4);
    w.setWork(QStringLiteral("1009"), QStringLiteral("工事"));
    // What one photo adds to a volume, measured as the writer measures it.
    struct Case {
        const char* name;
        bool split;
        qint64 limit;
        QStringList picturesByVolume;  // per volume, the pictures it holds
    };
    const qint64 fixed = 5120 + 4 * 4096 + 2 * 4096;  // XML allowances and two DTDs of one cluster
    const qint64 picture = 4096;
    const Case cases[] = {
        {"no split", false, 0, {QStringLiteral("P0000001 P0000002 P0000003 P0000004")}},
        {"limit 0 opens a volume before every photo", true, 0,
         {QString(), QStringLiteral("P0000001"), QStringLiteral("P0000002"), QStringLiteral("P0000003"), QStringLiteral("P0000004")}},
        {"two photos a volume", true, fixed + 2 * picture, {QStringLiteral("P0000001 P0000002"), QStringLiteral("P0000003 P0000004")}},
        {"all fit", true, fixed + 4 * picture, {QStringLiteral("P0000001 P0000002 P0000003 P0000004")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        const QString out = TestEnv::makeFolder(QString::fromLatin1(c.name));
        CDeliveryXmlWriter writer(w.context());
        writer.OutputFolder = out;
        writer.SplitOutput = c.split ? 1 : 0;
        writer.SplitSize = c.limit;
        ASSERT_EQ(writer.Run(), DeliveryRunResult::Completed);
        const int volumes = int(c.picturesByVolume.size());
        EXPECT_EQ(writer.GetVolumeCount(), volumes);
        for (int n = 1; n <= volumes; ++n) {
            const QString v = out + QStringLiteral("/写真納品物_[%1]").arg(n);
            QStringList pics = QDir(v + QStringLiteral("/PHOTO/PIC")).entryList(QDir::Files, QDir::Name);
            for (QString& p : pics) p.chop(4);
            EXPECT_EQ(pics.join(u' '), c.picturesByVolume[n - 1]) << "volume " << n;
            EXPECT_EQ(textAt(v + QStringLiteral("/INDEX_C.XML"), QStringLiteral("//メディア番号")), QString::number(n));
            EXPECT_EQ(textAt(v + QStringLiteral("/INDEX_C.XML"), QStringLiteral("//メディア総枚数")), QString::number(volumes));
            // Every volume lists every photo, each with the volume that holds its file.
            for (int p = 1; p <= 4; ++p) {
                const QString file = QStringLiteral("P%1").arg(p, 7, 10, QLatin1Char('0'));
                int holder = 0;
                for (int k = 0; k < volumes; ++k)
                    if (c.picturesByVolume[k].contains(file)) holder = k + 1;
                EXPECT_EQ(textAt(v + QStringLiteral("/PHOTO/PHOTO.XML"),
                                 QStringLiteral("//写真情報[%1]/写真ファイル情報/メディア番号").arg(p)),
                          QString::number(holder));
            }
        }
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/写真納品物_[%1]").arg(volumes + 1)));
    }
}

// Without the viewer in the program folder every volume is written without it, and the user is
// told once for the run, not once a volume.
TEST(DeliveryVolumes, AMissingViewerIsReportedOnce)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    QDir(ProgramFolder() + QStringLiteral("/XMLViewer")).removeRecursively();
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    CDeliveryXmlWriter writer(w.context());
    writer.OutputFolder = out;
    writer.SplitOutput = 1;
    writer.SplitSize = 0;
    writer.CopyViewer = 1;
    ASSERT_EQ(writer.Run(), DeliveryRunResult::CompletedWithProblems);
    EXPECT_EQ(writer.GetVolumeCount(), 4);
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("XMLビューアをコピーできませんでした。")));
}

}  // namespace
