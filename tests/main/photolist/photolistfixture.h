#pragma once
// An album whose photos have real small images (JPEGs drawn in code, with EXIF) in "small", filed
// into category and custom folders whose chains the test gives, and a photo list over it.
#include "aphotoviewex.h"
#include "picturetestutil.h"
#include "pooledalbum.h"
#include "vidavudoc.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QPainter>

namespace listtest {

// Waits for events (never sleeps) until cond holds or 20 s passed.
template <typename Cond>
bool waitFor(Cond cond)
{
    QDeadlineTimer deadline(20000);
    while (!cond()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A small image: a coloured photo with its number written large.
inline QImage drawnPhoto(int id, QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((id * 47) % 360, 140, 230));
    QPainter p(&image);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(size.height() / 3);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(id));
    p.fillRect(0, size.height() - 20, size.width(), 20, Qt::darkGreen);
    return image;
}

class PhotoListWork : public album::PooledAlbum {
public:
    PhotoListWork() : album::PooledAlbum(album::kIssueYears.first(), QStringLiteral("photolist"))
    {
        doc.SetAlbumFolder(folder());
        doc.SetStandard(standardFolder(), standardName());
    }

    QString smallName(int id) const { return QStringLiteral("S_P%1_1.JPG").arg(id); }
    QString smallPath(int id) const { return folder() + QStringLiteral("small/") + smallName(id); }
    QString photoPath(int id) const { return folder() + QStringLiteral("P%1_1.JPG").arg(id); }

    // Photos of a category folder (and the same custom folder) in the given chain order, each
    // with its photo file and small image.
    void addFolder(qint32 folder, const QList<int>& ids, bool files = true)
    {
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const int id = ids[i];
            const int pre = i ? ids[i - 1] : -1, next = i + 1 < ids.size() ? ids[i + 1] : -1;
            addPhoto(id, {{"PhotoFileName", QStringLiteral("P%1_1.JPG").arg(id)},
                          {"ThumbnailFileName", smallName(id)},
                          {"FolderIDAssort", folder},
                          {"FolderIDCustom", folder},
                          {"FolderIDPosition", -1},
                          {"FolderIDDate", 0},
                          {"PrePhotoID", pre},
                          {"NextPhotoID", next},
                          {"PrePhotoIDCustom", pre},
                          {"NextPhotoIDCustom", next},
                          {"NecessaryItemInput", 1},
                          {"AlubmAttached", 0},
                          {"ExistReferencePic", 0},
                          {"DeliverItemPhoto", 1},
                          {"ID_1017", QStringLiteral("P%1_1.JPG").arg(id)},
                          {"ID_4", QStringLiteral("写真 %1").arg(id)}});
            if (files) {
                picturetest::saveJpeg(drawnPhoto(id), smallPath(id), 85);
                picturetest::saveJpeg(drawnPhoto(id, QSize(800, 600)), photoPath(id), 85);
            }
        }
        if (files) picturetest::tagExif(smallPath(ids.first()), {{"Exif.Photo.DateTimeOriginal", "2024:04:01 09:30:00"}});
    }

    // The folder's chain as the database holds it, from its head.
    QList<qint32> chain(qint32 folder, bool custom = false) const
    {
        const QString pre = custom ? QStringLiteral("PrePhotoIDCustom") : QStringLiteral("PrePhotoID");
        const QString next = custom ? QStringLiteral("NextPhotoIDCustom") : QStringLiteral("NextPhotoID");
        const QString col = custom ? QStringLiteral("FolderIDCustom") : QStringLiteral("FolderIDAssort");
        QList<qint32> out;
        const QList<qint32> heads = ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE %1 = %2 AND %3 = -1").arg(col).arg(folder).arg(pre));
        if (heads.isEmpty()) return out;
        qint32 cur = heads.first();
        while (cur != -1 && out.size() < 10000) {
            out << cur;
            cur = scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?").arg(next), {cur}).toInt();
        }
        return out;
    }

    // A list of the upper row showing tree mode mode.
    std::unique_ptr<CAPhotoViewEx> makeList(int mode = 0, QSize size = QSize(760, 520))
    {
        doc.SetPaneTreeMode(0, mode);
        auto list = std::make_unique<CAPhotoViewEx>();
        list->SetDocument(&doc);
        list->SetPaneIndex(0);
        list->resize(size);
        list->show();
        return list;
    }

    CVidavuDoc doc;
};

inline QList<qint32> rowIds(const CAPhotoViewEx& list)
{
    QList<qint32> out;
    for (int r = 0; r < list.count(); ++r) out << list.GetRowPhotoId(r);
    return out;
}

}  // namespace listtest
