// Lines and texts drawn on a photo of a real sample album by the outside drawing program: the
// commands' enabled states, the program missing, a stand-in program that changes the photo (the
// picture on screen and its small image follow), and the Exif warning.
#include "albumviewfixture.h"
#include "shownpictures.h"

#include "cmdui.h"
#include "exiflosswarningdlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>

using namespace albumviewtest;

namespace {
class DrawOnPhoto : public SampleAlbumView {
protected:
    void SetUp() override
    {
        CExifLossWarningDlg::Script() = [this](bool* dontShow) {
            ++warnings;
            *dontShow = tickDontShow;
            return warningAnswer;
        };
    }
    void TearDown() override
    {
        CExifLossWarningDlg::Script() = nullptr;
        QFile::remove(CVidavuView::DrawingProgramPath());
        SampleAlbumView::TearDown();
    }
    void click(const QPoint& documentPoint)
    {
        const QPointF at = documentPoint - view->scrollPosition();
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &release);
    }
    static QString solidJpeg(const QString& path, Qt::GlobalColor colour)
    {
        QImage image(colour == Qt::blue ? 300 : 320, 240, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "JPG", 95));
        return path;
    }
    // A red photo in the first frame, its picture selected.
    qint32 selectedRedPhoto()
    {
        const qint32 f = frameEntry(1, 0).item;
        EXPECT_TRUE(view->PlaceFileInFrame(f, 1, solidJpeg(QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../red.jpg")), Qt::red), {}));
        view->RefreshSlotPicture(f, 1);
        click(view->pageRegions().first().frames[0].pictures.first().rect().center());
        EXPECT_EQ(view->GetSelectionType(), AlbumSelEntry::Picture);
        return f;
    }
    QString photoOf(qint32 f)
    {
        QString file;
        doc->GetPageStore()->GetPictureFile(f, 1, file);
        return QDir(doc->GetAlbumFolder()).filePath(file);
    }
    // The stand-in drawing program: it writes its arguments down and puts a blue picture over
    // the file it was given.
    QString installProgram()
    {
        const QString folder = QFileInfo(CVidavuView::DrawingProgramPath()).absolutePath();
        solidJpeg(folder + QStringLiteral("/blue.jpg"), Qt::blue);
        QFile script(CVidavuView::DrawingProgramPath());
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args.txt'\ncp '%1/blue.jpg' \"$1\"\n").arg(folder).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        return folder + QStringLiteral("/args.txt");
    }
    static bool blue(const QColor& c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }

    int warnings = 0;
    int warningAnswer = IDOK;
    bool tickDontShow = false;
};
}  // namespace

TEST_F(DrawOnPhoto, TheCommandsNeedAPhotoFileOfAPictureKindWithoutAnObject)
{
    openAlbum();
    const qint32 f = selectedRedPhoto();
    CAlbumPageStore* store = doc->GetPageStore();
    struct Case {
        const char* name;
        const char* file;
        bool object;
        bool enabled;
    };
    const Case cases[] = {
        {"a JPEG", "a_1.jpg", false, true},       {"a JPEG in capitals", "a_1.JPG", false, true},
        {"a TIFF", "a_1.tiff", false, true},      {"a PNG", "a_1.png", false, true},
        {"a GIF", "a_1.gif", false, false},       {"a drawing", "a_1.fkz", false, false},
        {"an object's picture", "a_1.JPG", true, false}, {"an empty slot", "", false, false},
    };
    const QString ole = store->GetItemFileWithExt(f, 1, QStringLiteral(".ole")).text();
    for (const Case& c : cases) {
        store->SetPictureFile(f, 1, QString::fromUtf8(c.file));
        if (c.object) {
            QFile o(ole);
            ASSERT_TRUE(o.open(QIODevice::WriteOnly));
            o.write("%PDF-1.4\n%%EOF\n");
        } else {
            QFile::remove(ole);
        }
        EXPECT_EQ(enabled(32781), c.enabled) << c.name;
        EXPECT_EQ(enabled(32782), c.enabled) << c.name;
    }
    QFile::remove(ole);
    view->ClearSelection(true);
    EXPECT_FALSE(enabled(32781)) << "nothing selected";
}

TEST_F(DrawOnPhoto, AMissingProgramIsReportedAndChangesNothing)
{
    openAlbum();
    const qint32 f = selectedRedPhoto();
    QFile::remove(CVidavuView::DrawingProgramPath());
    QFile photo(photoOf(f));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray before = photo.readAll();
    photo.close();
    MessageBoxScript::clearShown();

    view->runCommand(32781);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("画像への描画に失敗しました。")});
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    EXPECT_EQ(photo.readAll(), before);
}

TEST_F(DrawOnPhoto, TheProgramGetsThePhotoAndTheAlbumShowsWhatItDrew)
{
    openAlbum();
    attachPhotoStore();
    const qint32 f = selectedRedPhoto();
    const QString args = installProgram();
    const QString photo = photoOf(f);

    view->runCommand(32782);
    ASSERT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    QFile written(args);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the program ran";
    // The path whole as one argument, then the mode.
    EXPECT_EQ(QString::fromUtf8(written.readAll()), photo + QStringLiteral("\n,1\n"));
    EXPECT_TRUE(blue(QImage(photo).pixelColor(10, 10)));
    // The picture on screen and the small image are the drawn ones.
    doc->SetAlbumViewKind(1);
    ASSERT_TRUE(waitForShownPictures(*view));
    const QImage screen = view->viewport()->grab().toImage();
    const QPoint middle = view->pageRegions().first().frames[0].pictures.first().rect().center() - view->scrollPosition();
    EXPECT_TRUE(blue(screen.pixelColor(middle))) << screen.pixelColor(middle).name().toStdString();
    const QImage small(CAlbumPageStore::GetThumbnailPath(CFilePath(photo)).text());
    ASSERT_FALSE(small.isNull());
    EXPECT_TRUE(blue(small.pixelColor(small.rect().center())));
    EXPECT_EQ(warnings, 1);
}

TEST_F(DrawOnPhoto, TheExifWarningCancelsOrIsNotShownAgainForTheAlbum)
{
    openAlbum();
    const qint32 f = selectedRedPhoto();
    const QString args = installProgram();

    warningAnswer = IDCANCEL;
    tickDontShow = true;  // "いいえ" stores nothing, even ticked
    view->runCommand(32781);
    EXPECT_FALSE(QFileInfo::exists(args)) << "not started after いいえ";
    EXPECT_EQ(doc->GetExifWarningOff(), 0);

    warningAnswer = IDOK;
    view->runCommand(32781);
    EXPECT_TRUE(QFileInfo::exists(args));
    EXPECT_EQ(doc->GetExifWarningOff(), 1);
    QFile::remove(args);
    view->runCommand(32781);
    EXPECT_EQ(warnings, 2) << "not asked again for this album";
    EXPECT_TRUE(QFileInfo::exists(args));
    EXPECT_TRUE(blue(QImage(photoOf(f)).pixelColor(5, 5)));
}

// "今後このメッセージを表示しない" is kept with the album: after closing and opening it the
// warning stays away; another album opened in the same document still shows it.
TEST_F(DrawOnPhoto, TheExifWarningsFlagIsKeptWithTheAlbumAndOnlyWithIt)
{
    openAlbum();
    // The album saved elsewhere (the document moves to the copy) takes the flag; the one left
    // behind is the other album, later with its settings file empty as a newly made album's is.
    const QString first = info;
    const QString second = QFileInfo(info).absolutePath() + QStringLiteral("/Other.pex");
    ASSERT_EQ(doc->SaveAlbum(second), 1) << shownTexts().join(u'|').toStdString();
    const QString args = installProgram();
    selectedRedPhoto();
    tickDontShow = true;
    view->runCommand(32781);
    EXPECT_EQ(warnings, 1);
    ASSERT_EQ(doc->GetExifWarningOff(), 1);
    ASSERT_TRUE(doc->SaveModified()) << shownTexts().join(u'|').toStdString();

    // The album closed and opened again by a new document (as by the next run of the
    // program); then the other album opened by that same document.
    const auto reopen = [&](const QString& path, bool newDocument) {
        view->SetDocument(nullptr);
        doc->OnCloseDocument();
        if (newDocument) doc = std::make_unique<CVidavuDoc>();
        pool.OpenWorkspace();
        ASSERT_TRUE(doc->OnOpenDocument(path)) << shownTexts().join(u'|').toStdString();
        view->SetDocument(doc.get());
        view->OnInitialUpdate();
        click(view->pageRegions().first().frames[0].pictures.first().rect().center());
        QFile::remove(args);
    };
    tickDontShow = false;
    reopen(second, true);
    view->runCommand(32781);
    EXPECT_EQ(warnings, 1) << "not shown again for this album";
    EXPECT_TRUE(QFileInfo::exists(args)) << "the program ran";
    ASSERT_TRUE(doc->SaveModified()) << shownTexts().join(u'|').toStdString();

    QFile settings(first);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.close();
    reopen(first, false);
    EXPECT_EQ(doc->GetExifWarningOff(), 0);
    view->runCommand(32781);
    EXPECT_EQ(warnings, 2) << "the other album asks";
}
