// The photo file import over a real album and a document whose sorting rows are recorder
// objects: what a run registers, skips and refuses, and where the photos are placed in each
// tree mode with the selection posted to the row's tree view.
#include "authenticitychecker.h"
#include "decodebudget.h"
#include "filelayer.h"
#include "folderimporter.h"
#include "importfixture.h"
#include "importplacement.h"
#include "messagebox.h"
#include "photofileimport.h"
#include "programfolder.h"
#include "progressdlg.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImageReader>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <future>
#include <sys/stat.h>

using namespace importtest;

namespace {

// A QObject that takes the place of a pane window and keeps the messages posted to it in the order
// they arrive. Nothing is kept until the event queue is delivered, so a test has to send the
// posted events before it reads a recorder.
struct Recorder : QObject {
    struct Message {
        unsigned message;
        qintptr wParam, lParam;
        QString text;
    };
    QList<Message> messages;
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedMessageEvent*>(e);
        QString text;
        // For this message lParam is a pointer to a QString. The text is copied while the event is
        // handled, so a test reads the copy later and does not depend on how long the pointed-to
        // string lives.
        if (m->message() == UM_ALBUMPHOTOSCHANGED) text = *reinterpret_cast<const QString*>(m->lParam());
        messages << Message{m->message(), m->wParam(), m->lParam(), text};
        return true;
    }
    // Picks the messages with one code and keeps their order, so index 0 is the first that was
    // posted and index 1 the second. Tests rely on this when they compare two selections in a row.
    QList<Message> of(unsigned message) const
    {
        QList<Message> out;
        for (const auto& m : messages)
            if (m.message == message) out << m;
        return out;
    }
};

// The setup shared by the tests: an album, a document on its folder and two sort rows, each with a
// recorder for the tree and one for the list. The album is declared before the document, so it is
// built first and destroyed after it.
struct ImportDoc {
    ImportAlbum album;
    CVidavuDoc doc;
    Recorder tree0, list0, tree1, list1;
    ImportDoc()
    {
        doc.SetAlbumFolder(album.folder);
        doc.SetSortPaneWindows(0, &tree0, &list0);
        doc.SetSortPaneWindows(1, &tree1, &list1);
        doc.SetShownSortRows(2);
        doc.SetImportDateSource(1);
        // The message box script is static state shared by all tests in the process. Each setup
        // therefore installs the default answer and empties the list of shown boxes, so that
        // counts such as "one summary" concern this run alone.
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    ~ImportDoc() { MessageBoxScript::clear(); }
    QStringList shown() const
    {
        QStringList out;
        for (const auto& m : MessageBoxScript::shown()) out << m.text;
        return out;
    }
    // Runs an import and returns its result. A test passes its own import object when it has to
    // set hooks beforehand or read ImportedPhotoIds afterwards; with null the local one is used.
    bool run(const QStringList& files, CPhotoFileImport* import = nullptr)
    {
        CPhotoFileImport own(&doc, album.store.get());
        const bool ok = (import ? import : &own)->ImportPhotoFiles(files);
        // No event loop runs in these tests, so the messages posted by the import are delivered
        // here. Without this step the recorders could still be empty when the checks read them.
        QCoreApplication::sendPostedEvents();
        return ok;
    }
};

}  // namespace

TEST(PhotoFileImport, RegistersSkipsEmptyFilesAndPlacesTheNewPhotos)
{
    ImportDoc t;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QString a = cameraJpeg(camera + QStringLiteral("A.JPG"), QSize(640, 480));
    picturetest::writeFile(camera + QStringLiteral("empty.jpg"), QByteArray());
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
    // does. An import that opened the file before looking at its type would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(camera + QStringLiteral("fifo.jpg")).constData(), 0600), 0);
    const QString b = cameraJpeg(camera + QStringLiteral("B.JPG"), QSize(480, 640), "2024:05:04 08:00:00");
    // A link picked by hand to what is no picture.
    const QString outside = TestEnv::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("/passwd");
    picturetest::writeFile(outside, "root:x:0:0:root:/root:/bin/sh\n");
    ASSERT_TRUE(QFile::link(outside, camera + QStringLiteral("passwd.JPG")));
    // Folder -1 with no path values is the unsorted folder. The same -1 is expected below in
    // FolderIDAssort and as the lParam of the posted selection.
    CategoryFolderValues path{-1, {}};
    t.doc.SetSelectedCategoryPath(path);

    CPhotoFileImport import(&t.doc, t.album.store.get());
    ASSERT_TRUE(t.run({a, camera + QStringLiteral("empty.jpg"), camera + QStringLiteral("fifo.jpg"), camera + QStringLiteral("missing.jpg"),
                       camera + QStringLiteral("passwd.JPG"), b},
                      &import));
    // The four files passed over use up no photo number: B.JPG is last in the list of six and
    // still becomes photo 2.
    EXPECT_EQ(import.ImportedPhotoIds(), QList<qint32>({1, 2}));
    EXPECT_EQ(t.album.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE FolderIDAssort = -1 ORDER BY PhotoID")), QList<qint32>({1, 2}));
    ASSERT_EQ(t.tree0.of(UM_SELECTTREEFOLDER).size(), 1);
    EXPECT_EQ(t.tree0.of(UM_SELECTTREEFOLDER)[0].lParam, -1);
    EXPECT_TRUE(t.tree1.of(UM_SELECTTREEFOLDER).isEmpty()) << "only the active row selects";
    // One message covers the whole run rather than one per photo, and its text joins the new photo
    // numbers with commas.
    ASSERT_EQ(t.list0.of(UM_ALBUMPHOTOSCHANGED).size(), 1);
    EXPECT_EQ(t.list0.of(UM_ALBUMPHOTOSCHANGED)[0].wParam, 2);
    EXPECT_EQ(t.list0.of(UM_ALBUMPHOTOSCHANGED)[0].text, QStringLiteral("1,2"));
    // One summary names the files passed over.
    ASSERT_EQ(t.shown().size(), 1) << t.shown().join(u'|').toStdString();
    // Each named with its own cause, in the user's words.
    const QString summary = t.shown()[0];
    EXPECT_TRUE(summary.contains(QStringLiteral("empty.jpg: 空のファイルです"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("fifo.jpg: 画像ファイルではありません"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("missing.jpg: ファイルが見つかりません"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("passwd.JPG: リンク先のファイルは取り込めません（画像ではありません）。"))) << summary.toStdString();
    // The part of a line after its first ": " must not hold two Latin letters in a row, which
    // would reveal a raw system or library error text. File names stand before the separator and
    // are not tested: "empty.jpg: 空のファイルです" is checked as "空のファイルです". A line without the separator
    // gives an empty string and passes.
    for (const QString& line : summary.split(u'\n'))
        EXPECT_FALSE(line.section(QStringLiteral(": "), 1).contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << line.toStdString();
}

// A file named with control characters comes in with a title without them, named in the summary
// by that title with what was taken out; its own name is kept as it is.
TEST(PhotoFileImport, ControlCharactersOfAFileNameAreTakenOutOfItsTitleAndNamed)
{
    ImportDoc t;
    t.doc.SetSelectedCategoryPath({-1, {}});
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QString odd = cameraJpeg(camera + QStringLiteral("x\u0001y\u001bz.JPG"), QSize(64, 48), "2024:05:01 10:00:00");
    const QString plain = cameraJpeg(camera + QStringLiteral("plain.JPG"), QSize(64, 48), "2024:05:02 10:00:00");
    ASSERT_TRUE(t.run({odd, plain}));
    // The row is looked up by the file's own name, control characters included. Had the import
    // changed MasterFileName as well, the query would find no row and the title would come back
    // empty.
    EXPECT_EQ(t.album.scalar(QStringLiteral("SELECT ID_1017 FROM TBL_PHOTO_MAIN WHERE MasterFileName = ?"), {QFileInfo(odd).fileName()}).toString(),
              QStringLiteral("xyz"));
    EXPECT_EQ(t.album.scalar(QStringLiteral("SELECT ID_1017 FROM TBL_PHOTO_MAIN WHERE MasterFileName = ?"), {QStringLiteral("plain.JPG")}).toString(),
              QStringLiteral("plain"));
    ASSERT_EQ(t.shown().size(), 1) << t.shown().join(u'|').toStdString();
    // The whole text is compared, so plain.JPG must not be listed. Each control character is
    // written as its code at its place in the name, and the codes taken out follow the colon,
    // joined with "、".
    EXPECT_EQ(t.shown()[0], QStringLiteral("ファイル名に納品データに出力できない文字が含まれていた為、その文字を取り除いて写真タイトルとしたファイルがあります。\n"
                                           "x(U+0001)y(U+001B)z.JPG: (U+0001)、(U+001B)"));
}

// A name holding characters of the Windows code page outside the delivery's (髙, 﨑) is named in
// the summary as the file is named, not as the title made of it.
TEST(PhotoFileImport, TheSummaryNamesAFileAsItIsNamed)
{
    ImportDoc t;
    t.doc.SetSelectedCategoryPath({-1, {}});
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QString odd = cameraJpeg(camera + QStringLiteral("髙橋﨑.JPG"), QSize(64, 48), "2024:05:01 10:00:00");
    ASSERT_TRUE(t.run({odd}));
    // Both 髙 and 﨑 are dropped from the title and 橋 alone stays, while MasterFileName still finds
    // the row by the full name.
    EXPECT_EQ(t.album.scalar(QStringLiteral("SELECT ID_1017 FROM TBL_PHOTO_MAIN WHERE MasterFileName = ?"), {QFileInfo(odd).fileName()}).toString(),
              QStringLiteral("橋"));
    ASSERT_EQ(t.shown().size(), 1) << t.shown().join(u'|').toStdString();
    // A character that can be printed is shown in quotes with its code after it, unlike a control
    // character, which appears as the code alone.
    EXPECT_TRUE(t.shown()[0].endsWith(QStringLiteral("\n髙橋﨑.JPG: 「髙」(U+9AD9)、「﨑」(U+FA11)"))) << t.shown()[0].toStdString();
}

TEST(PhotoFileImport, RefusedPathsEndTheRunAfterPlacingWhatCameBefore)
{
    struct Case {
        QString name;
        QString message;
    } cases[] = {
        {QString(300, u'x') + QStringLiteral(".jpg"), QStringLiteral("ファイルパスが長すぎる為、取り込めません。")},
        {QStringLiteral("\U0001F600.jpg"), QStringLiteral("ファイルパスに環境依存文字が含まれている為、取り込めません。")},
    };
    // Each case gets a new ImportDoc, so photo counts, shown boxes and posted selections start
    // from zero for both refusals.
    for (const Case& c : cases) {
        ImportDoc t;
        const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
        const QString a = cameraJpeg(camera + QStringLiteral("A.JPG"), QSize(64, 48));
        const QString c1 = cameraJpeg(camera + QStringLiteral("C.JPG"), QSize(64, 48), "2020:01:01 00:00:00");
        // The refused file is never created, yet the expected message is about its path and not
        // about a missing file: the path is checked before the file is looked for. C.JPG comes
        // after it and is valid, so a photo count of 1 shows that the run ended at the refusal.
        ASSERT_TRUE(t.run({a, camera + c.name, c1}));
        EXPECT_EQ(t.album.photoCount(), 1);
        // The message names the file; the run's summary names it too.
        ASSERT_EQ(t.shown().size(), 2) << t.shown().join(u'|').toStdString();
        // The first box is raised for the refused path itself and gives the full path. The second
        // is the summary of the run, which names the file without its folder.
        EXPECT_EQ(t.shown()[0], c.message + QStringLiteral("\n\nファイルパス:") + camera + c.name);
        EXPECT_TRUE(t.shown()[1].contains(c.name + QStringLiteral(": ") + c.message)) << t.shown()[1].toStdString();
        EXPECT_EQ(t.tree0.of(UM_SELECTTREEFOLDER).size(), 1);
    }
    // 259 bytes pass the length check.
    EXPECT_EQ(CheckImportPath(QString(259, u'a')), 0);
    // The result 1 is the refusal for length and starts at 260. The limit counts bytes in code
    // page 932, not characters, so the 130 two-byte characters in the next check are refused
    // although they are far fewer than 260 characters.
    EXPECT_EQ(CheckImportPath(QString(260, u'a')), 1);
    EXPECT_EQ(CheckImportPath(QString(130, QChar(0x3042))), 1);  // 260 bytes in code page 932
}

TEST(PhotoFileImport, DuplicateAnsweredOverwriteReplacesTheStoredFile)
{
    ImportDoc t;
    const QString first = TestEnv::makeFolder(QStringLiteral("first")) + u'/';
    const QString second = TestEnv::makeFolder(QStringLiteral("second")) + u'/';
    ASSERT_TRUE(t.run({cameraJpeg(first + QStringLiteral("IMG.JPG"), QSize(64, 48))}));
    // The second picture has the same file name and the same default shooting date as the first
    // but lies in another folder, so it counts as a duplicate. Its swapped size, 48 x 64 instead
    // of 64 x 48, tells the two apart once stored.
    const QString again = cameraJpeg(second + QStringLiteral("IMG.JPG"), QSize(48, 64));
    CPhotoFileImport import(&t.doc, t.album.store.get());
    int replaced = 0;
    import.onPhotoReplaced = [&] { ++replaced; };
    import.configureRegistrar = [](CPhotoRegistrar& r) { r.askDuplicate = [](const DuplicateQuestion&, int*) { return 0; }; };
    ASSERT_TRUE(t.run({again}, &import));
    EXPECT_EQ(t.album.photoCount(), 1);
    EXPECT_EQ(replaced, 1);
    // An overwrite makes no new photo, so the list holds the marker -9999 where a new photo's
    // number would stand. Code that reads the list must not take it for a PhotoID.
    EXPECT_EQ(import.ImportedPhotoIds(), QList<qint32>({-9999}));
    // The stored file keeps the name it got at the first import, P1_1.JPG, and its size is now
    // that of the second picture.
    EXPECT_EQ(QImageReader(t.album.folder + QStringLiteral("P1_1.JPG")).size(), QSize(48, 64));
}

TEST(ImportPlacement, EachTreeModeFilesAndSelects)
{
    // One row of the table: the tree mode, how the selection is made in the document, the column
    // and value the photo must end up with, and the message expected at the tree view.
    struct Case {
        int mode;
        std::function<void(CVidavuDoc&)> select;
        QString column;   // what the photos got
        QVariant value;
        qintptr wParam, lParam;  // the posted selection; wParam -1: none
    };
    // Where a selection is posted, wParam repeats the tree mode and lParam is the folder number or
    // a packed date: year << 16 | month << 8 | day, so 2023/4/5 becomes 132580357. The date text
    // 65535/255/254 stands for no date and gives an empty ID_6 and lParam 0. The trash folder -2
    // is replaced by -1 in modes 0 and 1. Mode 4 leaves the photo unsorted and posts nothing.
    const Case cases[] = {
        {0, [](CVidavuDoc& d) { d.SetSelectedCategoryPath({-2, {}}); }, QStringLiteral("FolderIDAssort"), -1, 0, -1},  // trash: unsorted
        {0, [](CVidavuDoc& d) { d.SetSelectedCategoryPath({7, {QStringLiteral("大"), QStringLiteral("区")}}); }, QStringLiteral("ID_18"),
         QStringLiteral("区"), 0, 7},
        {1, [](CVidavuDoc& d) { d.SetPaneFolder(0, -2); }, QStringLiteral("FolderIDPosition"), -1, 1, -1},
        {2, [](CVidavuDoc& d) { d.SetSelectedDateText(QStringLiteral("2023/4/5")); }, QStringLiteral("ID_6"), QStringLiteral("2023-04-05"), 2,
         2023 << 16 | 4 << 8 | 5},
        {2, [](CVidavuDoc& d) { d.SetSelectedDateText(QStringLiteral("65535/255/254")); }, QStringLiteral("ID_6"), QString(), 2, 0},
        {4, [](CVidavuDoc&) {}, QStringLiteral("FolderIDAssort"), -1, -1, 0},
    };
    for (const Case& c : cases) {
        ImportDoc t;
        const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
        // The registrar is used directly, without the file import around it. This gives photo 1
        // without placing it, so what is checked afterwards comes from PlaceImportedPhotos.
        CPhotoRegistrar registrar(t.album.store.get(), t.album.settings());
        ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(camera + QStringLiteral("A.JPG"), QSize(64, 48))));
        t.doc.SetPaneTreeMode(0, c.mode);
        c.select(t.doc);
        ASSERT_TRUE(PlaceImportedPhotos(&t.doc, {1}, false, 0)) << c.mode;
        QCoreApplication::sendPostedEvents();
        // A column name cannot be bound as an SQL parameter, so it is put into the text of the
        // query. The names come from the table above.
        QString value = t.album.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = 1").arg(c.column)).toString();
        // ID_6 may hold a time after the date, so the first ten characters are compared, as in
        // "2023-04-05". An empty value stays empty.
        if (c.column == QLatin1String("ID_6")) value = value.left(10);
        EXPECT_EQ(value, c.value.toString()) << c.mode << " " << c.column.toStdString();
        const auto selected = t.tree0.of(UM_SELECTTREEFOLDER);
        if (c.wParam < 0) {
            EXPECT_TRUE(selected.isEmpty()) << c.mode;
        } else {
            ASSERT_EQ(selected.size(), 1) << c.mode;
            EXPECT_EQ(selected[0].wParam, c.wParam);
            EXPECT_EQ(selected[0].lParam, c.lParam);
        }
    }
}

TEST(ImportPlacement, CustomFolderGivesItsPathValuesAndTheOtherTreesFollow)
{
    ImportDoc t;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    CPhotoRegistrar registrar(t.album.store.get(), t.album.settings());
    ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(camera + QStringLiteral("A.JPG"), QSize(64, 48))));
    ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(camera + QStringLiteral("B.JPG"), QSize(64, 48))));
    // Reads one column of one photo as text, so that folder numbers and names can be compared in
    // the same way.
    auto column = [&](const char* name, int id) {
        return t.album.scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = %2").arg(QLatin1String(name)).arg(id)).toString();
    };
    t.doc.SetPaneTreeMode(0, 3);
    t.doc.SetPaneFolder(0, 4);
    // The values are keyed by the number in the column name: 18 goes to ID_18 and 5 to ID_5. The
    // pair 19 and 18 also gives the classification path, 大 above 区, and 5 gives the location.
    t.doc.SetSelectedCustomValues(0, {{19, QStringLiteral("大")}, {18, QStringLiteral("区")}, {5, QStringLiteral("橋台")}});
    ASSERT_TRUE(PlaceImportedPhotos(&t.doc, {1}, false, 0));
    EXPECT_EQ(column("FolderIDCustom", 1), QStringLiteral("4"));
    EXPECT_EQ(column("ID_18", 1), QStringLiteral("区"));
    EXPECT_EQ(column("ID_5", 1), QStringLiteral("橋台"));
    // The classification folder 大/区 and the location 橋台 were made and hold the photo.
    const int category = column("FolderIDAssort", 1).toInt();
    // Reads a value from another database file in the album folder. The tree and location numbers
    // are assigned by the placement, so the test takes them from the photo's row and checks the
    // names they lead to.
    auto in = [&](const char* file, const QString& sql) {
        return t.album.pool->GetDatabase(t.album.folder + QLatin1String(file))->scalar(sql).toString();
    };
    EXPECT_EQ(in("TreeFrm.mdb", QStringLiteral("SELECT Name FROM TBL_PHOTO_MNG_TREE_CATEGORY WHERE FolderNo = %1").arg(category)),
              QStringLiteral("区"));
    const int point = column("FolderIDPosition", 1).toInt();
    EXPECT_EQ(in("PhotoPoint.mdb", QStringLiteral("SELECT PhotoPointName FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointID = %1").arg(point)),
              QStringLiteral("橋台"));
    // 未仕分け (and the root) takes no values.
    t.doc.SetPaneFolder(0, 0);
    // Folder 0 is selected, but -1 is what gets stored and what is posted as the selection. The
    // test does not reset the custom values given above, so the empty ID_18 of photo 2 shows that
    // they are not applied here.
    ASSERT_TRUE(PlaceImportedPhotos(&t.doc, {2}, false, 0));
    EXPECT_EQ(column("FolderIDCustom", 2), QStringLiteral("-1"));
    EXPECT_EQ(column("ID_18", 2), QString());
    QCoreApplication::sendPostedEvents();
    // The events are sent once after both placements, so both messages are there in the order they
    // were posted: folder 4 first, then -1.
    ASSERT_EQ(t.tree0.of(UM_SELECTTREEFOLDER).size(), 2);
    EXPECT_EQ(t.tree0.of(UM_SELECTTREEFOLDER)[0].lParam, 4);
    EXPECT_EQ(t.tree0.of(UM_SELECTTREEFOLDER)[1].lParam, -1);
}

TEST(ImportPlacement, WithoutDatabaseUpdateOnlySelects)
{
    ImportDoc t;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    CPhotoRegistrar registrar(t.album.store.get(), t.album.settings());
    ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(camera + QStringLiteral("A.JPG"), QSize(64, 48))));
    // With the second row active the selection has to arrive at tree1, the tree view of that row.
    t.doc.SetActivePane(1);
    t.doc.SetPaneTreeMode(1, 0);
    t.doc.SetSelectedCategoryPath({9, {QStringLiteral("大")}});
    // The flag true leaves the database alone: FolderIDAssort keeps the -1 it had after
    // registration, while the tree is still told to select folder 9.
    ASSERT_TRUE(PlaceImportedPhotos(&t.doc, {1}, true, 0));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(t.album.scalar(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toInt(), -1);
    ASSERT_EQ(t.tree1.of(UM_SELECTTREEFOLDER).size(), 1);
    EXPECT_EQ(t.tree1.of(UM_SELECTTREEFOLDER)[0].lParam, 9);
}

TEST(PhotoFileImport, DiscardingTheAlbumChangesTakesBackImportedAndOverwrittenFiles)
{
    ImportDoc t;
    const QString first = TestEnv::makeFolder(QStringLiteral("first")) + u'/';
    const QString second = TestEnv::makeFolder(QStringLiteral("second")) + u'/';
    // This first import happens before the file store begins, so its two files, the photo and its
    // small image, are the state that a discard has to bring back.
    ASSERT_TRUE(t.run({cameraJpeg(first + QStringLiteral("IMG.JPG"), QSize(64, 48))}));
    // Lists each stored file with a hash of its bytes. Names alone would not show an overwrite,
    // because the stored file keeps its name.
    auto contents = [&] {
        QStringList out;
        for (const QString& name : t.album.storedFiles())
            out << name + u'=' + QString::number(qHash(picturetest::readFile(t.album.folder + name)));
        return out;
    };
    const QStringList before = contents();
    ASSERT_EQ(before.size(), 2);
    // The store keeps the album's database file ("*.ZAZOREDOZI"); this album has none of its own.
    picturetest::writeFile(t.album.folder + QStringLiteral("album.ZAZOREDOZI"), "db");
    ASSERT_EQ(t.doc.BeginPhotoFileStore(), 1);

    // One overwrite of the saved photo and one new photo.
    CPhotoFileImport import(&t.doc, t.album.store.get());
    import.configureRegistrar = [](CPhotoRegistrar& r) { r.askDuplicate = [](const DuplicateQuestion&, int*) { return 0; }; };
    ASSERT_TRUE(t.run({cameraJpeg(second + QStringLiteral("IMG.JPG"), QSize(48, 64)),
                       cameraJpeg(second + QStringLiteral("NEW.JPG"), QSize(32, 32), "2021:02:03 04:05:06")},
                      &import));
    // Two files belong to the overwritten photo and two to the new one.
    ASSERT_EQ(t.album.storedFiles().size(), 4);
    // Makes sure that the overwrite really changed the file on disk. If it had not, the comparison
    // after the discard would prove nothing about overwritten files.
    ASSERT_NE(contents().mid(0, 1), before.mid(0, 1));

    ASSERT_EQ(t.doc.DiscardPhotoFileStore(), 1);
    EXPECT_EQ(contents(), before);
}

// The disk fills under the database's journal part way through a run: the engine gives the whole
// unsaved transaction up, so the photos registered before are no rows any more. Their copies and
// small images go too, and the one message says what happened.
TEST(PhotoFileImport, ATransactionGivenUpOnAFullDiskTakesTheRunsFilesBack)
{
    bool full = false;
    int refused = 0;
    // The hook returns true to make a write fail. It refuses writes to the journal alone, and
    // those only while full is set, so setting up the album and reading from it are not disturbed.
    db::testing::setWriteFault([&](db::testing::FileEvent e, const char*) {
        if (!full || e != db::testing::FileEvent::WriteJournal) return false;
        ++refused;
        return true;
    });
    // Takes the global fault hook away on any way out of the test, also when an ASSERT returns
    // early. It is declared after full and refused, so it is destroyed before the variables the
    // hook refers to.
    struct Unset {
        ~Unset() { db::testing::setWriteFault({}); }
    } unset;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    QStringList files;
    for (int i = 1; i <= 3; ++i) files << cameraJpeg(camera + QStringLiteral("IMG_%1.JPG").arg(i), QSize(64, 48), "2024:05:0" + std::to_string(i) + " 10:00:00");
    ImportDoc t;
    CategoryFolderValues path{-1, {}};
    t.doc.SetSelectedCategoryPath(path);
    const QStringList filesBefore = t.album.storedFiles();
    CPhotoFileImport import(&t.doc, t.album.store.get());
    // The disk is full from the second photo on.
    int rows = 0;
    import.configureRegistrar = [&](CPhotoRegistrar& r) {
        // failAt serves as a probe here: it returns false throughout, so no step is made to fail
        // directly. The second time a row is about to be written it sets full, after photo 1
        // already has its row in the same unsaved transaction.
        r.failAt = [&](CPhotoRegistrar::Step s) {
            if (s == CPhotoRegistrar::kStepRow && ++rows == 2) full = true;
            return false;
        };
    };
    t.run(files, &import);
    // The fault is switched off before the checks, so that neither they nor the clean-up of the
    // album meet a full disk.
    full = false;
    ASSERT_GT(refused, 0) << "the disk never filled";
    EXPECT_EQ(t.album.photoCount(), 0);
    EXPECT_EQ(t.album.storedFiles(), filesBefore);
    // A single box for the whole run means that the photos lost with the transaction are not
    // reported one by one as well.
    ASSERT_EQ(t.shown().size(), 1) << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(t.shown()[0].contains(QStringLiteral("保存されていない変更は取り消されました。"))) << t.shown()[0].toStdString();
}

TEST(PhotoFileImport, DrawingsGetRenderedSmallImagesAtTheEnd)
{
    ImportDoc t;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    picturetest::writeFile(camera + QStringLiteral("PLAN.SVG"),
                           "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'><rect width='40' height='30' fill='blue'/></svg>");
    ASSERT_TRUE(t.run({cameraJpeg(camera + QStringLiteral("A.JPG"), QSize(64, 48)), camera + QStringLiteral("PLAN.SVG")}));
    // The photograph's small image keeps its 64 x 48 pixels, whereas the drawing below is rendered
    // larger than its nominal size: 40 x 30 becomes 400 x 300, ten times each side.
    EXPECT_EQ(QImageReader(t.album.folder + QStringLiteral("small/S_P1_1.jpg")).size(), QSize(64, 48));
    const QImage preview(t.album.folder + QStringLiteral("small/S_P2_1.jpg"));
    ASSERT_EQ(preview.size(), QSize(400, 300));  // no longer the 32 x 32 icon
    // The drawing is filled with pure blue, so the middle pixel would ideally be red 0 and blue
    // 255. The limits leave room for the losses of JPEG compression.
    EXPECT_LT(qRed(preview.pixel(200, 150)), 60);
    EXPECT_GT(qBlue(preview.pixel(200, 150)), 200);
}

TEST(PhotoFileImport, AuthenticityCheckDecidesBeforeRegistrationWhenTheBlackboardImportIsOn)
{
    ImportDoc t;
    // The stand-in check answers by file name; the reader files only need to be there.
    const QString program = ProgramFolder() + u'/';
    // QFile::copy does not overwrite an existing file, so one left by an earlier run has to be
    // removed first or the copy would fail.
    QFile::remove(program + QStringLiteral("JACIC_CheckHash.dll"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_CHECKHASH), program + QStringLiteral("JACIC_CheckHash.dll")));
    for (const char* name : {"XMP_ElectBoardReader.dll", "XMPCore.dll", "XMPFiles.dll"})
        if (!QFileInfo::exists(program + QString::fromLatin1(name))) picturetest::writeFile(program + QString::fromLatin1(name), "stand-in");
    t.doc.SetBlackboardImport(1);
    ASSERT_TRUE(IsBlackboardImportOn(&t.doc));
    t.doc.SetSelectedCategoryPath({-1, {}});
    QList<int> asked;
    // The script replaces the question to the user. It notes the code it was asked about and
    // answers 2, so a picture that leads to a question is left out.
    CAuthenticityChecker::ConfirmScript() = [&](const QString&, int code) {
        asked << code;
        return 2;  // do not import
    };
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    QStringList files;
    int n = 0;
    // The number before the underscore is the result of the check. 1 is imported; -1 leads to the
    // question and is left out; -301 is imported without a question; -302 ends the run, so
    // 1_after.JPG is not reached although it would pass. That leaves two photos.
    for (const char* name : {"1_ok.JPG", "-1_altered.JPG", "-301_na.JPG", "-302_error.JPG", "1_after.JPG"})
        files << cameraJpeg(camera + QString::fromLatin1(name), QSize(32, 24), QStringLiteral("2024:05:0%1 10:00:00").arg(++n).toStdString());
    ASSERT_TRUE(t.run(files));
    // The script is static and holds a reference to the local list asked, so it is cleared here
    // while the list still exists.
    CAuthenticityChecker::ConfirmScript() = nullptr;
    EXPECT_EQ(asked, QList<int>{-1});
    // The error ends the run: the photos before it that passed or were not applicable stay.
    EXPECT_EQ(t.album.photoCount(), 2);
    EXPECT_EQ(t.album.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE FolderIDAssort = -1")).toInt(), 2);
    ASSERT_FALSE(t.shown().isEmpty());
    EXPECT_TRUE(t.shown()[0].contains(QStringLiteral("エラーコード：-302")));
}

namespace {
// Small images prepared ahead that come only once released; the progress window's "中 断" is
// pressed (on the UI thread) while the first of them is awaited.
struct StalledReads {
    std::promise<void> release;
    // A shared future lets several reads on different threads wait for the same release, which a
    // plain future does not allow.
    std::shared_future<void> released = release.get_future().share();
    void stall(CPhotoRegistrar& registrar) const
    {
        registrar.prepareAhead = [released = released](const QString& source, int pixels, int side) {
            // prepareAhead runs on a thread of the read-ahead pool, and widgets may be touched on
            // the UI thread alone. The click is therefore queued to the application object and
            // happens when the UI thread next handles events, which it must do while it waits for
            // the image.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* progress = qobject_cast<CProgressDlg*>(w); progress && progress->isVisible())
                            if (auto* button = progress->findChild<QPushButton*>()) button->click();
                },
                Qt::QueuedConnection);
            // The read stays blocked here until the destructor releases it. An import that
            // insisted on the image would not return, and the test would hang.
            released.wait();
            return PrepareSmallImage(source, pixels, side);
        };
    }
    ~StalledReads()
    {
        // The release has to come before the wait, or waitForDone would wait for reads that are
        // still blocked. Emptying the pool here keeps these reads from running on into the next
        // test, which uses the same pool.
        release.set_value();
        CPhotoRegistrar::ReadAheadPool()->waitForDone();
    }
};

// `count` camera pictures IMG_0.JPG... in the folder "camera", shot on 2024/05/01 and the days
// after.
QStringList cameraPictures(int count)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    QStringList files;
    for (int k = 0; k < count; ++k)
        files << cameraJpeg(camera + QStringLiteral("IMG_%1.JPG").arg(k), QSize(64, 48), QStringLiteral("2024:05:0%1 10:00:00").arg(k + 1).toStdString());
    return files;
}
}  // namespace

// A small image read ahead that does not come (a file on a medium that stalls) never holds an
// import: "中 断" pressed while the registration waits for it ends the run at once, with nothing
// half imported and no failure message.
TEST(PhotoFileImport, InterruptEndsAWaitForASmallImageReadAhead)
{
    {
        SCOPED_TRACE("file import");
        ImportDoc t;
        const QStringList files = cameraPictures(2);
        t.doc.SetSelectedCategoryPath(CategoryFolderValues{-1, {}});
        StalledReads reads;
        // The import is declared after reads and so is destroyed before it. Its destructor runs
        // while the reads are still blocked and must not wait for them either.
        CPhotoFileImport import(&t.doc, t.album.store.get());
        import.configureRegistrar = [&reads](CPhotoRegistrar& registrar) { reads.stall(registrar); };
        EXPECT_TRUE(t.run(files, &import));
        EXPECT_EQ(t.album.photoCount(), 0);
        EXPECT_FALSE(t.shown().contains(QStringLiteral("ファイルの取り込みに失敗しました。"))) << t.shown().join(u'|').toStdString();
        // A photo file copied into the album before the stop would show up here even though it has
        // no row.
        EXPECT_TRUE(QDir(t.album.folder).entryList({QStringLiteral("*.JPG"), QStringLiteral("*.jpg")}, QDir::Files).isEmpty());
    }
    {
        SCOPED_TRACE("folder import");
        ImportDoc t;
        const QString root = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場");
        cameraJpeg(root + QStringLiteral("/a.jpg"), QSize(64, 48), "2024:05:01 10:00:00");
        cameraJpeg(root + QStringLiteral("/b.jpg"), QSize(64, 48), "2024:05:02 10:00:00");
        StalledReads reads;
        CFolderImporter importer(t.album.store.get(), t.album.settings(), 0);
        // Lets the folder import read small images ahead, so that there is a blocked read for the
        // registration to wait on.
        importer.prefetch = 2;
        reads.stall(importer.Registrar());
        importer.Import(root, CategoryFolderValues{-1, {}}, true);
        EXPECT_TRUE(importer.cancelled);
        EXPECT_EQ(t.album.photoCount(), 0);
        const QStringList shown = t.shown();
        // The folder import asks before it stops. The default answer set by ImportDoc lets the
        // stop go through, as the cancelled flag shows.
        EXPECT_TRUE(shown.contains(QStringLiteral("中断しますか？"))) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("フォルダの取り込みを中断しました。\n"))) << shown.join(u'|').toStdString();
    }
}

// "中 断" stops the small images being read ahead: those being read end where they stand, those
// not started are never read, and the read-ahead's threads are free again at once.
TEST(PhotoFileImport, InterruptStopsTheReadAheadRunningAndDropsWhatHasNotStarted)
{
    ImportDoc t;
    // Three pictures for each processor thread, and at least six, so that the reads cannot all be
    // under way when the stop comes.
    const QStringList files = cameraPictures(qMax(2, QThread::idealThreadCount()) * 3);
    struct Reads {
        std::atomic<int> started{0}, stopped{0};
        std::atomic<bool> pressed{false};
    };
    // The counters are shared by the hooks that run on pool threads. The shared pointer held by
    // each hook keeps them alive for as long as a read may still touch them.
    auto reads = std::make_shared<Reads>();
    CPhotoFileImport import(&t.doc, t.album.store.get());
    import.configureRegistrar = [reads](CPhotoRegistrar& registrar) {
        registrar.prepareAhead = [reads](const QString&, int, int) {
            ++reads->started;
            // exchange returns the old value, so of all the reads that start at about the same
            // time exactly one presses the button.
            if (!reads->pressed.exchange(true))
                QMetaObject::invokeMethod(
                    qApp,
                    [] {
                        for (QWidget* w : QApplication::topLevelWidgets())
                            if (auto* progress = qobject_cast<CProgressDlg*>(w); progress && progress->isVisible())
                                if (auto* button = progress->findChild<QPushButton*>()) button->click();
                    },
                    Qt::QueuedConnection);
            // A decode going on row after row until it is told to stop.
            QDeadlineTimer deadline(60000);
            while (!DecodeStopped() && !deadline.hasExpired()) QThread::yieldCurrentThread();
            if (DecodeStopped()) ++reads->stopped;
            return PreparedSmallImage();
        };
    };
    EXPECT_TRUE(t.run(files, &import));
    EXPECT_EQ(t.album.photoCount(), 0);
    // The wait of 30 seconds is shorter than the 60 second limit inside the reads, so reads that
    // merely ran out of time cannot pass for stopped ones.
    EXPECT_TRUE(CPhotoRegistrar::ReadAheadPool()->waitForDone(30000)) << "reads still going on after the stop";
    // If no read had started, the next check would compare 0 with 0 and pass without testing
    // anything.
    EXPECT_GT(reads->started, 0);
    EXPECT_EQ(reads->stopped, reads->started) << "a read went on after the stop";
    // With 8 threads there are 24 files and fewer than 23 reads may have started. With one or two
    // threads the check is left out.
    if (QThread::idealThreadCount() > 2) EXPECT_LT(reads->started, files.size() - 1) << "the reads not started were not dropped";
}

namespace {
// Presses "中 断" of the shown progress window while the first photo is being registered.
void cancelDuringFirstPhoto(CPhotoRegistrar& registrar)
{
    // failAt is used as a probe and returns false in each case, so the photo in progress is
    // registered to the end. The flag pressed lives in the lambda, which is why it is mutable, and
    // keeps later photos from pressing the button again.
    registrar.failAt = [pressed = false](CPhotoRegistrar::Step step) mutable {
        if (step != CPhotoRegistrar::kStepVisible || pressed) return false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CProgressDlg*>(w); progress && progress->isVisible())
                if (auto* button = progress->findChild<QPushButton*>()) {
                    // The click is made directly and not queued as in StalledReads, so the stop is
                    // already requested when this step of the first photo returns.
                    button->click();
                    // Set only once a visible progress window with a button was found. If the
                    // window is not shown yet, the next photo tries again.
                    pressed = true;
                }
        return false;
    };
}
}  // namespace

// "中 断" on the progress window ends either import after the current photo; what came before
// is placed and the run ends normally.
TEST(PhotoFileImport, CancelOnTheProgressWindowKeepsWhatCameBefore)
{
    {
        SCOPED_TRACE("file import");
        ImportDoc t;
        const QStringList files = cameraPictures(3);
        t.doc.SetSelectedCategoryPath(CategoryFolderValues{-1, {}});
        CPhotoFileImport import(&t.doc, t.album.store.get());
        import.configureRegistrar = cancelDuringFirstPhoto;
        ASSERT_TRUE(t.run(files, &import));
        // The stop takes effect between photos: the first of the three is completed and keeps its
        // number, and the other two are not begun.
        EXPECT_EQ(import.ImportedPhotoIds(), QList<qint32>({1}));
        EXPECT_EQ(t.album.photoCount(), 1);
        EXPECT_EQ(t.tree0.of(UM_SELECTTREEFOLDER).size(), 1) << "the photo before the stop is placed";
    }
    {
        SCOPED_TRACE("folder import");
        ImportDoc t;
        const QString root = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場");
        cameraJpeg(root + QStringLiteral("/a.jpg"), QSize(64, 48), "2024:05:01 10:00:00");
        cameraJpeg(root + QStringLiteral("/b.jpg"), QSize(64, 48), "2024:05:02 10:00:00");
        cameraJpeg(root + QStringLiteral("/区分/c.jpg"), QSize(64, 48), "2024:05:03 10:00:00");
        CFolderImporter importer(t.album.store.get(), t.album.settings(), 0);
        cancelDuringFirstPhoto(importer.Registrar());
        // A stopped folder import still returns true. Callers that need to know about the stop
        // have to look at cancelled.
        EXPECT_TRUE(importer.Import(root, CategoryFolderValues{-1, {}}, true));
        EXPECT_TRUE(importer.cancelled);
        EXPECT_EQ(t.album.photoCount(), 1);
        // The album holds a single photo, so the query needs no condition. The photo must lie in
        // the folder that the importer reports as its first.
        EXPECT_EQ(t.album.scalar(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN")).toInt(), importer.firstFolder);
        const QStringList shown = t.shown();
        EXPECT_TRUE(shown.contains(QStringLiteral("中断しますか？"))) << shown.join(u'|').toStdString();
        // The boxes come in a fixed order at the end: the closing message is the last but one, and
        // the list of what was not imported is the last.
        EXPECT_EQ(shown.value(shown.size() - 2), QStringLiteral("フォルダの取り込みを中断しました。\n"));
        // What the stop left unseen is named after the closing message.
        EXPECT_TRUE(shown.value(shown.size() - 1).contains(QStringLiteral("現場/b.jpg: 取り込みを中断したため、このファイルは取り込んでいません。")))
            << shown.join(u'|').toStdString();
        // The subfolder was not entered before the stop, so the list has an entry for the folder
        // itself, with wording of its own, whereas b.jpg is named as a file.
        EXPECT_TRUE(shown.value(shown.size() - 1).contains(QStringLiteral("現場/区分: 取り込みを中断したため、このフォルダは取り込んでいません。")))
            << shown.join(u'|').toStdString();
    }
}
