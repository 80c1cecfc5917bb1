// Photos dragged from the photo list into the album of the started program, with nothing done
// before but the start: into a new album added through アルバム切替 → 追加, whose frames each
// come with a photo of their own (their tables stand on it), and onto a frame of the sample
// album right after the start.
#include "roadfixture.h"

#include "albumchooserdlg.h"
#include "albumpageindex.h"
#include "albumpagestore.h"
#include "albumset.h"
#include "aphotoviewex.h"
#include "commandids.h"
#include "nameinputdialog.h"
#include "pagehitregion.h"
#include "programfolder.h"
#include "workphotostore.h"

#include <QDrag>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace road;

namespace {

class PhotoDrop : public StartedSampleWork {
protected:
    void SetUp() override
    {
        // The layout program stands in by a script that chooses the library's layout 1.
        ASSERT_NO_FATAL_FAILURE(TestEnv::useLayoutStandIn("1"));
        StartedSampleWork::SetUp();
    }
    void TearDown() override
    {
        CAPhotoViewEx::DragRunner() = {};
        StartedSampleWork::TearDown();
        qunsetenv("RZ_PROGRAM_DIR");
    }
    CAlbumPageStore* pages() const { return doc()->GetPageStore(); }
    // The frame shows the photo: linked to it, its picture the photo's file, its source the
    // photo's original.
    void expectPlaced(qint32 item, qint32 photo)
    {
        qint32 linked = 0;
        pages()->GetXmlId(item, linked);
        EXPECT_EQ(linked, photo);
        QString picture, source;
        pages()->GetPictureFile(item, 1, picture);
        pages()->GetPictureExFile(item, 1, source);
        const QString file = frame()->GetWorkPhotoStore()->GetPhotoFileName(QString::number(photo));
        EXPECT_FALSE(file.isEmpty());
        EXPECT_EQ(picture, file) << "the frame names no picture of the photo";
        EXPECT_FALSE(source.isEmpty());
    }
};

}  // namespace

TEST_F(PhotoDrop, APhotoDroppedIntoANewAlbumAddedThroughTheSwitchIsPlacedAndEveryFrameHasItsPhoto)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(addAlbumThroughTheSwitch(QStringLiteral("DropAlbum")));
    CAlbumSet* set = doc()->GetAlbumSet();
    CAlbumSetEntry current;
    set->GetCurrentEntry(&current);
    ASSERT_EQ(current.name, QStringLiteral("DropAlbum"));
    ASSERT_GE(pages()->GetItemCount(), 1);
    // Each frame of the new album has its own photo from the start.
    for (int i = 0; i < pages()->GetItemCount(); ++i) {
        qint32 photo = 0;
        pages()->GetXmlId(pages()->GetItem(i), photo);
        EXPECT_GT(photo, 0) << "frame " << i << " of the new album has no photo";
    }

    const qint32 first = doc()->GetPageIndex()->GetPageItem(1, 0);
    // The switch has the list read again, a few rows at a time.
    QTRY_VERIFY_WITH_TIMEOUT(frame()->photoList(0)->GetRowCount() > 0, 20000);
    const qint32 photo = frame()->photoList(0)->GetRowPhotoId(0);
    ASSERT_GT(photo, 0);
    ASSERT_NO_FATAL_FAILURE(dragPhotoOnto(0, first));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    expectPlaced(doc()->GetPageIndex()->GetPageItem(1, 0), photo);
    // The frame the placement added behind the last one has its photo too.
    const qint32 last = pages()->GetItem(pages()->GetItemCount() - 1);
    qint32 lastPhoto = 0;
    pages()->GetXmlId(last, lastPhoto);
    EXPECT_GT(lastPhoto, 0);
}
