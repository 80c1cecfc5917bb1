// The data link as the user reaches it: the started program on the sample work, the tool menu's
// item, dialog 246 listing the book's registered data, the link of the chosen XML data set.
#include "datalinkdlg.h"
#include "datalinkfixture.h"
#include "roadfixture.h"

#include "commandids.h"
#include "daodatabasepool.h"
#include "albumdatabase.h"
#include "albumpagestore.h"
#include "importfixture.h"
#include "frameframeinfo.h"
#include "layoutallinfo.h"
#include "layoutcache.h"
#include "layoutrecordfill.h"
#include "pictureinfo.h"
#include "programfolder.h"
#include "testenv.h"
#include "workphotostore.h"
#include "cp932.h"
#include "picturedecodequeue.h"
#include "vidavuview.h"
#include "atreeview.h"
#include "mtreectrl.h"
#include <QTreeWidget>
#include "spreadsheetex.h"
#include "zaveserver.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QPushButton>
#include <QTest>

using namespace road;

namespace {
class RoadDataLink : public StartedSampleWork {
protected:
    // The album view on a page, its pictures decoded (off the UI thread) and drawn; the
    // viewport's picture, saved as the screenshot named.
    QImage shootPage(qint32 page, const QString& name)
    {
        EXPECT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
        CVidavuView* view = albumView();
        view->ShowPage(page, true, true);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            settle();
            return view->DecodeQueue().Outstanding() == 0;
        }, 20000));
        settle();
        const QImage shot = view->viewport()->grab().toImage();
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        shot.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QLatin1Char('/') + name);
        return shot;
    }
    // A data entry of the book for this program; its folder.
    QString addEntry(const QString& name, const QString& kind)
    {
        ZaVEServer server;
        EXPECT_EQ(server.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
        const auto book = server.bookByName(QStringLiteral("Sample"));
        EXPECT_TRUE(book);
        if (!book) return {};
        ZaVEDataEntry e;
        e.programFile = QStringLiteral("Vidavu.exe");
        e.name = name;
        e.kind = kind;
        const auto made = server.addDataEntry(book->id, e);
        EXPECT_TRUE(made);
        return made ? server.absolute(made->folder) : QString();
    }
    // Saved work data of the older product in an entry: the sample album as it keeps it (no
    // photo database of ours) with its input data.
    QString savedWork(const QString& name, const QByteArray& inputData)
    {
        const QString entry = addEntry(name, QStringLiteral("Velmora.pex"));
        const QString album = doc()->GetAlbumFolder();
        QDir().mkpath(entry + "/Velmora");
        for (const QString& f : QDir(album).entryList(QDir::Files)) {
            if (f == "Photo.mdb" || f == "Construction.mdb" || f.endsWith(".ldb")) continue;
            EXPECT_TRUE(QFile::copy(QDir(album).filePath(f), entry + "/Velmora/" + f)) << f.toStdString();
        }
        QFile::copy(doc()->GetPathName(), entry + "/Velmora.pex");
        linktest::writeBytes(entry + "/Velmora/InputData.xml", inputData);
        return entry;
    }
    // The link of the listed entry of that name through the tool menu's dialog.
    void linkEntry(const QString& name)
    {
        dialogs.handler = [&](QDialog* d) {
            auto* dlg = qobject_cast<DataLinkDlg*>(d);
            if (!dlg) return false;
            for (int row = 1; row <= dlg->FilledRows(); ++row)
                if (cell(dlg->grid(), 2, row) == name) dlg->grid()->SetActiveCell(1, row);
            dlg->linkButton()->click();
            dlg->closeButton()->click();
            return true;
        };
        QAction* link = menuItem(ID_DATA_LINK);
        ASSERT_TRUE(link && shownEnabled(link));
        trigger(link, link->text(), 120);
        dialogs.handler = nullptr;
    }
    int photoRows()
    {
        CDaoDatabase* photos = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
        return photos ? photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt() : -1;
    }
    static QString cell(CSpreadSheetEx* grid, int col, int row)
    {
        QVariant v;
        grid->GetTextAt(col, row, &v);
        return v.toString();
    }
    static std::string hashOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex().toStdString() : std::string();
    }
    // Every file below a folder with its hash, for "the source stayed as it was".
    static QMap<QString, std::string> listing(const QString& folder)
    {
        QMap<QString, std::string> out;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString f = it.next();
            out.insert(QDir(folder).relativeFilePath(f), hashOf(f));
        }
        return out;
    }
    // The older product's frames of several pictures: every frame of the source album's first
    // layout gets a second picture slot; the first `withSecond` frames hold a second picture of
    // their own (with its small image and companion), every picture records the original file
    // it came from. The source frames in order.
    QList<qint32> giveSecondPictures(const QString& data, int withSecond)
    {
        CAlbumDatabase db;
        db.SetUserFolder(ProgramFolder() + QStringLiteral("/User"));
        db.SetTemplateFolder(ProgramFolder() + QStringLiteral("/Template"));
        const QStringList files = QDir(data).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files);
        EXPECT_FALSE(files.isEmpty());
        if (files.isEmpty() || !db.OpenAlbum(data, files.first(), 0)) return {};
        QList<qint32> frames;
        {
            CLayoutCache cache(&db);
            EXPECT_EQ(cache.OpenTables(), 1);
            CAlbumPageStore pages(&db);
            pages.SetLayoutCache(&cache);
            EXPECT_EQ(pages.Open(1), 1);
            const qint32 layout = pages.GetItemLayout(pages.GetItem(0));
            CLayoutAllInfo all;
            EXPECT_EQ(cache.LoadLayoutAllInfo(layout, all), 1);
            for (CPictureCrdInfo p : all.pictureSlots) {
                // A small drawing in the lower left corner of the photo's place.
                const double l = p.corners.upperLeft.X, t = p.corners.upperLeft.Y, r = p.corners.lowerRight.X, b = p.corners.lowerRight.Y;
                p.indexNo = 2;
                p.corners = layouttest::cornersOf(l, t + (b - t) * 2 / 3, l + (r - l) / 3, b);
                layouttest::addRecord(cache.m_pictures, p);
            }
            QDir().mkpath(data + "/small");
            for (int i = 0; i < pages.GetItemCount(); ++i) {
                const qint32 f = pages.GetItem(i);
                frames << f;
                if (pages.GetItemLayout(f) != layout) continue;
                pages.SetPictureExFile(f, 1, QStringLiteral("C:\\旧データ\\写真\\IMG_%1.JPG").arg(f));
                if (i >= withSecond) continue;
                const QString title = QStringLiteral("DRW%1_2").arg(f);
                importtest::cameraJpeg(data + u'/' + title + ".JPG", QSize(160 + 8 * i, 120));
                importtest::cameraJpeg(data + "/small/S_" + title + ".jpg", QSize(40, 30 + i));
                linktest::writeBytes(data + u'/' + title + ".ole", "companion of " + title.toUtf8());
                pages.SetPictureFile(f, 2, title + ".JPG");
                EXPECT_EQ(pages.SetPictureExFile(f, 2, QStringLiteral("C:\\旧データ\\図面\\%1.jpg").arg(title)), 1);
            }
            pages.Close(1);
            cache.CloseTables();
        }
        EXPECT_TRUE(db.CloseAlbum(true));
        return frames;
    }
};

// The other maker's converter as a script in the program folder: it reports success by its
// marker, or ends without it. Removed with the guard.
struct Converter {
    QString path = TestEnv::programFolder() + QStringLiteral("/Morvane");
    explicit Converter(bool succeeds)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n");
        if (succeeds) f.write("echo done > \"$(dirname \"$0\")/Morvok.ini\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Converter()
    {
        QFile::remove(path);
        QFile::remove(TestEnv::programFolder() + QStringLiteral("/Morvok.ini"));
    }
};
}  // namespace

TEST_F(RoadDataLink, TheToolMenuLinksAnXmlDataSetRegisteredForTheBook)
{
    // The book's registered data: saved work data and XML data sets, some the list leaves out.
    ZaVEServer server;
    ASSERT_EQ(server.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
    const auto book = server.bookByName(QStringLiteral("Sample"));
    ASSERT_TRUE(book);
    auto add = [&](const QString& name, const QString& kind) {
        ZaVEDataEntry e;
        e.programFile = QStringLiteral("Vidavu.exe");
        e.name = name;
        e.kind = kind;
        const auto made = server.addDataEntry(book->id, e);
        EXPECT_TRUE(made);
        return made ? server.absolute(made->folder) : QString();
    };
    const QString xml = QStringLiteral("Quistal.pxm");
    const QString set = add(QStringLiteral("現場写真2004"), xml);
    add(QStringLiteral("データ貼付先"), xml);
    add(QStringLiteral("作成中"), xml);
    add(QStringLiteral("旧工事"), QStringLiteral("Velmora.pex"));
    add(QStringLiteral("作成中"), QStringLiteral("Velmora.pex"));
    server.close();
    linktest::xmlDataSet(set,
                         linktest::inputData({},
                                             linktest::file("P1", "PIC/a.jpg",
                                                            linktest::item("19", "工事") + linktest::item("18", "施工状況写真") +
                                                                linktest::item("1", "リンク工種") + linktest::item("4", "リンクした写真"))),
                         {"PIC/a.jpg"});

    QStringList listed, layout;
    bool linkEnabled = false;
    dialogs.handler = [&](QDialog* d) {
        auto* dlg = qobject_cast<DataLinkDlg*>(d);
        if (!dlg) return false;
        for (int row = 1; row <= dlg->FilledRows(); ++row)
            listed << cell(dlg->grid(), 1, row) + u'/' + cell(dlg->grid(), 2, row);
        const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        const QImage shot = dlg->grab().toImage();
        shot.save(shots + QStringLiteral("/datalink-dialog.png"));
        // What the picture shows: the list above both buttons, everything inside the dialog.
        const QRect gridArea = dlg->grid()->geometry();
        for (QPushButton* b : {dlg->linkButton(), dlg->closeButton()}) {
            if (!dlg->rect().contains(b->geometry()) || b->geometry().intersects(gridArea) || !b->isVisible()) layout << b->text();
        }
        if (!dlg->rect().contains(gridArea)) layout << QStringLiteral("list");
        // The first row's cells are drawn selected: the grid paints its rows, not an empty box.
        if (shot.pixelColor(dlg->grid()->mapTo(dlg, QPoint(40, 30))) == shot.pixelColor(dlg->grid()->mapTo(dlg, QPoint(40, 300))))
            layout << QStringLiteral("no row drawn");
        // The XML data set is the row after the saved work data.
        dlg->grid()->SetActiveCell(1, 2);
        dlg->grid()->setFocus();
        QTest::keyClick(dlg->grid(), Qt::Key_Return);
        linkEnabled = dlg->linkButton()->isEnabled();
        dlg->closeButton()->click();
        return true;
    };
    QAction* link = menuItem(ID_DATA_LINK);
    ASSERT_TRUE(link && shownEnabled(link));
    trigger(link, link->text(), 60);
    dialogs.handler = nullptr;

    EXPECT_EQ(listed, QStringList({"土木ペルシモ/旧工事", "ペルシモXML/現場写真2004", "ペルシモXML/作成中"}));
    EXPECT_TRUE(linkEnabled);
    EXPECT_TRUE(layout.isEmpty()) << layout.join(u'|').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("現場写真2004をデータリンクします。よろしいですか?"))) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("データリンクが完了しました"))) << messages.join(u'|').toStdString();
    CDaoDatabase* photos = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    const QString file =
        photos->scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE ID_4 = ?"), {QStringLiteral("リンクした写真")}).toString();
    ASSERT_FALSE(file.isEmpty()) << "the linked photo is in the work with its file";
    EXPECT_TRUE(QFileInfo::exists(QDir(doc()->GetAlbumFolder()).filePath(file)));
    // The classification folder the link made is in the shown work-type tree at once.
    settle();
    QStringList folders;
    for (CATreeView* v : frame()->findChildren<CATreeView*>()) {
        if (!v->isVisible() || !v->Tree()) continue;
        for (QTreeWidgetItem* item : v->Tree()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) folders << item->text(0);
    }
    EXPECT_TRUE(folders.join(u'|').contains(QStringLiteral("リンク工種"))) << folders.join(u'|').toStdString();
}

// Saved work data of the other older product (a copy of the sample album without this
// program's photo database, with its input data): its frames join the end of the open album
// with their pictures, and a frame's photo information comes from the input data.
TEST_F(RoadDataLink, SavedWorkDataFillsTheAlbumBehindItsLastFrame)
{
    const QString album = doc()->GetAlbumFolder();
    const int pagesBefore = doc()->GetPageCount();
    const int framesBefore = doc()->GetPageStore()->GetItemCount();
    const int rowsBefore = photoRows();
    QString firstId;
    ASSERT_EQ(doc()->GetPageStore()->GetXmlIdText(0, firstId, 1), 1);
    savedWork(QStringLiteral("旧工事"),
              cp932::encode(linktest::inputData({}, linktest::file(firstId, {}, linktest::item("4", "旧工事の写真")))));
    const int sourceFrames = framesBefore;

    ASSERT_NO_FATAL_FAILURE(linkEntry(QStringLiteral("旧工事")));

    EXPECT_TRUE(messages.contains(QStringLiteral("データリンクが完了しました"))) << messages.join(u'|').toStdString();
    CAlbumPageStore* pages = doc()->GetPageStore();
    ASSERT_EQ(pages->GetItemCount(), framesBefore + sourceFrames);
    EXPECT_GT(doc()->GetPageCount(), pagesBefore);
    // Each pasted frame has a photo of its own with the source frame's picture.
    int withPicture = 0;
    for (int i = framesBefore; i < pages->GetItemCount(); ++i) {
        qint32 id = 0;
        pages->GetXmlId(i, id, 1);
        QString file;
        pages->GetPictureFile(pages->GetItem(i), 1, file);
        if (id > 0 && !file.isEmpty() && QFileInfo::exists(QDir(album).filePath(file))) ++withPicture;
    }
    EXPECT_EQ(withPicture, sourceFrames);
    // A frame of one picture (its page holds three frames) keeps its picture's original file.
    for (int i = 0; i < sourceFrames; ++i) {
        QString was, now;
        pages->GetPictureExFile(pages->GetItem(i), 1, was);
        pages->GetPictureExFile(pages->GetItem(framesBefore + i), 1, now);
        EXPECT_EQ(now, was) << "frame " << i;
    }
    // Each pasted frame shows its own source frame's texts, also where the sample's chain is not
    // in frame-number order (1, 3, 2).
    int texts = 0;
    for (int i = 0; i < sourceFrames; ++i) {
        CFrameFrameInfo info;
        ASSERT_TRUE(pages->GetFrameInfo(pages->GetItem(i), info, 0));
        for (const CAlbTextInfo& t : info.texts) {
            const QString was = pages->GetTextFilePath(pages->GetItem(i), t.indexNo).text();
            const QString now = pages->GetTextFilePath(pages->GetItem(framesBefore + i), t.indexNo).text();
            if (!QFileInfo(was).isFile()) continue;
            ++texts;
            EXPECT_EQ(hashOf(now), hashOf(was)) << "frame " << i << " text " << t.indexNo;
        }
    }
    EXPECT_GE(texts, sourceFrames) << "the sample's frames hold texts";
    EXPECT_EQ(photoRows(), rowsBefore + sourceFrames) << "one photo a pasted frame, no row left unused";
    qint32 firstPasted = 0;
    pages->GetXmlId(framesBefore, firstPasted, 1);
    QString title;
    frame()->GetWorkPhotoStore()->ItemValues()->GetPhotoItemValue(QString::number(firstPasted), "4", &title, 0, 1);
    EXPECT_EQ(title, QStringLiteral("旧工事の写真"));
    // The older product's frame numbers its own data: a frame without input data takes nothing
    // from this work's photo that happens to bear the same number.
    qint32 sameNumber = 0, second = 0;
    pages->GetXmlId(1, sameNumber, 1);
    pages->GetXmlId(framesBefore + 1, second, 1);
    QString theirs, ours;
    frame()->GetWorkPhotoStore()->ItemValues()->GetPhotoItemValue(QString::number(sameNumber), "4", &theirs, 0, 1);
    frame()->GetWorkPhotoStore()->ItemValues()->GetPhotoItemValue(QString::number(second), "4", &ours, 0, 1);
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(ours, QString()) << "copied from photo " << sameNumber;

    // The album view on the first linked page: the frames drawn with their pictures.
    const QImage shot = shootPage(pagesBefore + 1, QStringLiteral("datalink-album.png"));
    CVidavuView* view = albumView();
    ASSERT_FALSE(view->pageRegions().isEmpty());
    // Its first picture slot shows a picture, not the empty slot's single colour.
    const QRect slot = view->pageRegions().first().frames.first().pictures.first().rect().translated(-view->scrollPosition());
    QSet<QRgb> colours;
    for (int y = slot.top() + 2; y < slot.bottom() - 2; y += 3)
        for (int x = slot.left() + 2; x < slot.right() - 2; x += 3)
            if (shot.rect().contains(x, y)) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << "the first linked frame's picture is not drawn";
}

// The older product keeps a frame's photo as its second picture: a linked frame of several
// pictures gets its first two exchanged, files, small images, companions and original files alike.
TEST_F(RoadDataLink, FramesOfSeveralPicturesHaveTheirFirstTwoPicturesExchanged)
{
    const QString album = doc()->GetAlbumFolder();
    const int framesBefore = doc()->GetPageStore()->GetItemCount();
    const int pagesBefore = doc()->GetPageCount();
    const QString entry = savedWork(QStringLiteral("図面付き"), cp932::encode(linktest::inputData({}, {})));
    const QString data = entry + "/Velmora";
    const QList<qint32> source = giveSecondPictures(data, 2);
    ASSERT_GE(source.size(), 3);
    struct Expected {
        std::string picture, small, companion;
        QString original;
    };
    // What each source frame's picture 1 and 2 were.
    QList<std::array<Expected, 2>> was;
    CAlbumPageStore* own = doc()->GetPageStore();
    for (int i = 0; i < 3; ++i) {
        QString first;
        own->GetPictureFile(own->GetItem(i), 1, first);
        const QString second = i < 2 ? QStringLiteral("DRW%1_2.JPG").arg(source[i]) : QString();
        auto slot = [&](const QString& name, const QString& original) {
            if (name.isEmpty()) return Expected{};
            const QString title = QFileInfo(name).completeBaseName();
            return Expected{hashOf(data + u'/' + name), hashOf(data + "/small/S_" + title + ".jpg"), hashOf(data + u'/' + title + ".ole"),
                            original};
        };
        was.append({slot(first, QStringLiteral("C:\\旧データ\\写真\\IMG_%1.JPG").arg(source[i])),
                    slot(second, second.isEmpty() ? QString() : QStringLiteral("C:\\旧データ\\図面\\DRW%1_2.jpg").arg(source[i]))});
        ASSERT_FALSE(was.last()[0].picture.empty());
    }

    ASSERT_NO_FATAL_FAILURE(linkEntry(QStringLiteral("図面付き")));
    EXPECT_TRUE(messages.contains(QStringLiteral("データリンクが完了しました"))) << messages.join(u'|').toStdString();
    ASSERT_EQ(own->GetItemCount(), framesBefore + source.size());

    CWorkPhotoStore* photos = frame()->GetWorkPhotoStore();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const qint32 item = own->GetItem(framesBefore + i);
        ASSERT_EQ(own->GetItemPictureCount(item), 2);
        QString id;
        own->GetXmlIdText(item, id);
        // Slot k holds what the source kept as picture 3 - k.
        for (int k = 1; k <= 2; ++k) {
            const Expected& e = was[i][2 - k];
            QString name, original;
            own->GetPictureFile(item, k, name);
            own->GetPictureExFile(item, k, original);
            const QString path = QDir(album).filePath(name);
            const QString title = QFileInfo(name).completeBaseName();
            EXPECT_EQ(hashOf(path), e.picture) << "slot " << k << " " << name.toStdString();
            EXPECT_EQ(hashOf(album + "/small/S_" + title + ".jpg"), e.small) << "small image of slot " << k;
            EXPECT_EQ(hashOf(album + u'/' + title + ".ole"), e.companion) << "companion of slot " << k;
            EXPECT_EQ(original, e.original) << "slot " << k;
            PictureInfo info{id, k};
            ASSERT_EQ(photos->ReadPictureInfo(&info), 0);
            EXPECT_EQ(info.File, name) << "the photo's row names the slot's file";
            EXPECT_EQ(info.MasterName, e.original.section(u'\\', -1)) << "slot " << k;
            EXPECT_EQ(info.MasterPath, e.original.section(u'\\', 0, -2)) << "slot " << k;
        }
    }

    // The first linked page drawn: the photo (the source's second picture, four coloured
    // quadrants) fills the photo's place, the other picture its small slot in the corner.
    const QImage shot = shootPage(pagesBefore + 1, QStringLiteral("datalink-two-pictures.png"));
    CVidavuView* view = albumView();
    ASSERT_FALSE(view->pageRegions().isEmpty());
    const CFrameRegion& first = view->pageRegions().first().frames.first();
    ASSERT_EQ(first.pictures.size(), 2);
    const QRect photo = first.pictures[0].rect().translated(-view->scrollPosition());
    const QRect drawing = first.pictures[1].rect().translated(-view->scrollPosition());
    auto near = [&](QPoint at, QColor want) {
        const QColor c = shot.pixelColor(at);
        return qAbs(c.red() - want.red()) < 60 && qAbs(c.green() - want.green()) < 60 && qAbs(c.blue() - want.blue()) < 60;
    };
    EXPECT_TRUE(near(photo.topLeft() + QPoint(photo.width() / 4, photo.height() / 4), Qt::red));
    EXPECT_TRUE(near(photo.topLeft() + QPoint(photo.width() * 3 / 4, photo.height() / 4), Qt::green));
    EXPECT_TRUE(near(photo.topLeft() + QPoint(photo.width() * 3 / 4, photo.height() * 3 / 4), Qt::yellow));
    QSet<QRgb> colours;
    for (int y = drawing.top() + 2; y < drawing.bottom() - 2; y += 2)
        for (int x = drawing.left() + 2; x < drawing.right() - 2; x += 2) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << "the frame's other picture is not drawn in its slot";
}

// Saved work data of the older form (no "Velmora.pex", its album under an old name) is
// converted before the link, in a copy: the user's data stays as it was whether the
// conversion succeeds or fails, and a failed one says so and links nothing.
TEST_F(RoadDataLink, SavedWorkDataOfTheOlderFormIsConvertedFirstInACopy)
{
    QString firstId;
    ASSERT_EQ(doc()->GetPageStore()->GetXmlIdText(0, firstId, 1), 1);
    const QString entry = savedWork(QStringLiteral("旧形式"),
                                    cp932::encode(linktest::inputData({}, linktest::file(firstId, {}, linktest::item("4", "旧形式の写真")))));
    ASSERT_TRUE(QFile::remove(entry + "/Velmora.pex"));
    for (const QString& f : QDir(entry + "/Velmora").entryList({"*.ZAZOREDOZI"}, QDir::Files))
        ASSERT_TRUE(QFile::rename(entry + "/Velmora/" + f, entry + "/Velmora/" + QFileInfo(f).completeBaseName() + ".pha"));
    const QMap<QString, std::string> sourceBefore = listing(entry);
    const QString shared = app->GetSharedFolder();
    CAlbumPageStore* pages = doc()->GetPageStore();
    const int frames = pages->GetItemCount();
    const int rows = photoRows();
    const QStringList sharedBefore = QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);

    {
        const Converter failing(false);
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(linkEntry(QStringLiteral("旧形式")));
        EXPECT_TRUE(messages.contains(QStringLiteral("アルバムの変換に失敗しました。"))) << messages.join(u'|').toStdString();
        EXPECT_EQ(messages.last(), QStringLiteral("データリンク元のデータを変換できませんでした。\n処理を中断します"));
        EXPECT_EQ(pages->GetItemCount(), frames);
        EXPECT_EQ(photoRows(), rows);
        EXPECT_EQ(listing(entry), sourceBefore);
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), sharedBefore);
    }
    {
        const Converter working(true);
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(linkEntry(QStringLiteral("旧形式")));
        EXPECT_EQ(messages.last(), QStringLiteral("データリンクが完了しました")) << messages.join(u'|').toStdString();
        ASSERT_EQ(pages->GetItemCount(), 2 * frames);
        EXPECT_EQ(photoRows(), rows + frames);
        qint32 linked = 0;
        pages->GetXmlId(frames, linked, 1);
        QString title;
        frame()->GetWorkPhotoStore()->ItemValues()->GetPhotoItemValue(QString::number(linked), "4", &title, 0, 1);
        EXPECT_EQ(title, QStringLiteral("旧形式の写真"));
        EXPECT_EQ(listing(entry), sourceBefore) << "the conversion ran on a copy";
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), sharedBefore) << "the copy is gone";
    }
}

// Saved work data that is not what it claims, or leads out of its folder, is refused: the user
// is told why, and the album and the work stay as they were.
TEST_F(RoadDataLink, BrokenOrHostileSavedWorkDataIsRefusedWithNothingChanged)
{
    QString firstId;
    ASSERT_EQ(doc()->GetPageStore()->GetXmlIdText(0, firstId, 1), 1);
    const QByteArray good = cp932::encode(linktest::inputData({}, linktest::file(firstId, {}, linktest::item("4", "題"))));
    struct Case {
        const char* name;
        QByteArray input;
        std::function<void(const QString& data)> spoil;
        QString says;
    } cases[] = {
        {"ours", good, [](const QString& d) { linktest::writeBytes(d + "/Photo.mdb", "x"); }, "土木ペルシモのデータではありません。"},
        {"truncated album",
         good,
         [](const QString& d) {
             for (const QString& f : QDir(d).entryList({"*.ZAZOREDOZI"}, QDir::Files)) {
                 QFile file(QDir(d).filePath(f));
                 file.resize(file.size() / 3);
             }
         },
         "アルバムのオープンに失敗しました。"},
        {"no album", good, [](const QString& d) {
             for (const QString& f : QDir(d).entryList({"*.ZAZOREDOZI"}, QDir::Files)) QFile::remove(QDir(d).filePath(f));
         }, "データリンク元のアルバムDBが存在していません！"},
        {"truncated input", good.left(good.size() / 2), [](const QString&) {}, "入力データを読み込めませんでした。"},
        {"figure outside",
         cp932::encode(linktest::inputData({}, linktest::file(firstId, {}, linktest::subFile(1, "..\\..\\..\\secret.jpg")))),
         [](const QString&) {},
         "..\\..\\..\\secret.jpg"},
    };
    const int frames = doc()->GetPageStore()->GetItemCount();
    const int rows = photoRows();
    const QStringList files = QDir(doc()->GetAlbumFolder()).entryList(QDir::Files, QDir::Name);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString entry = savedWork(name, c.input);
        c.spoil(entry + "/Velmora");
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(linkEntry(name));
        ASSERT_GE(messages.size(), 3) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages[1].contains(c.says)) << messages.join(u'|').toStdString();
        EXPECT_EQ(messages.last(), QStringLiteral("データリンクは途中で中断されました。"));
        EXPECT_EQ(doc()->GetPageStore()->GetItemCount(), frames);
        EXPECT_EQ(photoRows(), rows);
        EXPECT_EQ(QDir(doc()->GetAlbumFolder()).entryList(QDir::Files, QDir::Name), files);
    }
}

// Only entries the list leaves out: an empty list, and nothing to link.
TEST_F(RoadDataLink, ABookWithOnlyPasteTargetsListsNothing)
{
    addEntry(QStringLiteral("データ貼付先"), QStringLiteral("Quistal.pxm"));
    addEntry(QStringLiteral("データ貼付先"), QStringLiteral("Velmora.pex"));
    int rows = -1;
    bool linkEnabled = true;
    dialogs.handler = [&](QDialog* d) {
        auto* dlg = qobject_cast<DataLinkDlg*>(d);
        if (!dlg) return false;
        rows = dlg->FilledRows();
        linkEnabled = dlg->linkButton()->isEnabled();
        // Enter in the list does nothing when there is nothing to link.
        dlg->grid()->setFocus();
        QTest::keyClick(dlg->grid(), Qt::Key_Return);
        dlg->closeButton()->click();
        return true;
    };
    QAction* link = menuItem(ID_DATA_LINK);
    ASSERT_TRUE(link && shownEnabled(link));
    messages.clear();
    trigger(link, link->text());
    dialogs.handler = nullptr;
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(linkEnabled);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}
