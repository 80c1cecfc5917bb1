/*
 * Builds a complete album environment in memory and on disk for tests that need a live document
 * and view, and takes it down again after each one. A test calls openAlbum first; it creates the
 * sample files, installs the process-wide pool, app context and message script, and then opens the
 * document and the view on it. attachPhotoStore may follow and links a photo store to the same
 * document through an album side that forwards its calls to the document and posts picture changes
 * to the view. Since several of these settings are global, teardown has to undo them in a fixed
 * order.
 */
#pragma once
// An opened sample album (three-photo pages of the first template layout) under a stand-alone
// album view of a known size, with the message boxes scripted.
#include "appcontext.h"
#include "cmdui.h"
#include "daodatabasepool.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "samplebook.h"
#include "testenv.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "workalbumside.h"
#include "workphotostore.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTextStream>
#include <memory>

namespace albumviewtest {

// Reports that no edit mode has been chosen and drops posted commands, so code that reaches for
// the application runs without a main window.
struct QuietApp : CAppContext {
    void ChooseEditMode() override {}
    int IsEditModeChosen() const override { return 0; }
    void SetEditModeChosen(int) override {}
    void PostCommand(int) override {}
};

using MessageBoxScript::shownTexts;

// The album side of the work photo store as the main window gives it: the open document's page
// store, its notices, and the view told of a changed picture.
class TestAlbumSide : public IWorkAlbumSide {
public:
    // Keeps plain pointers and owns neither object, so calls are valid only while both the
    // document and the view exist.
    TestAlbumSide(CVidavuDoc* doc, CVidavuView* view) : m_doc(doc), m_view(view) {}
    QString GetAlbumItemPath() const override { return m_doc->GetAlbumItemPath(); }
    QString GetTextFileExtension() const override { return m_doc->GetAlbumSet()->GetCurrentTextSuffix(); }
    CPhotoSaveAsideStore* GetPhotoFileStore() override { return m_doc->GetPhotoFileStore(); }
    int GetDrawingTitleLink() const override { return m_doc->GetDrawingTitleLink(); }
    bool FindXmlLink(qint32 photoId, int* frame) override
    {
        qint32 found = 0;
        // A frame of 0 counts as no link even when the store reports success. The caller's value
        // is written only on a hit, and the pointer may be null when only the answer matters.
        if (!m_doc->GetPageStore()->FindXmlLink(photoId, found) || found == 0) return false;
        if (frame) *frame = found;
        return true;
    }
    int GetPicturePlaceCount(int frame) override { return m_doc->GetPageStore()->GetPictureCount(frame); }
    QString GetPictureFile(int frame, int picture) override
    {
        QString file;
        // The store's result is not passed on; a place it does not fill gives an empty name.
        m_doc->GetPageStore()->GetPictureFile(frame, picture, file);
        return file;
    }
    QString GetPictureExFile(int frame, int picture) override
    {
        QString file;
        m_doc->GetPageStore()->GetPictureExFile(frame, picture, file);
        return file;
    }
    void SetPictureFile(int frame, int picture, const QString& name) override { m_doc->GetPageStore()->SetPictureFile(frame, picture, name); }
    void SetPictureExFile(int frame, int picture, const QString& name) override { m_doc->GetPageStore()->SetPictureExFile(frame, picture, name); }
    void SetFrameXmlId(int, const QString&) override {}
    int HasFrameText(qint32) override { return 0; }
    void RefreshTextFrameRows(int, int) override {}
    void NotifyPhotosChanged(int kind, const QString& ids) override { m_doc->NotifyPhotosChanged(kind, ids); }
    void SendToPhotoLists(qint32 photoId) override { m_doc->SendToPhotoLists(photoId); }
    void PostTextToPhotoLists(int kind, const QString& text) override { m_doc->PostTextToPhotoLists(kind, text); }
    void NotifyTreePanes(qint32, int) override {}
    // The message carries the slot before the frame, the reverse of this method's parameters.
    void RefreshFramePicture(int frame, int slot) override { PostMessageTo(m_view, WM_APP + 1, slot, frame); }

private:
    CVidavuDoc* m_doc;
    CVidavuView* m_view;
};

class SampleAlbumView : public ::testing::Test {
protected:
    // photos: three to a page.
    void openAlbum(int photos = 6)
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        SampleBook book;
        // A fatal failure ends only the function it occurs in, so the wrapper is what stops
        // openAlbum here. A test that calls openAlbum has the same duty if it must not go on with
        // a null document.
        ASSERT_NO_FATAL_FAILURE(MakeSampleBook(photos, &book));
        launchPath = book.launchPath;
        info = book.infoFile;
        ZaVESetMenuRegPath(launchPath);
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        SetAppContext(&ctx);
        MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
        // Emptied so that the texts printed if the open fails belong to this open; it is emptied
        // again at the end, so a test sees only its own boxes.
        MessageBoxScript::clearShown();
        // The setting is static and outlives the fixture, so teardown sets other values again for
        // later tests.
        CVidavuDoc::SetFolderWaitForTesting(1, 0);
        doc = std::make_unique<CVidavuDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(info)) << shownTexts().join(u'|').toStdString();
        view = std::make_unique<CVidavuView>();
        view->SetDocument(doc.get());
        // The callbacks read the fixture's members at each call, so a test can change readOnly or
        // partialZoom after the view is open.
        view->SetHost({[this] { return partialZoom; }, [this](int flag) { partialZoom = flag != 0; }, {}, {},
                       [this] { return readOnly; }, {}});
        view->resize(800, 600);
        view->show();
        view->OnInitialUpdate();
        MessageBoxScript::clearShown();
    }
    // Whether the view's update handler enables a command (*checked: whether it ticks it); a
    // command the view does not handle fails the test.
    bool enabled(int id, bool* checked = nullptr)
    {
        QAction probe;
        // An action that is not checkable ignores being ticked, and *checked would then be false
        // whatever the handler did.
        probe.setCheckable(true);
        CCmdUI ui(id, &probe);
        EXPECT_TRUE(view->runUpdate(ui)) << id;
        if (checked) *checked = probe.isChecked();
        return probe.isEnabled();
    }
    // The main window's kind of work photo store keyed to the open album (pictures recorded,
    // photos placed and swapped).
    void attachPhotoStore()
    {
        // Needs an album opened by openAlbum, since the document and view are used without a
        // check.
        photos.SetStandardFolder(doc->GetStandardFolder());
        photos.SetStandardKey(doc->GetStandardDbName());
        photos.SetDataFolder(info.chopped(4));
        ASSERT_EQ(photos.LoadDefinitions(), 0) << photos.LastLoadError().toStdString();
        albumSide = std::make_unique<TestAlbumSide>(doc.get(), view.get());
        photos.SetAlbumSide(albumSide.get());
        doc->SetWorkPhotoStore(&photos);
    }
    void TearDown() override
    {
        // The view goes first because it works on the document, and the store is detached from
        // both sides before the document is destroyed. The pool closes only after that. The check
        // on the document covers a test whose openAlbum stopped early.
        view.reset();
        if (doc) doc->SetWorkPhotoStore(nullptr);
        photos.SetAlbumSide(nullptr);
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
        // Layout 0 stands for the layout of page 1. The page count is read anew in each turn, so
        // with two pages the new ones go in at 2 and then 3, each behind the last.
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
        // The entry needs both the item's id, found through page and place, and its index in the
        // page store, which is looked up from that id.
        const qint32 item = index->GetPageItem(page, k);
        return {AlbumSelEntry::Frame, index->GetPageLayout(page), page, item, doc->GetPageStore()->IndexOfItem(item), -1};
    }
    AlbumSelEntry pageEntry(int page) const { return AlbumSelEntry::ForPage(doc->GetPageIndex()->GetPageLayout(page), page); }

    // Members are destroyed in reverse order, so even without teardown the view goes before the
    // document, and both go before the album side, the store, the context and the pool.
    QString launchPath, info;
    CDaoDatabasePool pool;
    QuietApp ctx;
    CWorkPhotoStore photos;
    std::unique_ptr<TestAlbumSide> albumSide;
    std::unique_ptr<CVidavuDoc> doc;
    std::unique_ptr<CVidavuView> view;
    bool partialZoom = false;
    bool readOnly = false;
};

}  // namespace albumviewtest
