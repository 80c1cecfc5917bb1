#pragma once
// An opened sample album (three-photo pages of the first template layout) under a stand-alone
// album view of a known size, with the message boxes scripted.
#include "appcontext.h"
#include "daodatabasepool.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "samplealbum.h"
#include "testenv.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextStream>
#include <memory>

namespace albumviewtest {

struct QuietApp : CAppContext {
    void ChooseEditMode() override {}
    int IsEditModeChosen() const override { return 0; }
    void SetEditModeChosen(int) override {}
    void PostCommand(int) override {}
};

using MessageBoxScript::shownTexts;

class SampleAlbumView : public ::testing::Test {
protected:
    // photos: three to a page.
    void openAlbum(int photos = 6)
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        ZaVELocalBookRequest book;
        book.serverRoot = TestEnv::serverFolder();
        book.bookName = QStringLiteral("工事A");
        const ZaVELocalBookResult made = ZaVEMakeLocalBook(book);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        launchPath = made.launchPath;
        QString log;
        QTextStream logStream(&log);
        const SampleAlbumResult album = MakeSampleAlbum(launchPath, photos, logStream);
        ASSERT_TRUE(album.ok) << album.error.toStdString() << log.toStdString();
        info = album.infoFile;
        ZaVESetMenuRegPath(launchPath);
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        SetAppContext(&ctx);
        MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
        MessageBoxScript::clearShown();
        CVidavuDoc::SetFolderWaitForTesting(1, 0);
        doc = std::make_unique<CVidavuDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(info)) << shownTexts().join(u'|').toStdString();
        view = std::make_unique<CVidavuView>();
        view->SetDocument(doc.get());
        view->SetHost({[this] { return partialZoom; }, [this](int flag) { partialZoom = flag != 0; }, {}, {},
                       [this] { return readOnly; }, {}});
        view->resize(800, 600);
        view->show();
        view->OnInitialUpdate();
        MessageBoxScript::clearShown();
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        pool.CloseAll();
        MessageBoxScript::clear();
        CVidavuDoc::SetFolderWaitForTesting(50, 500);
        ZaVEEnd();
    }
    // Pages of the top page's layout added at the end.
    void addPages(int count, qint32 layout = 0)
    {
        CAlbumPageIndex* index = doc->GetPageIndex();
        if (!layout) layout = index->GetPageLayout(1);
        for (int i = 0; i < count; ++i) ASSERT_EQ(index->InsertPage(layout, index->GetPageCount(), 0), 1);
    }
    // The second template layout (same paper, two frames) brought into the album.
    qint32 secondLayout()
    {
        int asked = 0;
        return doc->GetLayoutCache()->InsertLayout(2, asked);
    }
    AlbumSelEntry frameEntry(int page, int k) const
    {
        CAlbumPageIndex* index = doc->GetPageIndex();
        const qint32 item = index->GetPageItem(page, k);
        return {AlbumSelEntry::Frame, index->GetPageLayout(page), page, item, doc->GetPageStore()->IndexOfItem(item), -1};
    }
    AlbumSelEntry pageEntry(int page) const { return AlbumSelEntry::ForPage(doc->GetPageIndex()->GetPageLayout(page), page); }

    QString launchPath, info;
    CDaoDatabasePool pool;
    QuietApp ctx;
    std::unique_ptr<CVidavuDoc> doc;
    std::unique_ptr<CVidavuView> view;
    bool partialZoom = false;
    bool readOnly = false;
};

}  // namespace albumviewtest
