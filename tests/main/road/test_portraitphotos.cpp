// Upright photos in the landscape frames of the sample album: one taken upright and stored so,
// one stored lying on its side with an orientation tag, beside a landscape one. With
// 写真センタリング on, the album centres each in its frame, and tools/printalbum prints the saved
// album as the album shows it: the upright ones narrow, in the middle of their frames.
#include "roadfixture.h"

#include "albumpageindex.h"
#include "aphotoviewex.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "pagehitregion.h"
#include "recordset.h"

#include <exiv2/exiv2.hpp>

#include <QFileDialog>
#include <QStandardPaths>
#include <QTest>

using namespace road;

namespace {
class PortraitPhotosRoad : public StartedSampleWork {};

// The columns holding pixels near `colour` (a JPEG's loss allowed) in the rows of `rows`.
QPair<int, int> columnsOf(const QImage& image, QColor colour, QRect rows = {})
{
    if (rows.isNull()) rows = image.rect();
    int left = image.width(), right = -1;
    for (int y = std::max(0, rows.top()); y <= std::min(image.height() - 1, rows.bottom()); ++y)
        for (int x = std::max(0, rows.left()); x <= std::min(image.width() - 1, rows.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 50 && qAbs(c.green() - colour.green()) < 50 && qAbs(c.blue() - colour.blue()) < 50)
                left = std::min(left, x), right = std::max(right, x);
        }
    return {left, right};
}
}  // namespace

TEST_F(PortraitPhotosRoad, UprightPhotosAreCentredInTheirFramesOnTheScreenAndInPrint)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera"));
    const QColor tagged(220, 30, 30), tall(30, 30, 220), wide(30, 200, 30);
    const auto plain = [](QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    // Stored 640 x 480, shown 480 x 640 as its tag says.
    ASSERT_TRUE(plain({640, 480}, tagged).save(camera + QStringLiteral("/TAGGED.JPG"), "JPG", 95));
    {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(camera + QStringLiteral("/TAGGED.JPG")).toStdString());
        image->readMetadata();
        image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image->writeMetadata();
    }
    ASSERT_TRUE(plain({480, 640}, tall).save(camera + QStringLiteral("/TALL.JPG"), "JPG", 95));
    ASSERT_TRUE(plain({640, 480}, wide).save(camera + QStringLiteral("/WIDE.JPG"), "JPG", 95));

    // 画像取込 of the three.
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    CDaoDatabase* photos = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    const int lastBefore = photos->scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
    dialogs.handler = choosingFiles(camera, {QStringLiteral("TAGGED.JPG"), QStringLiteral("TALL.JPG"), QStringLiteral("WIDE.JPG")});
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 60));
    dialogs.handler = nullptr;
    QHash<QString, qint32> added;
    for (auto rs = photos->openRecordset(
             QStringLiteral("SELECT PhotoID, MasterFileName FROM TBL_PHOTO_MAIN WHERE PhotoID > %1 ORDER BY PhotoID").arg(lastBefore),
             db::RecordsetType::Snapshot);
         !rs->isEOF(); rs->moveNext())
        added.insert(rs->value(1).toString(), rs->value(0).toInt());
    ASSERT_EQ(added.size(), 3) << messages.join(u'|').toStdString() << dialogs.shown.join(u'|').toStdString();

    // Each onto a frame of the first page, the landscape one last; centring on.
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    const QList<qint32> order = [&] {
        QList<qint32> ids;
        for (const char* name : {"TAGGED", "TALL", "WIDE"})
            for (auto it = added.begin(); it != added.end(); ++it)
                if (it.key().contains(QLatin1String(name), Qt::CaseInsensitive)) ids << it.value();
        return ids;
    }();
    ASSERT_EQ(order.size(), 3) << QStringList(added.keys()).join(u'|').toStdString();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT((row = [&] {
                                     for (int r = 0; r < list->GetRowCount(); ++r)
                                         if (list->GetRowPhotoId(r) == order[k]) return r;
                                     return -1;
                                 }()) >= 0,
                                 20000);
        ASSERT_NO_FATAL_FAILURE(dragPhotoOnto(row, doc()->GetPageIndex()->GetPageItem(1, k)));
    }
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_PHOTO_CENTERING));
    ASSERT_TRUE(menuItem(ID_PHOTO_CENTERING)->isChecked());
    settle();

    // On the screen: each upright photo narrower than its frame's slot and in its middle. The frames'
    // pictures are drawn as their decodes come in: the view is looked at once all three are there.
    const std::pair<QColor, const char*> colours[] = {{tagged, "tagged"}, {tall, "tall"}, {wide, "wide"}};
    const auto grabbed = [&] { return albumView()->viewport()->grab().toImage(); };
    const auto allShown = [&](const QImage& img) {
        for (int k = 0; k < 3; ++k) {
            const CFrameRegion* f = frameRegion(doc()->GetPageIndex()->GetPageItem(1, k));
            if (!f || f->pictures.isEmpty()) return false;
            const auto [l, r] = columnsOf(img, colours[k].first, f->pictures.first().rect().translated(-albumView()->scrollPosition()));
            if (r < l) return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allShown(grabbed()), 20000);
    const QImage screen = grabbed();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    screen.save(QStringLiteral(RZ_SCREENSHOT_DIR "/portrait-photos-album.png"));
    const std::pair<QColor, const char*> shown[] = {{tagged, "tagged"}, {tall, "tall"}, {wide, "wide"}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(shown[k].second);
        const CFrameRegion* f = frameRegion(doc()->GetPageIndex()->GetPageItem(1, k));
        ASSERT_TRUE(f && !f->pictures.isEmpty());
        const QRect slot = f->pictures.first().rect().translated(-albumView()->scrollPosition());
        const auto [left, right] = columnsOf(screen, shown[k].first, slot);
        ASSERT_GE(right, left) << "not on the screen";
        const int middle = (left + right) / 2, slotMiddle = slot.center().x();
        EXPECT_NEAR(middle, slotMiddle, 3) << "photo " << left << ".." << right << ", slot " << slot.left() << ".." << slot.right();
        if (k < 2) EXPECT_LT(right - left, slot.width() * 4 / 5);
    }

    // The tagged photo in the photo list and in its detail screen, for a look.
    list->viewport()->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/portrait-photos-list.png"));
    for (int r = 0; r < list->GetRowCount(); ++r)
        if (list->GetRowPhotoId(r) == order[0])
            ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, r, [](CPhotoDetailDlg& screen, CPhotoItemPane&) {
                screen.grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/portrait-photos-detail.png"));
            }));

    // 保存, then tools/printalbum: the same places on the printed page, beside the landscape one
    // that fills its frame's width.
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 60));
    dialogs.handler = nullptr;
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm is needed to look at the printed page";
    const QString pdf = TestEnv::root() + QStringLiteral("/portrait.pdf");
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral(PRINTALBUM_EXE),
                        {QStringLiteral("--to"), QStringLiteral("1"), QStringLiteral("--dpi"), QStringLiteral("60"), doc()->GetAlbumFolder(), pdf},
                        &output))
        << output.toStdString();
    ASSERT_TRUE(RunTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                   TestEnv::root() + QStringLiteral("/portrait")},
                        &output))
        << output.toStdString();
    const QImage page(TestEnv::root() + QStringLiteral("/portrait.png"));
    ASSERT_FALSE(page.isNull());
    page.save(QStringLiteral(RZ_SCREENSHOT_DIR "/portrait-photos-printed.png"));
    const auto [wideLeft, wideRight] = columnsOf(page, wide);
    ASSERT_GE(wideRight, wideLeft) << "the landscape photo is not printed";
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(shown[k].second);
        const auto [left, right] = columnsOf(page, shown[k].first);
        ASSERT_GE(right, left) << "not printed";
        EXPECT_NEAR((left + right) / 2, (wideLeft + wideRight) / 2, 2) << left << ".." << right << " beside " << wideLeft << ".." << wideRight;
        EXPECT_LT(right - left, (wideRight - wideLeft) * 4 / 5);
    }
}
