// A placed photo moved onto a frame of another layout: through the page store's move, which places
// the photo with the document's placement, both when the document's drop asks for it and when
// the page store is called on its own. The photo, its files and its links stay with it.
#include "daodatabasepool.h"
#include "database.h"
#include "layoutcache.h"
#include "placementfixture.h"

#include <QFile>
#include <QFileInfo>

using namespace placement;

namespace {

class PhotoMove : public SampleAlbumDoc {
protected:
    // Two frames of the second template layout behind the album's last frame; their frame numbers.
    QList<qint32> otherLayoutFrames()
    {
        int asked = 0;
        const qint32 layout = doc->GetLayoutCache()->InsertLayout(2, asked);
        EXPECT_GT(layout, 0);
        const qint32 last = pages->GetItem(pages->GetItemCount() - 1);
        EXPECT_TRUE(pages->InsertItems(last, layout, 0, 2, 1, 0, 0));
        doc->GetPageIndex()->Paginate(1, 0);
        QList<qint32> out;
        for (int i = 0; i < pages->GetItemCount(); ++i)
            if (pages->GetItemLayout(pages->GetItem(i)) == layout) out << pages->GetItem(i);
        return out;
    }
    bool photoInWork(qint32 id)
    {
        CDaoDatabase* photo = GetPooledFolderDatabase(folder, QStringLiteral("Photo.mdb"));
        return photo && photo->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toInt() == 1;
    }
    // The frame that holds the photo, when it is one of the album's frames; 0 otherwise.
    qint32 holderInAlbum(qint32 id)
    {
        qint32 frame = 0;
        if (!pages->FindXmlLink(id, frame)) return 0;
        return pages->IndexOfItem(frame) >= 0 ? frame : 0;
    }
};

}  // namespace

TEST_F(PhotoMove, ThePageStoreMovesAPhotoWithTheDocumentsPlacement)
{
    const QList<qint32> other = otherLayoutFrames();
    ASSERT_EQ(other.size(), 2);
    const qint32 a = idOf(QStringLiteral("a"));
    const qint32 source = frameOf(QStringLiteral("a"));
    const QString file = store.GetPhotoFileName(QString::number(a));
    ASSERT_FALSE(file.isEmpty());

    qint32 target = other[0];
    ASSERT_EQ(pages->MoveFramePhoto(source, target), 1);
    EXPECT_EQ(target, other[0]) << "an empty frame takes the photo itself";
    EXPECT_EQ(pages->IndexOfItem(source), -1);
    EXPECT_EQ(holderInAlbum(a), other[0]);
    QString picture;
    pages->GetPictureFile(other[0], 1, picture);
    EXPECT_EQ(picture, file);
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(file)).isFile());

    // Onto a frame that shows a photo: a new frame in front of it takes the moved one.
    const qint32 b = idOf(QStringLiteral("b"));
    target = other[0];
    ASSERT_EQ(pages->MoveFramePhoto(frameOf(QStringLiteral("b")), target), 1);
    EXPECT_NE(target, other[0]);
    EXPECT_EQ(pages->GetNextItem(target), other[0]);
    EXPECT_EQ(holderInAlbum(b), target);
    EXPECT_EQ(holderInAlbum(a), other[0]);
}

// A photo without a picture, only a text of its own: moving it onto another layout must not
// take its text file or the photo itself with the frame it leaves.
TEST_F(PhotoMove, APhotoWithoutAPictureKeepsItsTextAndItsRow)
{
    addEmptyFrames(3);
    const qint32 free = pages->GetItem(6);
    const QList<qint32> other = otherLayoutFrames();
    ASSERT_EQ(other.size(), 2);
    const qint32 memo = store.AddNewPhoto(QString());
    labels.insert(memo, QStringLiteral("M"));
    doc->PlacePhotoIds({memo}, free, 1);
    ASSERT_EQ(holderInAlbum(memo), free);
    const int box = doc->GetLayoutCache()->GetTextSlotIndexAt(pages->GetItemLayout(free), 0);
    const QString text = pages->GetTextFilePath(free, box).text();
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 memo}");
    }

    int asked = 0;
    doc->SetMoveQuestion([&](qint32, const QString&, bool* forAll) {
        ++asked;
        *forAll = false;
        return 1;
    });
    EXPECT_EQ(doc->PlacePhotoIds({memo}, other[1], 0), 1);
    EXPECT_EQ(asked, 1);
    const qint32 now = holderInAlbum(memo);
    ASSERT_NE(now, 0);
    EXPECT_NE(now, free);
    EXPECT_EQ(pages->GetItemLayout(now), pages->GetItemLayout(other[1]));
    EXPECT_TRUE(photoInWork(memo));
    EXPECT_TRUE(QFileInfo(text).isFile()) << "the photo's text file";
    EXPECT_EQ(pages->GetTextFilePath(now, box).text(), text);
}
