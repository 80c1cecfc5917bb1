// The data link as the user reaches it: the started program on the sample work, the tool menu's
// item, dialog 246 listing the book's registered data, the link of the chosen XML data set.
#include "datalinkdlg.h"
#include "datalinkfixture.h"
#include "roadfixture.h"

#include "commandids.h"
#include "daodatabasepool.h"
#include "albumpagestore.h"
#include "cp932.h"
#include "picturedecodequeue.h"
#include "vidavuview.h"
#include "spreadsheetex.h"
#include "zaveserver.h"

#include <QPushButton>
#include <QTest>

using namespace road;

namespace {
class RoadDataLink : public StartedSampleWork {
protected:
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
                                             linktest::file("P1", "PIC/a.jpg", linktest::item("4", "リンクした写真"))),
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
    EXPECT_EQ(photoRows(), rowsBefore + sourceFrames) << "one photo a pasted frame, no row left unused";
    qint32 firstPasted = 0;
    pages->GetXmlId(framesBefore, firstPasted, 1);
    QString title;
    frame()->GetWorkPhotoStore()->ItemValues()->GetPhotoItemValue(QString::number(firstPasted), "4", &title, 0, 1);
    EXPECT_EQ(title, QStringLiteral("旧工事の写真"));

    // The album view on the first linked page: the frames drawn with their pictures.
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    CVidavuView* view = albumView();
    view->ShowPage(pagesBefore + 1, true, true);
    // The pictures are decoded off the UI thread and drawn when they come back.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        settle();
        return view->DecodeQueue().Outstanding() == 0;
    }, 20000));
    settle();
    const QImage shot = view->viewport()->grab().toImage();
    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    shot.save(shots + QStringLiteral("/datalink-album.png"));
    ASSERT_FALSE(view->pageRegions().isEmpty());
    // Its first picture slot shows a picture, not the empty slot's single colour.
    const QRect slot = view->pageRegions().first().frames.first().pictures.first().rect().translated(-view->scrollPosition());
    QSet<QRgb> colours;
    for (int y = slot.top() + 2; y < slot.bottom() - 2; y += 3)
        for (int x = slot.left() + 2; x < slot.right() - 2; x += 3)
            if (shot.rect().contains(x, y)) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << "the first linked frame's picture is not drawn";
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
