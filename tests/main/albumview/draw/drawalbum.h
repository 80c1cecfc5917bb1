/*
 * Builds a fresh album for a test, draws its pages into images and tells where a layout rectangle
 * lies in them. Setup runs from the program folder and a six-photo book through the open tables
 * and the pagination to the view, and teardown goes back the same way. A test changes records or
 * files, draws a page, then asks the rectangle helpers where to look. Drawing and measuring share
 * one view and set its zoom, so an image and a rectangle fit together only when both were asked
 * for at the same zoom.
 */
#pragma once
// The sample album of a local book (template layout 1: three frames a page, each a photo and an
// eight-row text box, the header "工事写真帳"), opened on its own document with a view that draws
// its pages into pictures.
#include "layoutrecordfill.h"
#include "pageolemap.h"
#include "programfolder.h"
#include "qstringprint.h"
#include "samplebook.h"
#include "testenv.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <gtest/gtest.h>

namespace drawtest {

struct DrawAlbum : ::testing::Test {
    QString folder;  // the album folder
    std::unique_ptr<CVidavuDoc> doc;
    std::unique_ptr<CVidavuView> view;
    // Borrowed from doc, like store below: both pointers are good only as long as the document
    // lives.
    CLayoutCache* cache = nullptr;
    CAlbumPageStore* store = nullptr;
    // The layout of page 1. The rectangle helpers use it for their frames, whatever page is drawn.
    qint32 layout = 0;

    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        SampleBook book;
        // A fatal failure inside a helper returns only from that helper; the wrapper makes SetUp
        // stop too instead of going on with an empty book.
        ASSERT_NO_FATAL_FAILURE(MakeSampleBook(6, &book));
        folder = book.infoFile.chopped(4);
        ZaVESetMenuRegPath(book.launchPath);
        // The shared cache outlives a test, so pictures decoded by an earlier one in this process
        // are dropped.
        CPageOleMap::ClearSharedCache();

        doc = std::make_unique<CVidavuDoc>();
        CAlbumDatabase* db = doc->GetAlbumDatabase();
        db->SetUserFolder(ProgramFolder() + QStringLiteral("/User"));
        db->SetTemplateFolder(ProgramFolder() + QStringLiteral("/Template"));
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        ASSERT_TRUE(db->OpenAlbum(folder, files.first(), 0));
        doc->SetAlbumFolder(folder);
        doc->SetAlbumItemPath(files.first().section(u'.', 0, 0));
        store = doc->GetPageStore();
        cache = doc->GetLayoutCache();
        ASSERT_EQ(store->Open(1), 1);
        ASSERT_EQ(cache->OpenTables(), 1);
        doc->GetPageIndex()->Paginate(0, 1);
        // Six photos at three frames a page make two pages; tests rely on page 2 being the last.
        ASSERT_EQ(doc->GetPageCount(), 2);
        layout = doc->GetPageIndex()->GetPageLayout(1);
        view = std::make_unique<CVidavuView>();
        view->SetDocument(doc.get());
    }
    void TearDown() override
    {
        // The view goes first because it was handed a plain pointer to the document.
        view.reset();
        if (doc) {
            cache->CloseTables();
            store->Close(1);
            doc->GetAlbumDatabase()->CloseAlbum(false);
            doc.reset();
        }
        CPageOleMap::ClearSharedCache();
        ZaVEEnd();
    }

    // The page drawn on white at a zoom, the picture the size of the paper there.
    QImage draw(int page, int zoom)
    {
        // The zoom must be set before the paper is measured, and it stays set on the view
        // afterwards.
        view->SetZoom(zoom);
        int w = 0, h = 0;
        cache->GetPaperSize(doc->GetPageIndex()->GetPageLayout(page), w, h);
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter measure(&probe);
        const QSize paper = view->MmToDeviceSize(measure, w, h);
        measure.end();
        QImage image(paper, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        view->DrawPageContents(p, page);
        return image;
    }
    // A layout rectangle (mm, relative to frame when frame > 0) in the picture at a zoom.
    QRect onPicture(double l, double t, double r, double b, int zoom, int frame = 0)
    {
        // With frame 0 the origin stays at the page's corner, as for the header; a slot or text
        // area needs its frame's number, whose left and top are then added.
        view->SetZoom(zoom);
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter p(&probe);
        QPoint origin;
        if (frame > 0) {
            double fl = 0, ft = 0, fr = 0, fb = 0;
            cache->GetFrameBounds(layout, frame, fl, ft, fr, fb, false);
            const QSize o = view->MmToDeviceSize(p, fl, ft);
            origin = QPoint(o.width(), o.height());
        }
        return view->MmToDeviceRect(p, l, t, r, b).translated(origin);
    }
    QRect slotOnPicture(int frame, int zoom)
    {
        double l = 0, t = 0, r = 0, b = 0;
        cache->GetPictureSlotRect(layout, 1, l, t, r, b, false);
        return onPicture(l, t, r, b, zoom, frame);
    }
    QRect textAreaOnPicture(int frame, int zoom)
    {
        double l = 0, t = 0, r = 0, b = 0;
        cache->GetTextSlotRect(layout, cache->GetTextSlotIndexAt(layout, 0), l, t, r, b, false);
        return onPicture(l, t, r, b, zoom, frame);
    }
    QString pictureOf(int frame)
    {
        // Frames count from 1 and store items from 0, so frame 1 is item 0.
        QString file;
        store->GetPictureFile(store->GetItem(frame - 1), 1, file);
        return QDir(folder).filePath(file);
    }
    // Adds the layout's footer line (index 11 + alignment) with a keyword.
    void addFooter(const QString& text, const QString& keyword, int alignment = 0)
    {
        CLiteralTextInfo r;
        r.layoutCode = layout;
        r.leftRight = 1;
        r.indexNo = qint16(11 + alignment);
        r.text = text;
        r.editText = keyword;
        r.font.name = QStringLiteral("ＭＳ ゴシック");
        r.font.size = 12;
        // The same millimetres must be used by a test that looks for the footer's ink.
        r.corners = layouttest::cornersOf(25, 284, 200, 293);
        layouttest::addRecord(cache->m_literals, r);
    }
};

}  // namespace drawtest
