// A shooting date saved in the item pane becomes the photo file's day (the preference that
// files follow their shooting date is on).
#include "detailscreenfixture.h"
#include "photoitempane.h"
#include "spreadsheetex.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

TEST(PhotoDetailFileTimes, ASavedShootingDateBecomesThePhotoFilesDay)
{
    detailtest::DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    const QString file = d.GetPhotoFilePath(1);
    ASSERT_FALSE(file.isEmpty());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(9, 8, 7)), QFileDevice::FileModificationTime));
    }
    CPhotoItemPane* pane = d.GetItemPane();
    ASSERT_NE(pane, nullptr);
    pane->SetWriteDateToFile(true);
    const int r = pane->RowOfItem(6);
    ASSERT_GE(r, 0);
    pane->grid()->SetCellText(CPhotoItemPane::kColValue, r, QStringLiteral("2024-05-31"));
    ASSERT_EQ(pane->CommitRow(r), 1);
    ASSERT_EQ(pane->SaveValues(), 1);
    EXPECT_EQ(QFileInfo(file).lastModified(), QDateTime(QDate(2024, 5, 31), QTime(9, 8, 7)));
    d.reject();
}
