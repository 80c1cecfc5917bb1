// Photos pasted onto an album frame are judged as the import judges them, and the delivery tells
// a cut one wherever it came from: a photo cut in its scan with an end marker written after the
// cut is named where it comes in and never goes out in a set called complete; a photo whose end
// marker went missing is whole and goes out as it came.
#include "roadfixture.h"

#include "camerapicture.h"
#include "commandids.h"
#include "exiflosswarningdlg.h"
#include "lead.h"
#include "photopreviewpane.h"
#include "pagehitregion.h"
#include "programfolder.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImageReader>
#include <QPushButton>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <vector>

#include "largejpeg.h"

using namespace road;

namespace {
class PastedPhotos : public StartedSampleWork {
protected:
    void selectFirstPicture()
    {
        if (frame()->GetViewMode() != 4) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
        CVidavuView* view = albumView();
        ASSERT_FALSE(view->pageRegions().isEmpty());
        const QPoint at = view->pageRegions().first().frames.first().pictures.first().rect().center() - view->scrollPosition();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        settle();
        ASSERT_GE(view->GetSelectedPictureSlot(), 1);
    }
    // The file copied in the file manager and pasted onto the first frame's picture with 貼り付け.
    void paste(const QString& file)
    {
        ASSERT_NO_FATAL_FAILURE(selectFirstPicture());
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file)});
        QGuiApplication::clipboard()->setMimeData(data);
        settle();
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(runCommand(57637, 60));
    }
    void save()
    {
        dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 120));
        dialogs.handler = {};
    }
    // deliver run on the work as the user runs it; its exit code.
    int deliver(QString* output, QString* set)
    {
        *set = TestEnv::makeFolder(QStringLiteral("delivered%1").arg(++m_runs));
        int code = -1;
        EXPECT_TRUE(RunTool(QStringLiteral(DELIVER_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), QDir::cleanPath(doc()->GetAlbumFolder()), *set},
                            output, 120000, &code))
            << output->toStdString();
        return code;
    }
    int m_runs = 0;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray cutInScan(const QByteArray& jpeg)
{
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    QByteArray cut = jpeg.left(scan + (jpeg.size() - scan) / 2);
    while (cut.endsWith('\xFF')) cut.chop(1);
    return cut + QByteArray("\xFF\xD9", 2);
}
}  // namespace

TEST_F(PastedPhotos, ACutPhotoPastedOntoAFrameIsNamedAndNeverDeliveredInASetCalledComplete)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QStringList shot = writeCameraPictures(camera, 1, QSize(1200, 900), [](const QString& path, int) {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        image->exifData()["Exif.Photo.DateTimeOriginal"] = "2024:06:01 10:00:00";
        image->writeMetadata();
    });
    const QByteArray whole = readAll(shot.first());
    ASSERT_TRUE(writeAll(camera + QStringLiteral("cut.jpg"), cutInScan(whole)));
    const QByteArray endless = whole.left(whole.size() - 2);
    ASSERT_TRUE(writeAll(camera + QStringLiteral("endless.jpg"), endless));
    QString output, set;
    ASSERT_EQ(deliver(&output, &set), 0) << "the sample's set is complete\n" << output.toStdString();

    // Cut in its scan: named as the import names it; the frame keeps it with the icon.
    ASSERT_NO_FATAL_FAILURE(paste(camera + QStringLiteral("cut.jpg")));
    EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("cut.jpg: 画像が途中で切れているか壊れています"))) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_EQ(deliver(&output, &set), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("写真ファイルが途中で切れているか壊れているため"))) << output.toStdString();

    // Without its end marker: whole, said nothing of, delivered byte for byte.
    ASSERT_NO_FATAL_FAILURE(paste(camera + QStringLiteral("endless.jpg")));
    EXPECT_FALSE(messages.join(u'|').contains(QStringLiteral("切れて"))) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_EQ(deliver(&output, &set), 0) << output.toStdString();
    bool found = false;
    for (QDirIterator it(set, {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found = found || readAll(it.next()) == endless;
    EXPECT_TRUE(found) << "the photo goes out as it came";
}

// A 48-megapixel phone photo placed in a frame: its detail screen, opened with Ctrl+I, shows it
// with every picture command on, and 右90 turns the whole file.
TEST_F(PastedPhotos, ALargePhotoIsShownAndTurnedInItsDetailScreen)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("phone")) + u'/';
    ASSERT_NO_FATAL_FAILURE(writeLargeJpeg(camera + QStringLiteral("phone48.jpg"), 8000, 6000));
    ASSERT_NO_FATAL_FAILURE(paste(camera + QStringLiteral("phone48.jpg")));
    const qint32 item = albumView()->pageRegions().first().frames.first().GetItem();
    QString file;
    doc()->GetPageStore()->GetPictureFile(item, 1, file);
    const QString stored = QDir(doc()->GetAlbumFolder()).filePath(file);
    ASSERT_EQ(QImageReader(stored).size(), QSize(8000, 6000));

    ASSERT_NO_FATAL_FAILURE(selectFirstPicture());
    ASSERT_NO_FATAL_FAILURE(activateWindow());
    albumView()->setFocus();
    CExifLossWarningDlg::Script() = [](bool*) { return IDOK; };
    bool shown = false, commands = false;
    dialogs.handler = [&](QDialog* d) {
        if (QString::fromLatin1(d->metaObject()->className()) != QLatin1String("CPhotoDetailDlg")) return false;
        auto* pane = d->findChild<CPhotoPreviewPane*>();
        if (!pane) return false;
        shown = pane->imageView()->GetProp01() != 0;
        commands = true;
        for (int id : {CPhotoPreviewPane::IDC_BRIGHTNESS, CPhotoPreviewPane::IDC_ZOOM_IN, CPhotoPreviewPane::IDC_ROTATE_LEFT,
                       CPhotoPreviewPane::IDC_ROTATE_RIGHT, CPhotoPreviewPane::IDC_EDIT})
            commands = commands && pane->button(id) && pane->button(id)->isEnabled();
        d->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/detail-48mp.png"));
        if (QPushButton* right = pane->button(CPhotoPreviewPane::IDC_ROTATE_RIGHT)) QTest::mouseClick(right, Qt::LeftButton);
        return false;  // closed as the user closes it
    };
    watchdog.arm(QStringLiteral("detail screen"), 120);
    QTest::keyClick(albumView()->viewport(), Qt::Key_I, Qt::ControlModifier);
    settle();
    watchdog.disarm();
    dialogs.handler = nullptr;
    CExifLossWarningDlg::Script() = nullptr;
    EXPECT_TRUE(shown) << dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(commands);
    EXPECT_EQ(QImageReader(stored).size(), QSize(6000, 8000)) << "the whole file turned";
}
