#pragma once
// The sample album (six drawn photos, one per frame of a three-frame layout) opened in a
// document with the main frame's kind of work photo store keyed to it, and helpers to add
// photos of the work that are in no frame and to read the album back as labels.
#include "albrowinfotable.h"
#include "appcontext.h"
#include "daodatabasepool.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "resourcestrings.h"
#include "samplebook.h"
#include "testenv.h"
#include "vidavudoc.h"
#include "workphotostore.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMap>

namespace placement {

struct QuietApp : CAppContext {
    void ChooseEditMode() override {}
    int IsEditModeChosen() const override { return 0; }
    void SetEditModeChosen(int) override {}
    void PostCommand(int) override {}
    void SetReadOnlyMode(int) override {}
    int AskIndexClose(const QString&, int) override { return 0; }
};

using MessageBoxScript::shownTexts;

class SampleAlbumDoc : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        SampleBook made;
        ASSERT_NO_FATAL_FAILURE(MakeSampleBook(6, &made));
        info = made.infoFile;
        folder = info.chopped(4);
        ZaVESetMenuRegPath(made.launchPath);
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        SetAppContext(&app);
        MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
        MessageBoxScript::clearShown();
        CVidavuDoc::SetFolderWaitForTesting(1, 0);
        openAlbum();
    }
    // The album as saved: the open one discarded (its databases rolled back, its folder put
    // back at the opening) and opened again.
    void reopen()
    {
        closeAlbum();
        pool.OpenWorkspace();
        openAlbum();
    }
    void closeAlbum()
    {
        if (doc) doc->SetWorkPhotoStore(nullptr);
        doc.reset();
        pool.CloseAll();
        labels.clear();
    }
    void openAlbum()
    {
        doc = std::make_unique<CVidavuDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(info)) << shownTexts().join(u'|').toStdString();
        store.SetStandardFolder(doc->GetStandardFolder());
        store.SetStandardKey(doc->GetStandardDbName());
        store.SetDataFolder(folder);
        ASSERT_EQ(store.LoadDefinitions(), 0) << store.LastLoadError().toStdString();
        doc->SetWorkPhotoStore(&store);
        pages = doc->GetPageStore();
        for (int i = 0; i < pages->GetItemCount(); ++i) {
            qint32 id = 0;
            pages->GetXmlId(pages->GetItem(i), id);
            labels.insert(id, QString(QChar(u'a' + i)));
        }
        MessageBoxScript::clearShown();
    }
    void TearDown() override
    {
        closeAlbum();
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        MessageBoxScript::clear();
        CVidavuDoc::SetFolderWaitForTesting(50, 500);
        ZaVEEnd();
    }

    // A drawn JPEG of the colour.
    static QString drawnJpeg(const QString& path, const QColor& colour, QSize size = QSize(160, 120))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    // A photo of the work in no frame: its picture stored in the album folder as the registrar
    // names it, visible in the unsorted folder.
    qint32 newPhoto(const QString& label)
    {
        const qint32 id = store.AddNewPhoto(QString());
        const QString name = doc->GetAlbumItemPath() + QString::number(id) + QStringLiteral("_1.JPG");
        drawnJpeg(QDir(folder).filePath(name), QColor(40 * (id % 6), 120, 200));
        const QString camera = TestEnv::makeFolder(QStringLiteral("camera"));
        EXPECT_EQ(store.SetPhotoFiles(QString::number(id), camera, label + QStringLiteral(".JPG"), name, label, 160 * 120), 0);
        store.MovePhotoToFolderEnd(QString::number(id), -1, -1);
        labels.insert(id, label);
        return id;
    }

    // Empty frames (each with its empty photo) behind the last one.
    void addEmptyFrames(int n)
    {
        const qint32 last = pages->GetItem(pages->GetItemCount() - 1);
        ASSERT_TRUE(pages->InsertItems(last, pages->GetItemLayout(last), 0, n, 1, 0, 0));
        doc->GetPageIndex()->Paginate(1, 0);
    }

    // The album's frames as labels: a photo's label, "_" for a frame whose photo has no file.
    QStringList order()
    {
        QStringList out;
        for (int i = 0; i < pages->GetItemCount(); ++i) {
            qint32 id = 0;
            pages->GetXmlId(pages->GetItem(i), id);
            out << (store.GetPhotoFileName(QString::number(id)).isEmpty() ? QStringLiteral("_") : labels.value(id, QStringLiteral("?")));
        }
        return out;
    }

    qint32 idOf(const QString& label) const { return labels.key(label); }
    qint32 frameOf(const QString& label)
    {
        qint32 frame = 0;
        pages->FindXmlLink(idOf(label), frame);
        return frame;
    }

    // The rows of a text box as stored in the album database (table 12).
    QStringList rowsOf(qint32 frame, int textBox)
    {
        CAlbRowInfoTable table(doc->GetAlbumDatabase());
        QStringList out;
        if (!table.Open()) return out;
        QList<CAlbRowInfo> rows;
        table.LoadByFrameIndex(frame, textBox, rows);
        for (const CAlbRowInfo& r : rows)
            if (r.frameNo == frame && r.indexNo == textBox) out << r.text;
        return out;
    }

public:
    QString info, folder;
    CDaoDatabasePool pool;
    QuietApp app;
    CWorkPhotoStore store;
    std::unique_ptr<CVidavuDoc> doc;
    CAlbumPageStore* pages = nullptr;
    QMap<qint32, QString> labels;
};

}  // namespace placement
