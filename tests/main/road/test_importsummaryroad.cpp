// フォルダ取込 as a user meets it on the sample work: a folder of camera pictures that also holds
// what the import leaves out (a film, a drawing, a pipe named like a photo, a folder below 細別).
// The message after the closing one names each of them with why, in the user's words.
#include "daodatabasepool.h"
#include "blackboardlibraries.h"
#include "database.h"
#include "killpoint.h"
#include "roadfixture.h"

#include <QPushButton>
#include <cstdio>
#include <sys/stat.h>

namespace {
using road::StartedSampleWork;

class ImportSummaryRoad : public StartedSampleWork {};
}  // namespace

TEST_F(ImportSummaryRoad, TheFolderImportSaysWhyOfEveryFileItLeftOut)
{
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場");
    // Eight pictures over four levels: 現場, level2, level3, level4 (写真-大分類 to 種別).
    ASSERT_NO_FATAL_FAILURE(road::makePictureTree(pictures, 8));
    const QString deepest = pictures + QStringLiteral("/level2/level3/level4");
    ASSERT_TRUE(QFileInfo(deepest).isDir());
    QFile film(pictures + QStringLiteral("/clip.mov"));
    ASSERT_TRUE(film.open(QIODevice::WriteOnly) && film.write("moov") == 4);
    film.close();
    QFile drawing(pictures + QStringLiteral("/plan.svg"));
    ASSERT_TRUE(drawing.open(QIODevice::WriteOnly) && drawing.write("<svg xmlns='http://www.w3.org/2000/svg'/>") > 0);
    drawing.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(pictures + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);
    // 細 is the 細別 level; what lies below it has no place in the classification tree.
    ASSERT_TRUE(QDir().mkpath(deepest + QStringLiteral("/細/深い")));
    const QImage picture = cameraPicture(QSize(640, 480));
    for (const auto& [name, day] : {std::pair{QStringLiteral("/細/IMG_0009.JPG"), 28}, std::pair{QStringLiteral("/細/深い/IMG_0010.JPG"), 29}}) {
        ASSERT_TRUE(picture.save(deepest + name, "JPG"));
        CImageComments exif;
        exif.SetExifText(kExifDateTimeOriginal, QStringLiteral("2026:04:%1 10:00:00").arg(day));
        ASSERT_EQ(exif.WriteTo(deepest + name), 1);
    }

    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    QAction* import = menuItem(ID_IMPORT_FOLDER);
    ASSERT_TRUE(import);
    messages.clear();
    ASSERT_TRUE(road::importFolderAtTheTreesTop(frame(), dialogs, watchdog, import, pictures)) << dialogs.shown.join(u'|').toStdString();

    EXPECT_TRUE(messages.contains(QStringLiteral("フォルダの取り込みが完了しました。\n"))) << messages.join(u'|').toStdString();
    const QStringList summaries = messages.filter(QStringLiteral("取り込まなかったファイル・フォルダがあります。"));
    ASSERT_EQ(summaries.size(), 1) << messages.join(u'|').toStdString();
    const QStringList lines = summaries.first().split(u'\n');
    const QString below = QStringLiteral("現場/level2/level3/level4/細/深い");
    const QStringList expected = {
        QStringLiteral("現場/clip.mov: 写真ファイル（.jpg .jpeg .tif .tiff .bmp .png）ではないため、取り込みません（.mov）。"),
        QStringLiteral("現場/pipe.jpg: 通常のファイルではないため、取り込みません。"),
        QStringLiteral("現場/plan.svg: 図面（.svg）はフォルダ取込では取り込みません。"),
        below + QStringLiteral(": 細別より下の階層のフォルダは仕分けできないため、取り込みません。"),
        below + QStringLiteral("/IMG_0010.JPG: 細別より下の階層のフォルダにあるため、取り込みません。"),
    };
    for (const QString& line : expected) EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << summaries.first().toStdString();
    // Every line is a reason in the user's words: none of the program's own English.
    for (const char* word : {"skipped", "refused", "imported", "not a ", "folder", "file"})
        EXPECT_FALSE(summaries.first().contains(QLatin1String(word))) << word << "\n" << summaries.first().toStdString();
    EXPECT_EQ(lines.size(), expected.size() + 1) << summaries.first().toStdString();
}

// Camera files named elsewhere with control characters (U+0001, ESC) come in through フォルダ取込
// with titles without them; the closing summary names each, so the delivery is not the first to
// meet them.
TEST_F(ImportSummaryRoad, ControlCharactersOfFileNamesAreTakenOutOfTheirTitlesAndNamed)
{
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場");
    ASSERT_TRUE(QDir().mkpath(pictures));
    const QImage picture = cameraPicture(QSize(320, 240));
    const QStringList names = {QStringLiteral("橋脚\u0001A.JPG"), QStringLiteral("\u001b[1m橋脚B.JPG"), QStringLiteral("橋脚C.JPG")};
    int day = 0;
    for (const QString& name : names) {
        ASSERT_TRUE(picture.save(pictures + u'/' + name, "JPG"));
        CImageComments exif;
        exif.SetExifText(kExifDateTimeOriginal, QStringLiteral("2026:04:%1 10:00:00").arg(++day + 10));
        ASSERT_EQ(exif.WriteTo(pictures + u'/' + name), 1);
    }
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    QAction* import = menuItem(ID_IMPORT_FOLDER);
    ASSERT_TRUE(import);
    messages.clear();
    ASSERT_TRUE(road::importFolderAtTheTreesTop(frame(), dialogs, watchdog, import, pictures)) << dialogs.shown.join(u'|').toStdString();

    const QStringList summaries = messages.filter(QStringLiteral("ファイル名に納品データに出力できない文字が含まれていた為"));
    ASSERT_EQ(summaries.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(summaries.first().split(u'\n').mid(1), QStringList({QStringLiteral("(U+001B)[1m橋脚B.JPG: (U+001B)"), QStringLiteral("橋脚(U+0001)A.JPG: (U+0001)")}))
        << summaries.first().toStdString();
    CDaoDatabase* photos = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    const QString titles[] = {QStringLiteral("橋脚A"), QStringLiteral("[1m橋脚B"), QStringLiteral("橋脚C")};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(photos->scalar(QStringLiteral("SELECT ID_1017 FROM TBL_PHOTO_MAIN WHERE MasterFileName = ?"), {names[k]}).toString(), titles[k])
            << k;
}

// A blackboard photo put aside under its name once the authenticity check and the blackboard
// reader have read it (another file renamed over it just before the copy, as a card's tool or a
// sync would): フォルダ取込 stores the very file they read, with its blackboard, never the one
// put in its place.
TEST_F(ImportSummaryRoad, APhotoReplacedAfterItsCheckIsNotCopiedInItsPlace)
{
    ASSERT_TRUE(FindHashCheckDll() && HasBlackboardReaderDlls());
    doc()->SetBlackboardImport(1);
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場");
    ASSERT_TRUE(QDir().mkpath(pictures));
    const QString photo = pictures + QStringLiteral("/BOARD_77.JPG");
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(photo, "JPG"));
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray jpeg = f.readAll();
        const QByteArray body = QByteArray("http://ns.adobe.com/xap/1.0/", 29) +
                                QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                               "<rdf:Description rdf:about=\"\" xmlns:photo=\"http://dcpadv.org/schema/3.0/photoinfo\">"
                                               "<photo:LargeClassification>工事</photo:LargeClassification><photo:Title>杭打ち状況</photo:Title>"
                                               "</rdf:Description></rdf:RDF></x:xmpmeta>").toUtf8();
        QByteArray segment("\xFF\xE1", 2);
        segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
        jpeg.insert(2, segment);
        ASSERT_TRUE(f.seek(0) && f.write(jpeg) == jpeg.size());
    }
    const QByteArray read = [&] {
        QFile f(photo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString other = TestEnv::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("other.JPG");
    ASSERT_TRUE(cameraPicture(QSize(200, 150)).save(other, "JPG"));
    bool replaced = false;
    db::testing::setKillPoint(QStringLiteral("import-photo-copy"),
                              [&] { replaced = std::rename(QFile::encodeName(other).constData(), QFile::encodeName(photo).constData()) == 0; });

    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    QAction* import = menuItem(ID_IMPORT_FOLDER);
    ASSERT_TRUE(import);
    CmTreeCtrl* tree = road::showTreeMode(frame(), 0, 0);
    ASSERT_TRUE(tree && tree->topLevelItemCount() > 0);
    tree->setCurrentItem(tree->topLevelItem(0));
    settle();
    // The folder chosen in the file dialog; はい to the blackboard's question.
    bool asked = false;
    dialogs.handler = [&](QDialog* d) {
        if (auto* files = qobject_cast<QFileDialog*>(d)) {
            files->setDirectory(QFileInfo(pictures).absolutePath());
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(pictures);
            QMetaObject::invokeMethod(files, "accept");
            return true;
        }
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("はい") && b->isVisible()) {
                asked = true;
                b->click();
                return true;
            }
        return false;
    };
    watchdog.arm(QStringLiteral("フォルダ取込"), 180);
    import->trigger();
    settle();
    watchdog.disarm();
    dialogs.handler = {};
    db::testing::setKillPoint({});
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(asked) << dialogs.shown.join(u'|').toStdString();

    CDaoDatabase* photos = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    const QString stored = photos->scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE MasterFileName = 'BOARD_77.JPG'")).toString();
    ASSERT_FALSE(stored.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN WHERE MasterFileName = 'BOARD_77.JPG'")).toString(), QStringLiteral("杭打ち状況"));
    QFile copy(QDir(doc()->GetAlbumFolder()).filePath(stored));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == read) << stored.toStdString();
}
