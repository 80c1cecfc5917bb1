// The header editor's pictures placed with the picture tool and read in the background: a large
// picture (tens of megapixels) takes seconds to decode, during which the window keeps answering
// and shows an empty box in its place.
#include "frmhlayoutmake.h"
#include "picturesource.h"

#include "headerpaper.h"
#include "headerpictures.h"
#include "messagebox.h"
#include "notfoundpicture.h"

#include <QFile>
#include <QImageReader>
#include <QThread>
#include <algorithm>

using namespace headermodel;

// Written by the reading thread only until it finished; read on the window's thread after.
struct frmHLayoutMake::PictureReading {
    QString source, target;
    QThread* thread = nullptr;
    QImage image;
    QSize full;
};

frmHLayoutMake::~frmHLayoutMake()
{
    for (const std::shared_ptr<PictureReading>& r : m_reading) {
        r->thread->wait();
        delete r->thread;
    }
}

void frmHLayoutMake::readInBackground(const QString& source, const QString& target)
{
    auto r = std::make_shared<PictureReading>();
    r->source = source;
    r->target = target;
    PictureReading* reading = r.get();  // the thread writes only its own results
    r->thread = QThread::create([reading] {
        CPictureSource picture(reading->target);
        if (picture.IsReadable() && !picture.IsDrawing())
            reading->image = ReadScreenSize(picture.Reader(), 1024, &reading->full);  // the side ScreenPicture draws at
    });
    connect(r->thread, &QThread::finished, this, [this, r] { finishReading(r); });
    m_reading.push_back(r);
    m_paper->setBeingRead(target, true);
    r->thread->start();
}

void frmHLayoutMake::finishReading(std::shared_ptr<PictureReading> r)
{
    const auto it = std::find(m_reading.begin(), m_reading.end(), r);
    if (it == m_reading.end()) return;  // taken already
    m_reading.erase(it);
    r->thread->wait();
    delete r->thread;
    r->thread = nullptr;
    m_paper->setBeingRead(r->target, false);
    const auto placed = std::find_if(m_doc.pictures.begin(), m_doc.pictures.end(),
                                     [&](const HeaderPicture& p) { return PicturePath(m_userFolder, p.fileName) == r->target; });
    if (!r->image.isNull()) {
        KeepScreenPicture(r->target, m_userFolder, r->image, r->full);
    } else if (placed != m_doc.pictures.end()) {
        // It did not decode after all (damaged inside): taken away, as if never placed.
        m_doc.pictures.erase(placed);
        if (m_placedPictures.contains(r->target)) {
            QFile::remove(r->target);
            m_placedPictures.remove(r->target);
        }
        select({});
        UpdateMenuState();
        MessageBoxEx(QStringLiteral("画像ファイルを読み込めません。\r\n") + r->source, MB_OK | MB_ICONEXCLAMATION, windowTitle(), this);
    }
    redraw();
    emit pictureRead();
}

void frmHLayoutMake::finishPictureReads()
{
    while (!m_reading.empty()) finishReading(m_reading.front());
}
