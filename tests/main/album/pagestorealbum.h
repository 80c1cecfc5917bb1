#pragma once
// A real album for the page store and the page index: the album database with its layouts, the
// work's photo database with the application pool, and the document that holds them, with a
// photo list window that records the change notices.
#include "albumdatabase.h"
#include "albumpagestore.h"
#include "layoutcache.h"
#include "layoutrecordfill.h"
#include "messagebox.h"
#include "providerfixture.h"
#include "qstringprint.h"
#include "vidavudoc.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace pagestore {

using layouttest::addRecord;
using layouttest::cornersOf;

// The document's photo list window: what the change notices hand over.
struct NoticeRecorder : QObject {
    QList<QPair<int, QString>> notices;
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedMessageEvent*>(e);
        if (m->message() == UM_ALBUMPHOTOSCHANGED)
            notices.append({int(m->wParam()), *reinterpret_cast<const QString*>(m->lParam())});
        return true;
    }
};

// Layout 101: two frames a page, two picture areas, one text area of 2 rows, one table of 3
// rows. Layout 102: one frame a page, one picture area and nothing else. Layout 103: three frames
// a page on A4 landscape, nothing in them, a header table of 2 cells.
struct PageStore : ::testing::Test {
    std::unique_ptr<provider_test::ProviderAlbum> photos;
    std::unique_ptr<CVidavuDoc> doc;
    CAlbumPageStore* s = nullptr;
    CLayoutCache* cache = nullptr;
    NoticeRecorder list;
    QString folder;  // the album folder, without a trailing "/"
    // The page store's tests see the chain alone; the page index's tests paginate.
    bool paginate = false;

    void SetUp() override
    {
        photos = std::make_unique<provider_test::ProviderAlbum>(provider_test::kIssueYears.last(), QStringLiteral("pages"));
        folder = photos->folder.chopped(1);
        doc = std::make_unique<CVidavuDoc>();
        doc->SetAlbumFolder(folder);
        doc->SetAlbumItemPath(QStringLiteral("P"));
        doc->SetSortPaneWindows(0, nullptr, &list);
        doc->SetShownSortRows(1);
        CAlbumDatabase& db = *doc->GetAlbumDatabase();
        ASSERT_TRUE(db.CreateAlbum(folder, QStringLiteral("A.pho")));
        ASSERT_TRUE(db.OpenAlbum(folder, QStringLiteral("A.pho"), 0));
        cache = doc->GetLayoutCache();
        cache->OpenTables();
        fillLayouts();
        s = doc->GetPageStore();
        s->SetItemDefinitions(photos->provider.get());
        if (!paginate) s->SetPageIndex(nullptr);
        ASSERT_EQ(s->Open(1), 1);
    }
    void TearDown() override
    {
        MessageBoxScript::clear();
        s->Close(1);
        cache->CloseTables();
        doc->GetAlbumDatabase()->CloseAlbum(false);
        doc.reset();
        photos.reset();
    }
    void fillLayouts()
    {
        CSizeInfo a4;
        a4.sizeCode = 1, a4.width = 210, a4.height = 297, a4.sizeName = QStringLiteral("Ａ４縦");
        addRecord(cache->m_sizes, a4);
        a4.sizeCode = 2, a4.width = 297, a4.height = 210, a4.sizeName = QStringLiteral("Ａ４横");
        addRecord(cache->m_sizes, a4);
        for (const auto& [code, frames] : {std::pair{101, 2}, std::pair{102, 1}, std::pair{103, 3}}) {
            CLayoutInfo l;
            l.layoutCode = code, l.leftRight = 1, l.sizeCode = code == 103 ? 2 : 1, l.frameCount = qint16(frames);
            addRecord(cache->m_layouts, l);
            for (int f = 1; f <= frames; ++f) {
                CFrameCrdInfo fr;
                fr.layoutCode = code, fr.leftRight = 1, fr.frameCode = qint16(f), fr.corners = cornersOf(5, 10 + 140 * (f - 1), 200, 140 * f);
                addRecord(cache->m_frames, fr);
            }
        }
        for (const auto& [code, index] : {std::pair{101, 1}, std::pair{101, 2}, std::pair{102, 1}}) {
            CPictureCrdInfo p;
            p.layoutCode = code, p.leftRight = 1, p.frameCode = 1, p.indexNo = qint16(index), p.corners = cornersOf(5, 5, 60, 60);
            addRecord(cache->m_pictures, p);
        }
        CTextCrdInfo t;
        t.layoutCode = 101, t.leftRight = 1, t.frameCode = 1, t.indexNo = 1, t.rowCount = 2, t.corners = cornersOf(70, 5, 190, 60);
        addRecord(cache->m_texts, t);
        CFrameSheetCrdInfo table;
        table.layoutCode = 101, table.leftRight = 1, table.frameCode = 1, table.tableNo = 1, table.rowCount = 3;
        table.corners = cornersOf(70, 70, 190, 130);
        addRecord(cache->m_frameTables, table);
        CSheetCrdInfo header;
        header.layoutCode = 103, header.leftRight = 1, header.headerNo = 1, header.tableNo = 1, header.rowCount = 2;
        addRecord(cache->m_headerTables, header);
    }

    QList<qint32> chain() const
    {
        QList<qint32> out;
        for (int i = 0; i < s->GetItemCount(); ++i) out << s->GetItem(i);
        return out;
    }
    // Table 10 walked from its first row along 次ポインタ; every row's 前ポインタ must name the
    // row before it.
    QList<qint32> tableChain()
    {
        TFrameTable rows(doc->GetAlbumDatabase());
        EXPECT_TRUE(rows.Open());
        QMap<qint32, TFrame> all;
        qint32 first = 0;
        if (rows.MoveFirst())
            do {
                TFrame f;
                rows.ReadRecord(f);
                all.insert(f.frameNo, f);
                if (f.prevFrame == -1) first = f.frameNo;
            } while (rows.MoveNext() && !rows.IsEOF());
        rows.Close();
        QList<qint32> out;
        for (qint32 n = first, prev = -1; n > 0 && all.contains(n) && out.size() <= all.size(); n = all[n].nextFrame) {
            EXPECT_EQ(all[n].prevFrame, prev) << "row " << n;
            out << n;
            prev = n;
        }
        return out;
    }
    void expectChain(const QList<qint32>& expected)
    {
        EXPECT_EQ(chain(), expected);
        EXPECT_EQ(tableChain(), expected) << "the table holds the same chain";
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(s->GetPrevItem(expected[i]), i ? expected[i - 1] : -1);
            EXPECT_EQ(s->GetNextItem(expected[i]), i + 1 < expected.size() ? expected[i + 1] : -1);
        }
        s->Reload();
        EXPECT_EQ(chain(), expected) << "a reload reads the same chain";
    }
    // An album of n frames of layout 102, 1..n in order.
    void frames(int n)
    {
        ASSERT_EQ(s->AddFirstItem(102, 0), 1);
        for (int i = 2; i <= n; ++i) ASSERT_EQ(s->InsertItems(i - 1, 102, 0, 1, 0, 1, 1), 1);
        ASSERT_EQ(chain().size(), n);
    }
    // Empties the frame table and the frames' content tables.
    void wipe()
    {
        s->Close(1);
        CAlbumDatabase* db = doc->GetAlbumDatabase();
        TFrameTable rows(db);
        CAlbPictureInfoTable pictures(db);
        CXmlLinkTable links(db);
        CAlbFrmSheetInfoTable sheets(db);
        CAlbFrmCellInfoTable cells(db);
        CAlbTextInfoTable texts(db);
        CAlbTextExInfoTable textExs(db);
        CAlbRowInfoTable lines(db);
        CAlbPictureExInfoTable pictureExs(db);
        for (CLayoutRecordset* t : std::initializer_list<CLayoutRecordset*>{&rows, &pictures, &links, &sheets, &cells, &texts,
                                                                            &textExs, &lines, &pictureExs}) {
            ASSERT_TRUE(t->Open());
            while (t->MoveFirst() && !t->IsEOF()) ASSERT_TRUE(t->Delete());
            t->Close();
        }
        ASSERT_EQ(s->Open(1), 1);
    }
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    void touch(const QString& name)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

}  // namespace pagestore
