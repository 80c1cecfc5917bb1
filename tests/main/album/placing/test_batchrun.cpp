// The running program's batch album creation into a new album: the settings dialog asks for a
// new album, the name dialog names it, the layout program answers, and the work's photos are
// placed into the new album's frames as a run of the document's placement.
#include "albumchooserdlg.h"
#include "albumset.h"
#include "albumviewfixture.h"
#include "batchcreatesettingdlg.h"
#include "commandids.h"
#include "commandrouter.h"
#include "layoutprogram.h"
#include "mainframe.h"
#include "nameinputdialog.h"
#include "onshown.h"
#include "shownpictures.h"
#include "vidavuapp.h"
#include "vidavuview.h"
#include "workphotostore.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

using namespace albumviewtest;

namespace {

// The share of pixels that are coloured (a picture's) rather than white, grey or black (the
// paper, its lines and texts).
double colouredShare(const QImage& image)
{
    if (image.isNull()) return 0;
    qint64 coloured = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (QColor(image.pixel(x, y)).hsvSaturation() > 60) ++coloured;
    return double(coloured) / (double((image.width() + 1) / 2) * double((image.height() + 1) / 2));
}

// The album view shows page 1 with its pictures drawn (saved as a screenshot under `name`).
void expectPageOneDrawn(CVidavuView* view, const QString& name)
{
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetTopPage(), 1);
    // Not a loop on the pending count alone: before the view has asked for the page's pictures
    // it counts none (a loaded machine caught page 1 with one photo of three).
    EXPECT_TRUE(albumviewtest::waitForShownPictures(*view));
    const QImage shown = view->viewport()->grab().toImage();
    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    shown.save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
    EXPECT_GT(colouredShare(shown), 0.05) << "page 1 shows no picture after the creation";
}

// Answers the two dialogs of the command as each is shown.
struct DialogAnswers : QObject {
    QString albumName;
    int settingsShown = 0, namesShown = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show) return false;
        if (auto* d = qobject_cast<CBatchCreateSettingDlg*>(o)) {
            ++settingsShown;
            QTimer::singleShot(0, d, [d] {
                d->group(0)->button(1)->setChecked(true);  // a new album
                d->group(1)->button(2)->setChecked(true);  // by shooting date
                d->accept();
            });
        } else if (auto* n = qobject_cast<NameInputDialog*>(o)) {
            ++namesShown;
            QTimer::singleShot(0, n, [this, n] {
                n->nameEdit()->setText(albumName);
                n->accept();
            });
        }
        return false;
    }
};

class BatchRun : public SampleAlbumView {
protected:
    void TearDown() override
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        SetLayoutProgramHost({});
        qunsetenv("RZ_PROGRAM_DIR");
        qunsetenv("RZ_RUNTIME_DIR");
        SampleAlbumView::TearDown();
    }
    void start()
    {
        openAlbum(6);
        // The program opens the album itself.
        view.reset();
        doc.reset();
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        pool.CloseAll();
        qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
        qputenv("RZ_PROGRAM_DIR", TestEnv::programFolder().toLocal8Bit());
        // The layout program stands in by a script that chooses library layout 1.
        ASSERT_NO_FATAL_FAILURE(TestEnv::writeLayoutStandIn("1"));
        app = std::make_unique<CVidavuApp>();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath})) << shownTexts().join(u'|').toStdString();
        QCoreApplication::sendPostedEvents();
        LayoutProgramHost host;
        host.anotherCopyBusy = [] { return false; };
        host.launchPath = [this] { return launchPath; };
        SetLayoutProgramHost(host);
        app->GetDocument()->SetAlbumCreated(true);
    }
    std::unique_ptr<CVidavuApp> app;
};

}  // namespace

TEST_F(BatchRun, ANewAlbumIsMadeAndTheWorksPhotosArePlacedIntoIt)
{
    start();
    CVidavuDoc* d = app->GetDocument();
    CAlbumSet* set = d->GetAlbumSet();
    const int albumsBefore = set->GetAlbumCount();
    QStringList photos;
    {
        CAlbumPageStore* before = d->GetPageStore();
        for (int i = 0; i < before->GetItemCount(); ++i) {
            QString id;
            before->GetXmlIdText(before->GetItem(i), id);
            photos << id;
        }
    }
    ASSERT_EQ(photos.size(), 6);

    DialogAnswers answers;
    answers.albumName = QStringLiteral("一括のアルバム");
    qApp->installEventFilter(&answers);
    MessageBoxScript::clearShown();
    app->GetRouter()->execute(ID_BATCH_ALBUM);
    qApp->removeEventFilter(&answers);

    EXPECT_EQ(answers.settingsShown, 1);
    EXPECT_EQ(answers.namesShown, 1);
    ASSERT_EQ(set->GetAlbumCount(), albumsBefore + 1) << shownTexts().join(u'|').toStdString();
    CAlbumSetEntry current;
    set->GetCurrentEntry(&current);
    EXPECT_EQ(current.name, answers.albumName);
    EXPECT_NE(set->GetCurrentAlbumId(), 0);

    // The new album holds the six photos, each frame naming its photo's picture and where the
    // picture came from, as the document's placement writes them.
    CAlbumPageStore* pages = d->GetPageStore();
    CItemDefinitionTable* work = app->GetMainFrame()->GetWorkPhotoStore();
    ASSERT_TRUE(work);
    QStringList placed;
    for (int i = 0; i < pages->GetItemCount(); ++i) {
        const qint32 frame = pages->GetItem(i);
        QString id;
        pages->GetXmlIdText(frame, id);
        if (!photos.contains(id)) continue;
        placed << id;
        QString picture, source;
        pages->GetPictureFile(frame, 1, picture);
        pages->GetPictureExFile(frame, 1, source);
        EXPECT_EQ(picture, work->GetPhotoFileName(id)) << "frame " << i;
        EXPECT_FALSE(source.isEmpty()) << "frame " << i;
    }
    std::sort(placed.begin(), placed.end());
    std::sort(photos.begin(), photos.end());
    EXPECT_EQ(placed, photos);
    // Answered yes, the question after the creation shows the album.
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("アルバムの作成が完了しました。\nアルバムの画面を表示しますか？")))
        << shownTexts().join(u'|').toStdString();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(app->GetMainFrame()->GetViewMode(), 4);
    expectPageOneDrawn(app->GetMainFrame()->GetAlbumView(), QStringLiteral("batch-into-a-new-album"));
}

// The album-mode switch of a work whose album is not made yet, answered with a batch creation by
// shooting date: the work's photos are placed with their pictures (the work photo store is keyed
// to the album before the placement asks it for them).
TEST_F(BatchRun, TheAlbumModeSwitchPlacesTheWorksPhotosWithTheirPictures)
{
    start();
    CVidavuDoc* d = app->GetDocument();
    QStringList photos;
    for (int i = 0; i < d->GetPageStore()->GetItemCount(); ++i) {
        QString id;
        d->GetPageStore()->GetXmlIdText(d->GetPageStore()->GetItem(i), id);
        photos << id;
    }
    ASSERT_EQ(photos.size(), 6);
    app->GetRouter()->execute(ID_VIEW_SORT_ONE_TIER);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(app->GetMainFrame()->GetViewMode(), 3);
    d->SetAlbumCreated(false);

    int settingsShown = 0;
    OnShown<CBatchCreateSettingDlg> settings([&](CBatchCreateSettingDlg* dlg) {
        ++settingsShown;
        dlg->group(1)->button(2)->setChecked(true);  // by shooting date
        dlg->accept();
    });
    MessageBoxScript::set([](const ShownMessage& m) {
        return m.text == QStringLiteral("アルバムの一括作成を行いますか？") ? IDYES : MessageBoxScript::defaultAnswer(m);
    });
    MessageBoxScript::clearShown();
    const QList<QAction*> albumMode = app->GetRouter()->actionsOf(ID_VIEW_ALBUM_MODE);
    ASSERT_FALSE(albumMode.isEmpty());
    albumMode.first()->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(app->GetMainFrame()->GetViewMode(), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(d->IsAlbumCreated());

    CAlbumPageStore* pages = d->GetPageStore();
    CItemDefinitionTable* work = app->GetMainFrame()->GetWorkPhotoStore();
    QStringList placed;
    for (int i = 0; i < pages->GetItemCount(); ++i) {
        const qint32 frame = pages->GetItem(i);
        QString id;
        pages->GetXmlIdText(frame, id);
        if (!photos.contains(id)) continue;
        placed << id;
        QString picture;
        pages->GetPictureFile(frame, 1, picture);
        EXPECT_FALSE(picture.isEmpty()) << "frame " << i;
        EXPECT_EQ(picture, work->GetPhotoFileName(id)) << "frame " << i;
    }
    std::sort(placed.begin(), placed.end());
    std::sort(photos.begin(), photos.end());
    EXPECT_EQ(placed, photos);

    // The album mode opens on page 1 with its pictures drawn, not on the empty album it had
    // before the creation.
    expectPageOneDrawn(app->GetMainFrame()->GetAlbumView(), QStringLiteral("batch-from-album-mode-switch"));
}

// アルバム切替 → 追加 (a name, a layout from the layout program) → 選択, then the album-mode
// switch: the new album is the open one and the album view shows its page.
TEST_F(BatchRun, AnAlbumAddedThroughTheSwitchIsShownInAlbumMode)
{
    start();
    CVidavuDoc* d = app->GetDocument();
    CAlbumSet* set = d->GetAlbumSet();
    const int albumsBefore = set->GetAlbumCount();
    const auto clickButton = [](QWidget* w, const QString& text) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == text) return b->click(), true;
        return false;
    };
    int namesShown = 0, choosersShown = 0;
    OnShown<NameInputDialog> names([&](NameInputDialog* n) {
        ++namesShown;
        n->nameEdit()->setText(QStringLiteral("追加のアルバム"));
        n->accept();
    });
    OnShown<CAlbumChooserDlg> chooser([&](CAlbumChooserDlg* c) {
        ++choosersShown;
        EXPECT_TRUE(clickButton(c, QStringLiteral("追加")));
        EXPECT_TRUE(clickButton(c, QStringLiteral("選択")));
    });
    MessageBoxScript::clearShown();
    const QList<QAction*> albumSwitch = app->GetRouter()->actionsOf(ID_ALBUM_SWITCH);
    ASSERT_FALSE(albumSwitch.isEmpty());
    albumSwitch.first()->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(choosersShown, 1);
    EXPECT_EQ(namesShown, 1);
    ASSERT_EQ(set->GetAlbumCount(), albumsBefore + 1) << shownTexts().join(u'|').toStdString();

    app->GetRouter()->actionsOf(ID_VIEW_ALBUM_MODE).first()->trigger();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(app->GetMainFrame()->GetViewMode(), 1) << shownTexts().join(u'|').toStdString();
    CAlbumSetEntry current;
    set->GetCurrentEntry(&current);
    EXPECT_EQ(current.name, QStringLiteral("追加のアルバム"));
    EXPECT_GE(d->GetPageCount(), 1);
    ASSERT_NE(app->GetMainFrame()->GetAlbumView(), nullptr);
    EXPECT_GE(app->GetMainFrame()->GetAlbumView()->GetPageCount(), 1);
}
