// A work of more photos than a 16-bit count holds: every photo is written, the serials run on
// past 32767 and the XML names each file the set holds.
#include "deliveryfixture.h"
#include "xmldocument.h"

using namespace deliverytest;

namespace {

// Minutes long: run by hand with --gtest_also_run_disabled_tests --gtest_filter=DeliveryMany.*
TEST(DeliveryMany, DISABLED_MorePhotosThanA16BitCount)
{
    constexpr int kPhotos = 32770;
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    const QString first = w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN")).toString();
    const QByteArray picture = readAll(w.folder + first);
    ASSERT_FALSE(picture.isEmpty());
    {
        // The photos as rows of their own, each with its file (the import would take long).
        CDaoDatabase* db = w.pool->GetDatabase(w.folder + QStringLiteral("Photo.mdb"));
        for (int i = 2; i <= kPhotos; ++i) {
            const QString name = QStringLiteral("M%1.JPG").arg(i);
            ASSERT_EQ(db->execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, DeliverItemPhoto, FolderIDDate) VALUES (?, ?, 0, 0)"),
                                  {w.photoIds[0] + i, name}),
                      1);
            QFile f(w.folder + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(picture);
        }
    }
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    CDeliveryXmlWriter writer(w.context());
    writer.OutputFolder = out;
    writer.CreationOrder = 3;
    ASSERT_EQ(writer.Run(), DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(writer.GetPhotoSerial(), kPhotos);
    EXPECT_EQ(QDir(out + QStringLiteral("/写真納品物_[1]/PHOTO/PIC")).entryList(QDir::Files).size(), kPhotos);
    CXmlDocument doc;
    ASSERT_EQ(doc.Load(out + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML")), 0) << doc.LastErrorText().toStdString();
    ASSERT_EQ(doc.SelectNodes(QStringLiteral("/photodata/写真情報[last()]/写真ファイル情報/写真ファイル名")), 1);
    QString last;
    doc.GetNodeText(64, &last);
    EXPECT_EQ(last, QStringLiteral("P0032770.JPG"));
}

}  // namespace
