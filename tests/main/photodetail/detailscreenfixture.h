#pragma once
// The hand-filed sorting work with real pictures on disk, a work photo store keyed to it (with
// an album side that records what reaches the album) and an application context that hands the
// store to the photo detail screen.
#include "../sorttree/sorttreefixture.h"
#include "appcontext.h"
#include "photodetaildlg.h"
#include "providerfixture.h"
#include "workphotostore.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace detailtest {

class RecordingContext : public CAppContext {
public:
    CWorkPhotoStore* store = nullptr;
    QList<int> enabled;
    QList<int> commands;
    void ChooseEditMode() override {}
    int IsEditModeChosen() const override { return 1; }
    void SetEditModeChosen(int) override {}
    void PostCommand(int id) override { commands << id; }
    void EnableMainWindow(int flag) override { enabled << flag; }
    CWorkPhotoStore* GetWorkPhotoStore() override { return store; }
};

// A picture drawn in code: a coloured field with a label, so a screenshot shows which is which.
inline void drawPicture(const QString& path, const QColor& colour, const QString& label, QSize size = QSize(640, 480))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.setBrush(colour.darker(150));
    p.drawEllipse(img.rect().adjusted(size.width() / 6, size.height() / 6, -size.width() / 6, -size.height() / 6));
    QFont f = p.font();
    f.setPixelSize(size.height() / 6);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, label);
    p.end();
    ASSERT_TRUE(img.save(path, "JPEG", 90));
}

class DetailWork : public sorttest::SortTreeWork {
public:
    DetailWork()
    {
        QDir dir(folder());
        dir.mkpath(QStringLiteral("small"));
        const QColor colours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0xc6, 0x28, 0x28), QColor(0x6a, 0x1b, 0x9a),
                                  QColor(0xef, 0x6c, 0x00), QColor(0x00, 0x83, 0x8f)};
        for (int id = 1; id <= 6; ++id) writePhoto(QStringLiteral("P%1.JPG").arg(id), colours[id - 1], QStringLiteral("写真 %1").arg(id));
        store.SetStandardFolder(standardFolder());
        store.SetStandardKey(standardName());
        loaded = store.LoadDefinitions() == 0;
        store.SetDataFolder(folder());
        store.SetAlbumSide(&side);
        context.store = &store;
        SetAppContext(&context);
    }
    ~DetailWork() { SetAppContext(nullptr); }

    void writePhoto(const QString& name, const QColor& colour, const QString& label)
    {
        drawPicture(QDir(folder()).filePath(name), colour, label);
        drawPicture(QDir(folder()).filePath(QStringLiteral("small/S_") + QFileInfo(name).completeBaseName() + QStringLiteral(".jpg")), colour,
                    label, QSize(160, 120));
    }
    // A drawing of the photo: its file and small image, appended as its next figure.
    int addDrawing(quint32 photo, const QString& name, const QColor& colour)
    {
        if (!name.isEmpty()) writePhoto(name, colour, name);
        return store.AddReferenceFigure(QString::number(photo), name);
    }
    QString file(const QString& name) const { return QDir(folder()).filePath(name); }

    CWorkPhotoStore store;
    provider_test::RecordingAlbumSide side;
    RecordingContext context;
    bool loaded = false;
};

}  // namespace detailtest
