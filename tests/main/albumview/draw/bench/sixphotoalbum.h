#pragma once
// The two drawing benchmarks' album: the sample album opened in a document, with a layout of six
// photos (template layout 4) inserted and six camera-sized photos written over the first six
// frames' picture files. The benchmarks then add their own pages of that layout.
#include "layoutinsert.h"
#include "programfolder.h"
#include "samplealbum.h"
#include "vidavudoc.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>

namespace benchalbum {

inline QImage cameraPicture(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(90, 130, 170));
    g.setColorAt(1, QColor(160, 140, 100));
    p.fillRect(image.rect(), g);
    QRandomGenerator rng(seed);
    for (int i = 0; i < 300; ++i) {
        p.setBrush(QColor::fromRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256)));
        p.drawEllipse(rng.bounded(size.width()), rng.bounded(size.height()), rng.bounded(600), rng.bounded(600));
    }
    return image;
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

struct SixPhotoAlbum {
    CVidavuDoc doc;
    QString folder;
    qint32 six = 0;       // the six-photo layout's code in the album
    QStringList photos;   // the six photo files

    // Everything under workPath (settings, server); ends the program on a failure.
    void open(const QString& workPath, QSize photoSize)
    {
        qputenv("RZ_SETTINGS_ROOT", QFile::encodeName(workPath + "/settings"));
        qputenv("RZ_SERVER_ROOT", QFile::encodeName(workPath + "/server"));
        SetProgramFolder(QStringLiteral(RZ_BENCH_PROGRAM_DIR));
        ZaVELocalBookRequest book;
        book.serverRoot = workPath + "/server";
        book.bookName = QStringLiteral("bench");
        const ZaVELocalBookResult made = ZaVEMakeLocalBook(book);
        QString log;
        QTextStream logStream(&log);
        const SampleAlbumResult album = MakeSampleAlbum(made.launchPath, 6, logStream);
        if (!made.ok || !album.ok) qFatal("no sample album: %s", qPrintable(album.error + log));
        folder = album.infoFile.chopped(4);

        CAlbumDatabase* db = doc.GetAlbumDatabase();
        db->SetUserFolder(ProgramFolder() + "/User");
        db->SetTemplateFolder(ProgramFolder() + "/Template");
        const QString file = QDir(folder).entryList({"*.ZAZOREDOZI"}, QDir::Files).value(0);
        if (!db->OpenAlbum(folder, file, 0)) qFatal("album not opened");
        doc.SetAlbumFolder(folder);
        doc.SetAlbumItemPath(file.section(u'.', 0, 0));
        CAlbumPageStore* store = doc.GetPageStore();
        store->Open(1);
        doc.GetLayoutCache()->OpenTables();
        doc.GetPageIndex()->Paginate(0, 1);
        int asked = 0;
        six = CLayoutInserter(doc).InsertFromLibrary(4, asked);
        for (int i = 0; i < 6; ++i) {
            QString name;
            store->GetPictureFile(store->GetItem(i), 1, name);
            photos << QDir(folder).filePath(name);
            QImageWriter w(photos.last(), "jpeg");
            w.setQuality(90);
            if (!w.write(cameraPicture(photoSize, i))) qFatal("photo not written");
        }
        if (six <= 0) qFatal("no layout of six");
    }
};

}  // namespace benchalbum
