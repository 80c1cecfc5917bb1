// The album view's joins in the started program, over the sample album: the picture options go
// with the album's settings, the main frame serves the view's frame and picture commands while
// another view is active, and command 32856 places a structure template.
#include "commandids.h"
#include "commandrouter.h"
#include "commandtarget.h"
#include "cmdui.h"
#include "mainframe.h"
#include "makercontrols.h"
#include "vidavuapp.h"
#include "vidavuview.h"
#include "zave.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QStandardPaths>

#include "docfixture.h"

namespace {

class AlbumJoins : public SampleAlbum {
protected:
    void TearDown() override
    {
        stopProgram(C_QZMenuIndex::AnswerDiscard);
        C_QzSelectModel::Chooser() = {};
        SampleAlbum::TearDown();
    }
    // The program started on the sample album, in album mode.
    void startProgram()
    {
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
        app = std::make_unique<CVidavuApp>();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath})) << shownTexts().join(u'|').toStdString();
        QCoreApplication::sendPostedEvents();
        app->GetDocument()->SetAlbumCreated(true);
        app->GetRouter()->execute(ID_VIEW_ALBUM_MODE);
        QCoreApplication::sendPostedEvents();
        ASSERT_NE(view(), nullptr);
        ASSERT_EQ(doc()->GetPageCount(), 2);
    }
    void stopProgram(short answer)
    {
        if (!app) return;
        C_QZMenuIndex::SetAnswerer([answer](const QString&, short) { return answer; });
        EXPECT_TRUE(doc()->SaveModified());
        C_QZMenuIndex::SetAnswerer({});
        app->ExitInstance();
        app.reset();
        qunsetenv("RZ_RUNTIME_DIR");
    }
    CVidavuDoc* doc() const { return app->GetDocument(); }
    CMainFrame* frame() const { return app->GetMainFrame(); }
    CVidavuView* view() const { return frame()->GetAlbumView(); }
    // The first frame of page 1 (a photo in slot 1), as a selection entry of the given type.
    AlbumSelEntry firstFrame(int type) const
    {
        AlbumSelEntry e;
        e.type = type;
        e.layout = doc()->GetPageIndex()->GetPageLayout(1);
        e.page = 1;
        e.item = doc()->GetPageStore()->GetItem(0);
        e.itemIndex = 0;
        e.slot = type >= AlbumSelEntry::Picture ? 1 : -1;
        return e;
    }
    // The state the router's route gives the command (the first target that updates it).
    bool enabled(int id)
    {
        QAction action;
        CCmdUI ui(id, &action);
        for (CommandTarget* target : app->GetRouter()->route())
            if (target && target->runUpdate(ui)) return action.isEnabled();
        return false;
    }

    std::unique_ptr<CVidavuApp> app;
};

}  // namespace

// The view's centring, trimming and partial-zoom ratio are saved with the album and come back
// to the view when the album is opened again.
TEST_F(AlbumJoins, ThePictureOptionsGoWithTheAlbum)
{
    startProgram();
    CVidavuDoc::PictureOptions none;
    ASSERT_EQ(doc()->GetPictureOptions(), none);
    app->GetRouter()->execute(ID_PHOTO_CENTERING);
    app->GetRouter()->execute(ID_TRIM_ON_DISPLAY);
    view()->SetPartialZoomRatio(40, 30);
    app->GetRouter()->execute(32848);  // the ratio fixed
    ASSERT_TRUE(view()->IsRatioFixed());
    stopProgram(C_QZMenuIndex::AnswerSave);

    startProgram();
    const CVidavuDoc::PictureOptions saved{1, 1, 30, 40, 1};
    EXPECT_EQ(doc()->GetPictureOptions(), saved);
    EXPECT_EQ(view()->GetPictureCentring(), 1);
    EXPECT_EQ(view()->GetPictureTrim(), 1);
    int height = 0, width = 0;
    view()->GetPartialZoomRatio(height, width);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(width, 40);
    EXPECT_TRUE(view()->IsRatioFixed());
}

// While another view is active the main frame gives the album commands their states from the
// album view's selection, and runs them through the album view.
TEST_F(AlbumJoins, TheMainFrameServesTheAlbumCommandsFromTheViewsSelection)
{
    startProgram();
    struct Case {
        const char* name;
        int type;  // 0 nothing selected
        bool partialZoom, frameCommands, linkPhotoInfo, peel, structureTemplate;
    };
    const Case cases[] = {
        {"nothing", 0, false, false, false, false, false},
        {"a page", AlbumSelEntry::Page, false, false, true, false, false},
        {"a frame", AlbumSelEntry::Frame, false, true, true, true, false},
        {"a picture", AlbumSelEntry::Picture, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view()->ClearSelection(true);
        if (c.type == AlbumSelEntry::Page) view()->SelectEntry(AlbumSelEntry::ForPage(doc()->GetPageIndex()->GetPageLayout(1), 1));
        else if (c.type) view()->SelectEntry(firstFrame(c.type));
        frame()->SetActiveView(nullptr);
        EXPECT_EQ(enabled(ID_PARTIAL_ZOOM), c.partialZoom);
        EXPECT_EQ(enabled(ID_FRAME_INSERT), c.frameCommands);
        EXPECT_EQ(enabled(ID_FRAME_DELETE), c.frameCommands);
        EXPECT_EQ(enabled(ID_LINK_PHOTO_INFO), c.linkPhotoInfo);
        EXPECT_EQ(enabled(ID_PEEL_FRAMES), c.peel);
        EXPECT_EQ(enabled(ID_STRUCTURE_TEMPLATE), c.structureTemplate);
    }
    // A frame inserted from there: one new frame before the selected one, by the album view.
    view()->ClearSelection(true);
    view()->SelectEntry(firstFrame(AlbumSelEntry::Frame));
    const qint32 first = doc()->GetPageStore()->GetItem(0);
    const int frames = doc()->GetPageStore()->GetItemCount();
    frame()->SetActiveView(nullptr);
    EXPECT_TRUE(app->GetRouter()->execute(ID_FRAME_INSERT));
    EXPECT_GT(doc()->GetPageStore()->GetItemCount(), frames);
    EXPECT_NE(doc()->GetPageStore()->GetItem(0), first);
    EXPECT_EQ(doc()->GetPageStore()->GetItem(1), first);
    EXPECT_EQ(frame()->GetActiveView(), view());
}

// Command 32856: the chooser starts in the folder pictures were last placed from, or in the
// user's pictures folder when that folder is gone; the chosen file goes into the selected slot.
TEST_F(AlbumJoins, AStructureTemplateGoesIntoTheSelectedPicture)
{
    startProgram();
    const QString templates = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("templates")));
    const QString chosen = templates + QStringLiteral("/bridge.jpg");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(chosen, "JPEG"));
    QStringList startFolders;
    C_QzSelectModel::Chooser() = [&](const QString& start) {
        startFolders << start;
        return chosen;
    };
    const AlbumSelEntry slot = firstFrame(AlbumSelEntry::Picture);
    doc()->SetLastPictureFolder(TestEnv::root() + QStringLiteral("/gone"));
    for (int run = 0; run < 2; ++run) {
        view()->ClearSelection(true);
        view()->SelectEntry(slot);
        EXPECT_TRUE(app->GetRouter()->execute(ID_STRUCTURE_TEMPLATE));
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    }
    EXPECT_EQ(startFolders, (QStringList{QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), templates}));
    QString placed;
    ASSERT_EQ(doc()->GetPageStore()->GetPictureFile(slot.item, 1, placed), 1);
    QFile source(chosen), inAlbum(QDir(folder).filePath(placed));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly) && inAlbum.open(QIODevice::ReadOnly)) << placed.toStdString();
    EXPECT_EQ(inAlbum.readAll(), source.readAll());
    EXPECT_EQ(doc()->GetLastPictureFolder(), templates);
}

// A template name that climbs out of the template folder is refused; nothing is placed.
TEST_F(AlbumJoins, AStructureTemplateNameStaysInsideItsFolder)
{
    startProgram();
    const QString outside = TestEnv::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("/secret.jpg");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(outside, "JPEG"));
    const AlbumSelEntry slot = firstFrame(AlbumSelEntry::Picture);
    QString before;
    doc()->GetPageStore()->GetPictureFile(slot.item, 1, before);
    // The installation's folder is where the relative name starts from.
    ZaVESetRegData(QStringLiteral("Install Pass"), TestEnv::makeFolder(QStringLiteral("install")));
    C_QzSelectModel::Chooser() = [&](const QString&) {
        return QStringLiteral("../../elsewhere/secret.jpg");
    };
    view()->ClearSelection(true);
    view()->SelectEntry(slot);
    MessageBoxScript::clearShown();
    app->GetRouter()->execute(ID_STRUCTURE_TEMPLATE);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("構造物雛形フォルダの外にあるファイルは貼り付けできません。")});
    QString after;
    doc()->GetPageStore()->GetPictureFile(slot.item, 1, after);
    EXPECT_EQ(after, before);
}
