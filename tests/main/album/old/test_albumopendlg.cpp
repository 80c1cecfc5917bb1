// The album open dialog and its preview: the first page of a real sample album drawn small by
// the album view, a thumbnail where only one is there, nothing for other files.
#include "albumopendlg.h"
#include "albumopendlgpreview.h"

#include "resourcestrings.h"
#include "docfixture.h"
#include "pageolemap.h"
#include "shotcheck.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// The sample album of a local book (docfixture's), with the album view's page preview installed.
class AlbumOpenDialog : public docfixture::SampleAlbum {
protected:
    void SetUp() override
    {
        docfixture::SampleAlbum::SetUp();
        CPageOleMap::ClearSharedCache();
        CPAFileDlg::SetPagePreview(&RenderAlbumFirstPage);
    }
    void TearDown() override
    {
        CPAFileDlg::SetPagePreview({});
        CPageOleMap::ClearSharedCache();
        docfixture::SampleAlbum::TearDown();
    }
};

// Share of the picture's pixels that are dark (text, lines, photos) and that are white (paper).
void inkAndPaper(const QImage& image, double& ink, double& paper)
{
    int dark = 0, white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < 128) ++dark;
            else if (c.lightness() > 245) ++white;
        }
    ink = double(dark) / (image.width() * image.height());
    paper = double(white) / (image.width() * image.height());
}

}  // namespace

TEST_F(AlbumOpenDialog, ThePreviewShowsTheFirstPageOfTheChosenAlbum)
{
    const QMap<QString, QString> before = docfixture::snapshot(info.chopped(4));
    CPAFileDlg dlg(true, QStringLiteral(".zaz"), {}, 0x1846, QStringLiteral("ペルシモアルバムファイル (*.zaz)|*.zaz|すべてのファイル (*.*)|*.*||"));
    dlg.resize(900, 520);
    // The user picks the album's file in its listed folder: the dialog reports the choice.
    auto* model = dlg.findChild<QFileSystemModel*>();
    ASSERT_TRUE(model);
    QSignalSpy listed(model, &QFileSystemModel::directoryLoaded);
    dlg.setDirectory(QFileInfo(info).absolutePath());
    dlg.selectNameFilter(QStringLiteral("すべてのファイル (*.*)"));
    dlg.show();
    if (listed.isEmpty()) ASSERT_TRUE(listed.wait(10000));
    QSignalSpy changed(&dlg, &QFileDialog::currentChanged);
    auto* list = dlg.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_TRUE(list);
    QModelIndex item = model->index(info);
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(list->model())) item = proxy->mapFromSource(item);
    ASSERT_TRUE(item.isValid());
    list->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), info);
    ASSERT_TRUE(dlg.preview()->HasPicture());
    const QImage page = dlg.preview()->Image();
    // A portrait page fitted into the pane, and a page that is drawn: paper with text and photos.
    EXPECT_LT(page.width(), page.height());
    EXPECT_LE(page.height(), dlg.preview()->contentsRect().height() * dlg.devicePixelRatio());
    double ink = 0, paper = 0;
    inkAndPaper(page, ink, paper);
    EXPECT_GT(paper, 0.4);
    EXPECT_GT(ink, 0.01);
    // The picture is the album view's own drawing of page 1.
    const QImage direct = RenderAlbumFirstPage(info, dlg.preview()->contentsRect().size() * dlg.devicePixelRatio()).convertToFormat(page.format());
    ASSERT_EQ(direct.size(), page.size());
    int differing = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (std::abs(qGray(direct.pixel(x, y)) - qGray(page.pixel(x, y))) > 24) ++differing;
    EXPECT_LT(differing, page.width() * page.height() / 50);
    // Only read: the album's files are as they were, and the program's pool is its own again.
    EXPECT_EQ(docfixture::snapshot(info.chopped(4)), before);
    EXPECT_EQ(GetApplicationDatabasePool(), &pool);

    const QImage shot = dlg.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    shot.save(QStringLiteral(RZ_SCREENSHOT_DIR "/album-open-preview.png"));
    EXPECT_TRUE(shot::VisibleInside(dlg.preview(), &dlg));
    // The pane is on the left of the file list.
    EXPECT_LT(shot::rectIn(dlg.preview(), &dlg).right(), shot::rectIn(list, &dlg).left());
    // The page shows in the pane: white paper with ink on it, where an empty pane is one colour.
    const QRect pane = shot::rectIn(dlg.preview(), &dlg);
    double paneInk = 0, panePaper = 0;
    inkAndPaper(shot.copy(pane), paneInk, panePaper);
    EXPECT_GT(panePaper, 0.25);
    EXPECT_GT(paneInk, 0.005);
}

TEST_F(AlbumOpenDialog, OtherFilesClearThePreviewAndAThumbnailIsShownWhereOnlyThatIsThere)
{
    CPAFileDlg dlg(true, QStringLiteral(".zaz"), {}, 0x1846, QStringLiteral("ペルシモアルバムファイル (*.zaz)|*.zaz||"));
    dlg.OnFileNameChange(info);
    ASSERT_TRUE(dlg.preview()->HasPicture());

    const QString other = TestEnv::makeFolder(QStringLiteral("other"));
    // An album information file whose folder holds only its thumbnail.
    QDir().mkpath(other + "thumbonly");
    QImage thumb(40, 30, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    ASSERT_TRUE(thumb.save(other + "thumbonly/thumb.jpg"));
    QFile(other + "thumbonly.pex").open(QIODevice::WriteOnly);
    // A settings file whose folder holds no album database, a text file, a missing file.
    QDir().mkpath(other + "empty");
    QFile(other + "empty.zaz").open(QIODevice::WriteOnly);
    QFile(other + "note.txt").open(QIODevice::WriteOnly);
    struct Case {
        QString path;
        bool picture;
    };
    for (const Case& c : {Case{other + "thumbonly.pex", true}, Case{other + "empty.zaz", false}, Case{other + "note.txt", false},
                          Case{other + "missing.zaz", false}, Case{other, false}}) {
        SCOPED_TRACE(c.path.toStdString());
        dlg.OnFileNameChange(info);
        dlg.OnFileNameChange(c.path);
        EXPECT_EQ(dlg.preview()->HasPicture(), c.picture);
        if (c.picture) EXPECT_EQ(dlg.preview()->Image().pixelColor(20, 15).red() > 200, true);
    }
}

TEST_F(AlbumOpenDialog, TheChosenFileIsTheResult)
{
    CPAFileDlg dlg(true, QStringLiteral(".zaz"), {}, 0x1846, QStringLiteral("ペルシモアルバムファイル (*.zaz)|*.zaz|すべてのファイル (*.*)|*.*||"));
    EXPECT_EQ(dlg.nameFilters(), (QStringList{QStringLiteral("ペルシモアルバムファイル (*.zaz)"), QStringLiteral("すべてのファイル (*.*)")}));
    EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
    dlg.setDirectory(QFileInfo(info).absolutePath());
    dlg.selectFile(info);
    dlg.show();
    static_cast<QDialog&>(dlg).accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetPathName(), info);
}
