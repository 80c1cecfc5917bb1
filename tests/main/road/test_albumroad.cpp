// The album of the started sample work as a user edits it: frames copied, cut and pasted with the
// keys and the album menu, a paste of another copy's clipboard, the batch creation offered by the
// mode switches, the file menu's conversion and album import, and what a print job traces.
#include "roadfixture.h"
#include "../albumview/shownpictures.h"

#include "albumpageindex.h"
#include "albumpagestore.h"
#include "albumchooserdlg.h"
#include "albumset.h"
#include "albumsettingsfile.h"
#include "albumsortdlg.h"
#include "albumviewstrings.h"
#include "aphotoviewex.h"
#include "batchcreatesettingdlg.h"
#include "clipboardtransfer.h"
#include "commandids.h"
#include "killpoint.h"
#include "nameinputdialog.h"
#include "outsidedrawing.h"
#include "pipesentry.h"
#include "pagehitregion.h"
#include "progressdlg.h"
#include "spreadsheet.h"
#include "layoutcache.h"
#include "textitemeditdlg.h"
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace road;

namespace {

class AlbumRoad : public StartedSampleWork {
protected:
    // Ctrl+O pressed in the active main window: it answers with one message.
    void pressCtrlO()
    {
        watchdog.arm(QStringLiteral("Ctrl+O"), 30);
        QTest::keyClick(frame(), Qt::Key_O, Qt::ControlModifier);
        settle();
        watchdog.disarm();
        ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    }
    CAlbumPageStore* pages() const { return doc()->GetPageStore(); }
    qint32 frameOnPage(int page, int k) const { return doc()->GetPageIndex()->GetPageItem(page, k); }
    QString pictureOf(qint32 frame) const
    {
        QString file;
        pages()->GetPictureFile(frame, 1, file);
        return file;
    }
    // The bytes of the picture the frame shows (empty: none).
    QByteArray pictureBytes(qint32 frame) const
    {
        const QString name = pictureOf(frame);
        QFile file(QDir(doc()->GetAlbumFolder()).filePath(name));
        return !name.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The middle of the frame's picture on the page (document coordinates); (-1, -1) off screen.
    QPoint pictureAt(qint32 item) const
    {
        const CFrameRegion* f = frameRegion(item);
        return f && !f->pictures.isEmpty() ? f->pictures.first().rect().center() : QPoint(-1, -1);
    }
    static QMimeData* filesData(const QString& file)
    {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file)});
        return data;
    }
    // A file pasted (Ctrl+V) onto the frame's picture, as a file manager's copy leaves it.
    void pasteFile(qint32 item, const QString& file)
    {
        click(pictureAt(item));
        ASSERT_EQ(albumView()->GetSelectionType(), int(AlbumSelEntry::Picture));
        QGuiApplication::clipboard()->setMimeData(filesData(file));
        key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("Ctrl+V of a file"), 60);
    }
    // A file dropped onto the frame's picture, as another program drops one.
    void dropFile(qint32 item, const QString& file)
    {
        // The dropped data lives as long as the view may look at it.
        m_dropped.emplace_back(filesData(file));
        QMimeData* dropped = m_dropped.back().get();
        const QPoint onto = pictureAt(item) - albumView()->scrollPosition();
        watchdog.arm(QStringLiteral("a file dropped"), 60);
        QDragEnterEvent enter(onto, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(albumView()->viewport(), &enter);
        QDragMoveEvent move(onto, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(albumView()->viewport(), &move);
        QDropEvent drop(QPointF(onto), Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(albumView()->viewport(), &drop);
        settle();
        watchdog.disarm();
    }
    std::vector<std::unique_ptr<QMimeData>> m_dropped;
    void click(const QPoint& documentPoint)
    {
        CVidavuView* view = albumView();
        const QPointF at = documentPoint - view->scrollPosition();
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &release);
        settle();
    }
    // The frame clicked where it shows neither picture nor text: the frame is selected.
    void selectFrame(qint32 item)
    {
        const CFrameRegion* f = frameRegion(item);
        ASSERT_TRUE(f) << "frame " << item << " is not on screen";
        const QPoint at = bareFrame(*f);
        ASSERT_GE(at.x(), 0);
        click(at);
        ASSERT_EQ(albumView()->GetSelectionType(), int(AlbumSelEntry::Frame));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers, const QString& step, int seconds = 30)
    {
        watchdog.arm(step, seconds);
        QTest::keyClick(albumView()->viewport(), k, modifiers);
        settle();
        watchdog.disarm();
    }
    // The answers the user gives: those the test names, else the default; every text recorded.
    void answer(const QHash<QString, int>& answers)
    {
        MessageBoxScript::set([this, answers](const ShownMessage& m) {
            messages << m.text;
            return answers.value(m.text, MessageBoxScript::defaultAnswer(m));
        });
    }
    QImage shot()
    {
        settle();
        EXPECT_TRUE(albumviewtest::waitForShownPictures(*albumView())) << "the shown pictures did not come";
        settle();
        return albumView()->viewport()->grab().toImage();
    }
    // The top fifth of the frame's photo: the sample's photos differ in their sky.
    QRgb skyOf(const QImage& shot, qint32 item) const
    {
        const CFrameRegion* f = frameRegion(item);
        if (!f || f->pictures.isEmpty()) return 0;
        const QRect p = f->pictures.first().rect();
        const QRect r = QRect(p.left() + 2, p.top() + 2, p.width() - 4, p.height() / 5).translated(-albumView()->scrollPosition()) & shot.rect();
        if (r.isEmpty()) return 0;
        qint64 red = 0, green = 0, blue = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                red += qRed(c), green += qGreen(c), blue += qBlue(c);
            }
        const qint64 n = qint64(r.width()) * r.height();
        return qRgb(int(red / n), int(green / n), int(blue / n));
    }
    static int distance(QRgb a, QRgb b) { return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)); }
    static void saveShot(const QImage& image, const QString& name)
    {
        const QString folder = QStringLiteral(RZ_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // The album menu's "編集(&E)" submenu.
    QMenu* albumEditMenu() const
    {
        for (QAction* top : frame()->menuBar()->actions())
            if (top->menu() && top->text() == QStringLiteral("アルバム"))
                for (QAction* a : top->menu()->actions())
                    if (a->menu() && a->text() == QStringLiteral("編集(&E)")) return a->menu();
        return nullptr;
    }
    static QAction* itemOf(QMenu* menu, int id)
    {
        for (QAction* a : menu->actions())
            if (!a->menu() && CommandRouter::idOf(a) == id) return a;
        return nullptr;
    }
    void albumMode()
    {
        if (frame()->GetViewMode() != 1) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
        ASSERT_TRUE(albumView());
        settle();
    }
};

}  // namespace

// A frame copied (Ctrl+C) and pasted (Ctrl+V) onto another frame of the page on screen shows the
// copied photo at once, and a cut frame pasted elsewhere leaves its own place empty on screen.
TEST_F(AlbumRoad, PastedAndCutFramesShowWhatTheyHoldAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(albumMode());
    const qint32 a = frameOnPage(1, 0), b = frameOnPage(1, 1), c = frameOnPage(1, 2);
    ASSERT_TRUE(a > 0 && b > 0 && c > 0);
    const QImage before = shot();
    const QRgb skyA = skyOf(before, a), skyB = skyOf(before, b), skyC = skyOf(before, c);
    ASSERT_GT(distance(skyA, skyB), 30) << "the sample's first two photos look alike";
    ASSERT_GT(distance(skyA, skyC), 30);
    ASSERT_NO_FATAL_FAILURE(activateWindow());

    ASSERT_NO_FATAL_FAILURE(selectFrame(a));
    key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("Ctrl+C"));
    ASSERT_NO_FATAL_FAILURE(selectFrame(b));
    const QByteArray photoA = pictureBytes(a), photoC = pictureBytes(c);
    ASSERT_NE(pictureBytes(b), photoA);
    key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("Ctrl+V"), 60);
    const qint32 pastedB = frameOnPage(1, 1);
    ASSERT_EQ(pictureBytes(pastedB), photoA) << "the paste changed nothing: " << messages.join(u'|').toStdString();
    const QImage pasted = shot();
    saveShot(pasted, QStringLiteral("album-frame-pasted"));
    EXPECT_LT(distance(skyOf(pasted, pastedB), skyA), 20) << "the pasted frame still shows the photo it held before";
    EXPECT_LT(distance(skyOf(pasted, a), skyA), 20);

    // The third frame cut and pasted onto the first: the first shows its photo, the third none.
    ASSERT_NO_FATAL_FAILURE(selectFrame(c));
    key(Qt::Key_X, Qt::ControlModifier, QStringLiteral("Ctrl+X"));
    ASSERT_NO_FATAL_FAILURE(selectFrame(a));
    key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("Ctrl+V"), 60);
    const qint32 pastedA = frameOnPage(1, 0), emptiedC = frameOnPage(1, 2);
    EXPECT_EQ(pictureBytes(pastedA), photoC) << messages.join(u'|').toStdString();
    EXPECT_TRUE(pictureBytes(emptiedC).isEmpty()) << "the cut frame keeps its photo";
    const QImage cut = shot();
    saveShot(cut, QStringLiteral("album-frame-cut-pasted"));
    EXPECT_LT(distance(skyOf(cut, pastedA), skyC), 20) << "the frame pasted onto still shows its old photo";
    EXPECT_GT(distance(skyOf(cut, emptiedC), skyC), 30) << "the emptied frame still shows the cut photo";
}

// Files from outside reach no frame: a pipe pasted (Ctrl+V) or dropped onto a frame's picture is
// refused with its reason and the frame keeps its photo; a frame copied (Ctrl+C, Ctrl+V) whose
// small image is a link out of the album gives the pasted frame no byte of what the link leads to.
TEST_F(AlbumRoad, PicturesFromOutsideTheirFolderReachNoFrameByPasteDropOrFrameCopy)
{
    const QString elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    QImage green(160, 120, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString secret = elsewhere + QStringLiteral("/secret.jpg");
    ASSERT_TRUE(green.save(secret));
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera"));
    PipeSentry pipe(camera + QStringLiteral("/pipe.JPG"));
    ASSERT_TRUE(pipe.made());
    ASSERT_NO_FATAL_FAILURE(albumMode());
    ASSERT_NO_FATAL_FAILURE(activateWindow());
    const qint32 a = frameOnPage(1, 0), b = frameOnPage(1, 1);
    ASSERT_TRUE(a > 0 && b > 0);
    const QByteArray photoA = pictureBytes(a);
    ASSERT_FALSE(photoA.isEmpty());
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(pasteFile(a, camera + QStringLiteral("/pipe.JPG")));
    EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("通常のファイルではありません"))) << messages.join(u'|').toStdString();
    EXPECT_EQ(pictureBytes(a), photoA);
    // A pipe is no file to drop: the drop is refused quietly.
    ASSERT_NO_FATAL_FAILURE(dropFile(a, camera + QStringLiteral("/pipe.JPG")));
    EXPECT_EQ(pictureBytes(a), photoA);
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(pipe.opened());

    // The first frame's small image made a link out of the album; the frame copied onto the second.
    const CFilePath small = CAlbumPageStore::GetThumbnailPath(CFilePath(QDir(doc()->GetAlbumFolder()).filePath(pictureOf(a))));
    ASSERT_TRUE(QFile::exists(small.text())) << small.text().toStdString();
    ASSERT_TRUE(QFile::remove(small.text()));
    ASSERT_TRUE(QFile::link(secret, small.text()));
    ASSERT_NO_FATAL_FAILURE(selectFrame(a));
    key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("Ctrl+C"));
    ASSERT_NO_FATAL_FAILURE(selectFrame(b));
    messages.clear();
    key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("Ctrl+V"), 60);
    const qint32 pasted = frameOnPage(1, 1);
    ASSERT_EQ(pictureBytes(pasted), photoA) << "the paste changed nothing: " << messages.join(u'|').toStdString();
    const QString pastedSmall = CAlbumPageStore::GetThumbnailPath(CFilePath(QDir(doc()->GetAlbumFolder()).filePath(pictureOf(pasted)))).text();
    EXPECT_FALSE(QFileInfo(pastedSmall).isSymLink());
    EXPECT_EQ(outsidedrawing::OutsidePixels(QImage(pastedSmall)), 0);
    const QImage shown = shot();
    saveShot(shown, QStringLiteral("album-outside-files-refused"));
    const CFrameRegion* f = frameRegion(pasted);
    ASSERT_TRUE(f);
    EXPECT_EQ(outsidedrawing::OutsidePixels(shown.copy(f->rect().translated(-albumView()->scrollPosition()))), 0);
}

// A link the user made to one of their own photos (as a file manager makes one on the desktop),
// pasted (Ctrl+V) or dropped onto a frame's picture, is the photo it leads to: the frame holds that
// photo's bytes in a file of its own. A link to a device stays refused with its reason.
TEST_F(AlbumRoad, AUsersOwnLinkPastedOrDroppedOntoAFrameIsThePhotoItLeadsTo)
{
    const QString pictures = TestEnv::makeFolder(QStringLiteral("Pictures"));
    QImage blue(160, 120, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString mine = pictures + QStringLiteral("/x.JPG");
    ASSERT_TRUE(blue.save(mine, "JPG"));
    QFile mineFile(mine);
    ASSERT_TRUE(mineFile.open(QIODevice::ReadOnly));
    const QByteArray mineBytes = mineFile.readAll();
    const QString desktop = TestEnv::makeFolder(QStringLiteral("Desktop"));
    ASSERT_TRUE(QFile::link(mine, desktop + QStringLiteral("/x.JPG へのリンク")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), desktop + QStringLiteral("/zero.JPG")));
    ASSERT_NO_FATAL_FAILURE(albumMode());
    ASSERT_NO_FATAL_FAILURE(activateWindow());
    const qint32 a = frameOnPage(1, 0), b = frameOnPage(1, 1);
    ASSERT_TRUE(a > 0 && b > 0);
    const QByteArray photoB = pictureBytes(b);
    const auto ownFile = [&](qint32 item) {
        const QString name = pictureOf(item);
        return !name.isEmpty() && !QFileInfo(QDir(doc()->GetAlbumFolder()).filePath(name)).isSymLink();
    };

    messages.clear();
    ASSERT_NO_FATAL_FAILURE(pasteFile(a, desktop + QStringLiteral("/x.JPG へのリンク")));
    EXPECT_EQ(pictureBytes(a), mineBytes) << messages.join(u'|').toStdString();
    EXPECT_TRUE(ownFile(a));
    ASSERT_NO_FATAL_FAILURE(dropFile(b, desktop + QStringLiteral("/x.JPG へのリンク")));
    EXPECT_EQ(pictureBytes(frameOnPage(1, 1)), mineBytes) << messages.join(u'|').toStdString();
    EXPECT_TRUE(ownFile(frameOnPage(1, 1)));
    EXPECT_FALSE(messages.join(u'\n').contains(QStringLiteral("リンク"))) << messages.join(u'|').toStdString();

    const QByteArray placed = pictureBytes(a);
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(pasteFile(a, desktop + QStringLiteral("/zero.JPG")));
    EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("通常のファイルではありません"))) << messages.join(u'|').toStdString();
    EXPECT_EQ(pictureBytes(a), placed);
    QGuiApplication::clipboard()->clear();
    EXPECT_NE(photoB, mineBytes);
}

// Another copy's clipboard holding more frames than one paste may take is refused before
// anything changes, with a message that says what to do; the window is back at once.
TEST_F(AlbumRoad, APasteOfTooManyFramesFromAnotherCopyIsRefusedAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(albumMode());
    ASSERT_NO_FATAL_FAILURE(activateWindow());
    const qint32 a = frameOnPage(1, 0), b = frameOnPage(1, 1);
    ASSERT_NO_FATAL_FAILURE(selectFrame(a));
    key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("Ctrl+C"));
    // What the other copy put on the clipboard: the same kinds of data, with 600 frames.
    const QMimeData* own = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(own);
    CFrameAllInfo holder;
    ASSERT_TRUE(CFrameClipboardFormat().Get(holder, own));
    ASSERT_EQ(holder.frames.size(), 1);
    auto* other = new QMimeData;
    for (const QString& format : own->formats())
        if (format != CFrameClipboardFormat().MimeType()) other->setData(format, own->data(format));
    const CFrameFrameInfo one = holder.frames.first();
    while (holder.frames.size() < 600) holder.frames.append(one);
    ASSERT_TRUE(CFrameClipboardFormat().Put(holder, other));
    QGuiApplication::clipboard()->setMimeData(other);
    settle();

    const int frames = pages()->GetItemCount();
    const QByteArray photoB = pictureBytes(b);
    const bool modified = doc()->IsModified();
    ASSERT_NO_FATAL_FAILURE(selectFrame(b));
    messages.clear();
    key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("Ctrl+V of 600 frames"), 20);
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("500フレーム"))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("分けて"))) << messages.first().toStdString();
    EXPECT_EQ(pages()->GetItemCount(), frames);
    EXPECT_EQ(pictureBytes(frameOnPage(1, 1)), photoB);
    EXPECT_EQ(doc()->IsModified(), modified);
}

// The album menu's 編集 offers cut, copy, paste and "アルバムから剥がす"; each does its work on the
// selected frame.
TEST_F(AlbumRoad, TheAlbumEditMenuCutsCopiesPastesAndPeels)
{
    ASSERT_NO_FATAL_FAILURE(albumMode());
    QMenu* edit = albumEditMenu();
    ASSERT_TRUE(edit);
    const std::pair<int, const char*> items[] = {
        {57635, "切り取り(&X)\tCtrl+X"}, {57634, "コピー(&C)\tCtrl+C"}, {57637, "貼り付け(&V)\tCtrl+V"}, {ID_PEEL_FRAMES, "アルバムから剥がす(&H)"}};
    for (const auto& [id, text] : items) {
        QAction* item = itemOf(edit, id);
        ASSERT_TRUE(item) << text;
        EXPECT_EQ(item->text(), QString::fromUtf8(text));
    }

    const qint32 a = frameOnPage(1, 0), b = frameOnPage(1, 1);
    const QByteArray photoA = pictureBytes(a);
    ASSERT_NE(pictureBytes(b), photoA);
    ASSERT_NO_FATAL_FAILURE(selectFrame(a));
    ASSERT_TRUE(shownEnabled(itemOf(edit, 57634)));
    trigger(itemOf(edit, 57634), QStringLiteral("コピー"));
    ASSERT_NO_FATAL_FAILURE(selectFrame(b));
    ASSERT_TRUE(shownEnabled(itemOf(edit, 57637)));
    trigger(itemOf(edit, 57637), QStringLiteral("貼り付け"), 60);
    EXPECT_EQ(pictureBytes(frameOnPage(1, 1)), photoA) << "貼り付け pasted nothing: " << messages.join(u'|').toStdString();

    // Peeled: the frame stays, empty; its photo is no longer in the album.
    answer({{QString::fromUtf8(kAvPeelAsk), IDYES}});
    ASSERT_NO_FATAL_FAILURE(selectFrame(a));
    ASSERT_TRUE(shownEnabled(itemOf(edit, ID_PEEL_FRAMES)));
    trigger(itemOf(edit, ID_PEEL_FRAMES), QStringLiteral("アルバムから剥がす"));
    EXPECT_TRUE(messages.contains(QString::fromUtf8(kAvPeelAsk))) << messages.join(u'|').toStdString();
    EXPECT_TRUE(pictureBytes(frameOnPage(1, 0)).isEmpty()) << "the peeled frame keeps its photo";

    // Cut: the source is emptied once its copy is pasted.
    const qint32 third = frameOnPage(1, 2);
    const QByteArray photoThird = pictureBytes(third);
    ASSERT_FALSE(photoThird.isEmpty());
    ASSERT_NO_FATAL_FAILURE(selectFrame(third));
    ASSERT_TRUE(shownEnabled(itemOf(edit, 57635)));
    trigger(itemOf(edit, 57635), QStringLiteral("切り取り"));
    ASSERT_NO_FATAL_FAILURE(selectFrame(frameOnPage(1, 0)));
    ASSERT_TRUE(shownEnabled(itemOf(edit, 57637)));
    trigger(itemOf(edit, 57637), QStringLiteral("貼り付け"), 60);
    EXPECT_EQ(pictureBytes(frameOnPage(1, 0)), photoThird) << "the cut frame was not pasted: " << messages.join(u'|').toStdString();
    EXPECT_TRUE(pictureBytes(frameOnPage(1, 2)).isEmpty()) << "the cut frame keeps its photo";
}

// "旧バージョンアルバム変換" shows its dialog in the running program (the work's album is open).
TEST_F(AlbumRoad, TheOldAlbumConversionShowsItsDialog)
{
    QAction* item = menuItem(ID_CONVERT_LEGACY_DATA);
    ASSERT_TRUE(item);
    ASSERT_TRUE(shownEnabled(item));
    const qsizetype before = dialogs.shown.size();
    trigger(item, item->text());
    ASSERT_GT(dialogs.shown.size(), before) << "no dialog: " << messages.join(u'|').toStdString();
    EXPECT_EQ(dialogs.shown.at(before), QStringLiteral("COldAlbumConvertDlg:旧バージョンアルバム変換"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_FALSE(doc()->GetAlbumFolder().isEmpty());
}

// Ctrl+O cannot replace the work's album; the message names what the user can do, with a
// command the menus have, and asks for nothing the program does not offer.
TEST_F(AlbumRoad, CtrlOSaysWhatTheUserCanDoInstead)
{
    ASSERT_NO_FATAL_FAILURE(activateWindow());
    const QString album = doc()->GetAlbumFolder();
    ASSERT_NO_FATAL_FAILURE(pressCtrlO());
    const QString text = messages.first();
    EXPECT_FALSE(text.contains(QStringLiteral("閉じて"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("「画像取込」"))) << text.toStdString();
    QAction* importPhotos = menuItem(ID_IMPORT_PHOTOS);
    ASSERT_TRUE(importPhotos);
    EXPECT_TRUE(importPhotos->text().startsWith(QStringLiteral("画像取込")));
    EXPECT_EQ(doc()->GetAlbumFolder(), album);
}

// Ctrl+O pressed in the album view: the advice's commands, followed in the order named, are
// each there and enabled where the user is, up to 画像取込 itself.
TEST_F(AlbumRoad, CtrlOInTheAlbumViewNamesCommandsThatWorkThere)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_FALSE(shownEnabled(menuItem(ID_IMPORT_PHOTOS))) << "the album view has no photo import";
    ASSERT_NO_FATAL_FAILURE(activateWindow());
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(pressCtrlO());
    const QString text = messages.first();
    // 「menu」の「item」: the menu bar's menu of that title and its item of that caption.
    const auto plain = [](QString caption) {
        return caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)|\\.\\.\\.|&|\\t.*$")));
    };
    QRegularExpressionMatchIterator named = QRegularExpression(QStringLiteral("「([^」]+)」の「([^」]+)」")).globalMatch(text);
    QStringList followed;
    while (named.hasNext()) {
        const QRegularExpressionMatch m = named.next();
        QAction* item = nullptr;
        for (QAction* top : frame()->menuBar()->actions())
            if (top->menu() && plain(top->text()) == m.captured(1))
                for (QAction* a : top->menu()->actions())
                    if (!a->menu() && plain(a->text()) == m.captured(2)) item = a;
        ASSERT_TRUE(item) << m.captured(0).toStdString() << " is no command of the menus: " << text.toStdString();
        EXPECT_TRUE(shownEnabled(item)) << m.captured(0).toStdString() << " is greyed where it is to be used: " << text.toStdString();
        followed << m.captured(2);
        if (CommandRouter::idOf(item) != ID_IMPORT_PHOTOS) trigger(item, item->text());
    }
    EXPECT_EQ(followed.value(followed.size() - 1), QStringLiteral("画像取込")) << text.toStdString();
}

// A print job traces the drawing of every page's frames in "PrintLog.txt".
TEST_F(AlbumRoad, ThePrintLogTracesTheFrameDrawingOfEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    const QString pdf = QDir(TestEnv::root()).filePath(QStringLiteral("traced.pdf"));
    dialogs.handler = printingToPdf(pdf);
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_PRINT, 90));
    dialogs.handler = nullptr;
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << "nothing was printed";
    QFile log(CVidavuView::PrintLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QStringList lines = QString::fromLatin1(log.readAll()).split(u'\n');
    const int pageCount = doc()->GetPageCount();
    EXPECT_EQ(lines.count(QStringLiteral("FrameItem S")), pageCount);
    EXPECT_EQ(lines.count(QStringLiteral("FrameItem E")), pageCount);
    // Each page: the frames' three steps between the two lines, before the page's end.
    const qsizetype start = lines.indexOf(QStringLiteral("FrameItem S"));
    ASSERT_GE(start, 0);
    const qsizetype end = lines.indexOf(QStringLiteral("FrameItem E"), start);
    ASSERT_GT(end, start);
    const QStringList frameSteps = lines.mid(start + 1, end - start - 1);
    const int framesOnPage = doc()->GetPageIndex()->GetPageFrameCount(1);
    EXPECT_EQ(frameSteps.count(QStringLiteral(" Sheet")), framesOnPage);
    EXPECT_EQ(frameSteps.count(QStringLiteral(" Text")), framesOnPage);
    EXPECT_EQ(frameSteps.count(QStringLiteral(" Pic")), framesOnPage);
    EXPECT_EQ(frameSteps.value(0), QStringLiteral(" Sheet"));
    EXPECT_EQ(frameSteps.value(1), QStringLiteral(" Text"));
    EXPECT_EQ(frameSteps.value(2), QStringLiteral(" Pic"));
    // Then the centre mark when it is printed, and the page's end.
    EXPECT_TRUE(lines.value(end + 1) == QStringLiteral("CenterMark S") || lines.value(end + 1) == QStringLiteral("Print E"))
        << lines.join(u'|').toStdString();
}

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// 印刷 to a PDF file shows the page being printed in its progress window over the window, which
// stays drawn; 中 断 and 「はい」 end the job before the next page and leave the earlier file
// under the name, with nothing beside it.
TEST_F(AlbumRoad, PrintingShowsThePageItPrintsAndStopsOnCancel)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_GE(doc()->GetPageCount(), 3);
    const QString folder = TestEnv::makeFolder(QStringLiteral("pdfs"));
    const QString pdf = QDir(folder).filePath(QStringLiteral("album.pdf"));
    ASSERT_NO_FATAL_FAILURE(writeFile(pdf, "the earlier file"));
    CVidavuView* view = frame()->GetAlbumView();
    settle();
    const QImage before = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QString shown, button;
    double sameShare = 0;
    db::testing::setKillPoint(QStringLiteral("print-page@1"), [&] {
        CProgressDlg* progress = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<CProgressDlg*>(w); p && p->isVisible()) progress = p;
        ASSERT_TRUE(progress) << "no progress window while printing";
        shown = progress->messageText();
        button = progress->cancelButtonText();
        // The view drawn as it stood when the job began, not an empty area: its pages and photos
        // (the desk around them takes the colour of the disabled window).
        const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb desk = before.pixel(1, 1);
        int same = 0, all = 0;
        for (int y = 0; y < std::min(image.height(), before.height()); y += 4)
            for (int x = 0; x < std::min(image.width(), before.width()); x += 4) {
                if (before.pixel(x, y) == desk) continue;
                ++all;
                same += image.pixel(x, y) == before.pixel(x, y);
            }
        sameShare = all > 100 ? double(same) / all : 0;
        // The window with the progress window where it stands over it.
        QImage shot = frame()->grab().toImage();
        QPainter(&shot).drawPixmap(progress->mapToGlobal(QPoint()) - frame()->mapToGlobal(QPoint()), progress->grab());
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        shot.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/road-printing-progress.png"));
        auto* cancel = progress->findChild<QPushButton*>();
        ASSERT_TRUE(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    dialogs.handler = printingToPdf(pdf);
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_PRINT, 90));
    dialogs.handler = nullptr;
    db::testing::setKillPoint(QString());
    EXPECT_EQ(shown, QStringLiteral("印刷中 ・・・ (1/%1)").arg(doc()->GetPageCount()));
    EXPECT_EQ(button, QStringLiteral("中 断"));
    EXPECT_GT(sameShare, 0.95);
    EXPECT_EQ(withoutNoPrinterNotice(messages), QStringList({QStringLiteral("印刷を中止します\nよろしいですか？")}));
    EXPECT_EQ(fileBytes(pdf), QByteArray("the earlier file"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({QStringLiteral("album.pdf")}));
    QFile log(CVidavuView::PrintLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(log.readAll()).count(QStringLiteral("Print S ")), 1);
    EXPECT_TRUE(frame()->isEnabled());
}

// 印刷 to a PDF file in a session killed in the middle of the job leaves the earlier file under
// the name; the same print that goes through puts a whole PDF of every page there.
TEST_F(AlbumRoad, AKilledPrintLeavesTheEarlierPdfAndAWholeOneReplacesIt)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    const QString target = qEnvironmentVariable("RZ_ROAD_PRINT_KILLED");
    if (!target.isEmpty()) {
        // The killed session: SIGKILL after the second page.
        db::testing::setKillPoint(QStringLiteral("print-page@2"));
        dialogs.handler = printingToPdf(target);
        runCommand(ID_FILE_PRINT, 90);
        FAIL() << "the print was not killed";
    }
    const QString folder = TestEnv::makeFolder(QStringLiteral("pdfs"));
    const QString pdf = QDir(folder).filePath(QStringLiteral("album.pdf"));
    ASSERT_NO_FATAL_FAILURE(writeFile(pdf, "the earlier file"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_ROAD_PRINT_KILLED"), pdf);
    child.setProcessChannelMode(QProcess::MergedChannels);
    TestEnv::startThisTestInChild(child, env);
    ASSERT_TRUE(child.waitForFinished(180000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    EXPECT_EQ(fileBytes(pdf), QByteArray("the earlier file"));

    dialogs.handler = printingToPdf(pdf);
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_PRINT, 120));
    dialogs.handler = nullptr;
    const QByteArray printed = fileBytes(pdf);
    EXPECT_TRUE(printed.startsWith("%PDF-"));
    EXPECT_TRUE(printed.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(printed.count("/Type /Page\n") + printed.count("/Type /Page\r") + printed.count("/Type /Page "), doc()->GetPageCount());
    EXPECT_EQ(withoutNoPrinterNotice(messages), QStringList());
}

namespace {
// The sample work before its album was made by the batch creation: the work's settings say so.
class AlbumNotYetCreated : public AlbumRoad {
protected:
    void beforeStart(const SampleBook& book) override
    {
        AlbumSettings settings;
        ASSERT_EQ(CAlbumSettingsFile::ReadFile(book.infoFile, &settings), CAlbumSettingsFile::Ok);
        settings.albumCreated = 0;
        ASSERT_EQ(CAlbumSettingsFile::WriteFile(book.infoFile, settings), CAlbumSettingsFile::Ok);
    }
};
}  // namespace

// The sorting-and-album switch offers the batch creation as the album-mode switch does: its
// question, then its settings; cancelled there, the album and the mode stay as they were.
TEST_F(AlbumNotYetCreated, TheSortingAndAlbumSwitchOffersTheBatchCreation)
{
    ASSERT_FALSE(doc()->IsAlbumCreated());
    const int mode = frame()->GetViewMode();
    ASSERT_NE(mode, 4);
    answer({{QStringLiteral("アルバムの一括作成を行いますか？"), IDYES}});
    QAction* item = menuItem(ID_VIEW_SORT_AND_ALBUM);
    ASSERT_TRUE(item);
    ASSERT_TRUE(shownEnabled(item));
    const qsizetype before = dialogs.shown.size();
    trigger(item, item->text());
    ASSERT_EQ(messages, QStringList{QStringLiteral("アルバムの一括作成を行いますか？")});
    ASSERT_EQ(dialogs.shown.size(), before + 1);
    EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral("CBatchCreateSettingDlg"))) << dialogs.shown.last().toStdString();
    EXPECT_FALSE(doc()->IsAlbumCreated());
    EXPECT_EQ(frame()->GetViewMode(), mode);
}

// A row of a linked text emptied in the in-place editor (F2) and typed into again takes the
// box's row format: stored, it has the size of the rows below it, not the text's default size.
TEST_F(AlbumRoad, TextTypedIntoAnEmptiedRowKeepsTheRowFormat)
{
    ASSERT_NO_FATAL_FAILURE(albumMode());
    ASSERT_NO_FATAL_FAILURE(activateWindow());
    const qint32 f = frameOnPage(1, 0);
    const CFrameRegion* region = frameRegion(f);
    ASSERT_TRUE(region && !region->texts.isEmpty());
    const CTextRegion text = region->texts.first();
    const auto rowSizes = [&] {
        CTextItemEditDlg engine;
        engine.SetFilePath(pages()->GetTextFilePath(f, text.GetSlot()).text());
        EXPECT_EQ(engine.LoadText(), 1);
        QList<QPair<QString, double>> rows;
        for (QTextBlock b = engine.document()->begin(); b.isValid(); b = b.next()) {
            QTextCursor c(b);
            c.movePosition(QTextCursor::EndOfBlock);
            const double size = c.charFormat().fontPointSize() > 0 ? c.charFormat().fontPointSize() : engine.document()->defaultFont().pointSizeF();
            rows.append({b.text(), size});
        }
        return rows;
    };
    const auto before = rowSizes();
    ASSERT_GE(before.size(), 2);
    ASSERT_EQ(before[0].second, before[1].second);

    click(text.rect().center());
    ASSERT_EQ(albumView()->GetSelectionType(), int(AlbumSelEntry::Text));
    key(Qt::Key_F2, {}, QStringLiteral("F2"));
    QTextEdit* editor = albumView()->textEditor();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    // Typed as the input method hands over a converted word.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("側溝工A"));
    QCoreApplication::sendEvent(editor, &typed);
    // Left with a click on another frame: the text is stored.
    click(bareFrame(*frameRegion(frameOnPage(1, 2))));
    ASSERT_FALSE(albumView()->textEditor());
    const auto after = rowSizes();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].first, QStringLiteral("側溝工A"));
    EXPECT_EQ(after[0].second, before[1].second) << "the typed row has the text's default size";
    for (int r = 1; r < after.size(); ++r) EXPECT_EQ(after[r], before[r]) << r;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The sample's photos are all placed in its album: the photo list shows each with its album mark.
TEST_F(AlbumRoad, TheSamplesPhotosCarryTheirAlbumMarks)
{
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->GetRowCount() > 0, 20000);
    for (int row = 0; row < list->GetRowCount(); ++row) {
        const QString code = list->GetRowText(row, 2);
        ASSERT_EQ(code.size(), 4) << row;
        EXPECT_EQ(code.at(3), u'1') << "photo " << list->GetRowPhotoId(row) << " shows no album mark";
    }
}

// The XML album sort offers the standard's photo items a text can link to, in the standard's
// order, of them those the sort takes.
TEST_F(AlbumRoad, TheAlbumSortOffersTheStandardsItemsInItsOrder)
{
    ASSERT_NO_FATAL_FAILURE(albumMode());
    QStringList offered;
    dialogs.handler = [&](QDialog* d) {
        auto* sort = qobject_cast<CAlbumSortDlg*>(d);
        if (!sort) return false;
        for (int i = 0; i < sort->itemList(0)->count(); ++i)
            offered << sort->itemList(0)->itemText(i) + u'=' + sort->itemList(0)->itemData(i).toString();
        sort->reject();
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_ALBUM_SORT));
    dialogs.handler = nullptr;
    EXPECT_EQ(offered, (QStringList{QStringLiteral("写真-大分類=19"), QStringLiteral("写真区分=18"), QStringLiteral("工種=1"),
                                    QStringLiteral("種別=2"), QStringLiteral("細別=3"), QStringLiteral("撮影箇所=5"),
                                    QStringLiteral("撮影年月日=6"), QStringLiteral("代表写真=1085")}));
}

// After アルバム切替 the photo list shows the marks of the album now open: a photo of the master
// album is unmarked in a copy of it, which holds none of its photos, and marked again once the
// master album is chosen.
TEST_F(AlbumRoad, AfterTheAlbumSwitchTheListShowsTheOpenAlbumsMarks)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->GetRowCount() > 0, 20000);
    const qint32 photo = list->GetRowPhotoId(0);
    const auto mark = [&] {
        const int row = list->FindRow(photo);
        return row < 0 ? QChar() : list->GetRowText(row, 2).at(3);
    };
    ASSERT_EQ(mark(), u'1');
    const qint32 master = doc()->GetAlbumSet()->GetCurrentAlbumId();
    const auto clickButton = [](QWidget* w, const QString& text) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == text) return b->click(), true;
        return false;
    };
    int choosers = 0;
    dialogs.handler = [&](QDialog* d) {
        if (auto* name = qobject_cast<NameInputDialog*>(d)) {
            name->nameEdit()->setText(QStringLiteral("確認用"));
            name->accept();
            return true;
        }
        auto* chooser = qobject_cast<CAlbumChooserDlg*>(d);
        if (!chooser) return false;
        if (choosers++ == 0) {
            // The master album copied; the copy's row is the active one.
            EXPECT_TRUE(clickButton(chooser, QStringLiteral("コピー")));
        } else {
            // The master album's row clicked.
            CSpreadSheet* grid = chooser->grid();
            QModelIndex first;
            for (int c = 0; c < grid->columnCount() && !first.isValid(); ++c)
                if (!grid->isColumnHidden(c)) first = grid->model()->index(0, c);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        }
        EXPECT_TRUE(clickButton(chooser, QStringLiteral("選択")));
        return true;
    };
    QAction* switchAlbum = menuItem(ID_ALBUM_SWITCH);
    ASSERT_TRUE(switchAlbum);
    ASSERT_TRUE(shownEnabled(switchAlbum));
    trigger(switchAlbum, switchAlbum->text(), 60);
    ASSERT_EQ(choosers, 1);
    ASSERT_NE(doc()->GetAlbumSet()->GetCurrentAlbumId(), master) << "the copy was not chosen: " << messages.join(u'|').toStdString();

    // A copy takes none of the master's photos (its placed frames become empty ones): the list
    // shows the photo unplaced in the copy.
    for (int i = 0; i < pages()->GetItemCount(); ++i) {
        QString id;
        pages()->GetXmlIdText(pages()->GetItem(i), id);
        EXPECT_NE(id.toInt(), photo) << "the copy holds the master's photo";
    }
    QTRY_COMPARE_WITH_TIMEOUT(mark(), QChar(u'0'), 10000);

    // Back to the master album.
    ASSERT_TRUE(shownEnabled(switchAlbum));
    trigger(switchAlbum, switchAlbum->text(), 60);
    ASSERT_EQ(choosers, 2);
    ASSERT_EQ(doc()->GetAlbumSet()->GetCurrentAlbumId(), master);
    // The list reads its rows again (filled as the list fills them, a few at a time).
    QTRY_COMPARE_WITH_TIMEOUT(mark(), QChar(u'1'), 10000);
    dialogs.handler = nullptr;
}

namespace {
// The sample album rebuilt by ツール > アルバム一括作成, the layout program standing in by a script
// that chooses the library's layout 1.
class AlbumBatchRoad : public AlbumRoad {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TestEnv::useLayoutStandIn("1"));
        AlbumRoad::SetUp();
    }
    void TearDown() override
    {
        AlbumRoad::TearDown();
        qunsetenv("RZ_PROGRAM_DIR");
    }
    // The album's pages and the frames that show a picture.
    std::pair<int, int> pagesAndPlacedFrames() const
    {
        const CAlbumPageIndex* index = doc()->GetPageIndex();
        int placed = 0;
        for (int page = 1; page <= index->GetPageCount(); ++page)
            for (int k = 0; k < index->GetPageFrameCount(page); ++k)
                if (const qint32 frame = index->GetPageItem(page, k); frame > 0 && !pictureOf(frame).isEmpty()) ++placed;
        return {index->GetPageCount(), placed};
    }
    // ツール > アルバム一括作成 on the current album in shooting-date order, the question whether
    // to delete it answered はい.
    void rebuildTheAlbum()
    {
        answer({{QStringLiteral("現在のアルバムを削除し、再作成を行います。\n処理を実行してもよろしいですか？"), IDYES}});
        bool shown = false;
        dialogs.handler = [&](QDialog* d) {
            auto* settings = qobject_cast<CBatchCreateSettingDlg*>(d);
            if (!settings) return false;
            shown = true;
            EXPECT_TRUE(settings->group(0)->button(0)->isChecked()) << "現在のアルバムを作り直す";
            settings->group(1)->button(2)->setChecked(true);
            settings->accept();
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_BATCH_ALBUM, 180));
        dialogs.handler = nullptr;
        ASSERT_TRUE(shown);
    }
    // 終了, the question (asked after a change only) answered 保存しない, and the program started
    // again on the work.
    void discardAndStartAgain(bool changed = true)
    {
        bool asked = false;
        dialogs.handler = [&](QDialog* d) {
            if (d->objectName() != QLatin1String("IndexCloseQuestion")) return false;
            asked = true;
            return clickButton(d, QStringLiteral("保存しない(&N)"));
        };
        ASSERT_NO_FATAL_FAILURE(restart());
        dialogs.handler = nullptr;
        EXPECT_EQ(asked, changed);
    }
};
}  // namespace

// The album rebuilt by the batch creation and the session ended with 保存しない: the next start
// shows the album as last saved, its pages and placed frames, and the opening's safety copy of
// the album file holds the same.
TEST_F(AlbumBatchRoad, DiscardingABatchCreationBringsBackTheSavedAlbum)
{
    const auto saved = pagesAndPlacedFrames();
    ASSERT_GT(saved.second, 3);
    ASSERT_NO_FATAL_FAILURE(rebuildTheAlbum());
    EXPECT_TRUE(messages.filter(QStringLiteral("失敗")).isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(discardAndStartAgain());
    EXPECT_EQ(pagesAndPlacedFrames(), saved);
    const QString name = doc()->GetAlbumItemPath() + doc()->GetAlbumSet()->GetCurrentAlbumSuffix();
    QFile file(QDir(doc()->GetAlbumFolder()).filePath(name)), copy(QDir(doc()->GetAlbumFolder()).filePath(QStringLiteral("Backup/OP_") + name));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), file.readAll());
}

// The layout chosen in the layout program is gone from its library (another layout program
// deleted it): the batch creation names the layout and the library and changes nothing of the
// album, in the session and after 保存しない.
TEST_F(AlbumBatchRoad, ABatchCreationWithAGoneLayoutNamesItAndKeepsTheAlbum)
{
    const auto saved = pagesAndPlacedFrames();
    ASSERT_NO_FATAL_FAILURE(TestEnv::writeLayoutStandIn("990"));
    ASSERT_NO_FATAL_FAILURE(rebuildTheAlbum());
    const QStringList failed = messages.filter(QStringLiteral("レイアウトのインポートに失敗しました。"));
    ASSERT_EQ(failed.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(failed[0].contains(QStringLiteral("選択されたレイアウト（コード 990）がレイアウトDB「"))) << failed[0].toStdString();
    EXPECT_TRUE(failed[0].contains(QStringLiteral("Layout2.pho"))) << failed[0].toStdString();
    EXPECT_EQ(pagesAndPlacedFrames(), saved);
    // Nothing changed: nothing to ask at the close.
    ASSERT_NO_FATAL_FAILURE(discardAndStartAgain(false));
    EXPECT_EQ(pagesAndPlacedFrames(), saved);
}
