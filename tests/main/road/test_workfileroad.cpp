// A work's own files as another program or a user can leave them: a photo replaced by a link to
// a picture outside the album, or by a link to a pipe, its small image gone. tools/deliver (the
// set and the building-works output) and the small-image remake read each only inside its own
// folder: nothing of the outside picture goes anywhere, the pipe is never opened, and each file
// is named with what it is.
#include "roadfixture.h"
#include "outsidedrawing.h"

#include "photoregistrar.h"
#include "pipesentry.h"
#include "smallimage.h"

#include <QDirIterator>
#include <QProcess>

using namespace road;

namespace {
class WorkFileRoad : public StartedSampleWork {
protected:
    void beforeStart(const SampleBook& book) override
    {
        album = QFileInfo(book.infoFile).path() + u'/' + QFileInfo(book.infoFile).completeBaseName();
        elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
        QImage green(640, 480, QImage::Format_RGB32);
        green.fill(Qt::green);
        ASSERT_TRUE(green.save(elsewhere + QStringLiteral("secret.jpg"), "JPG", 95));
        const QStringList photos = QDir(album).entryList({QStringLiteral("*.JPG"), QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        ASSERT_GE(photos.size(), 2);
        linkedOut = album + u'/' + photos[0];
        ASSERT_TRUE(QFile::remove(linkedOut));
        ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("secret.jpg"), linkedOut));
        QFile::remove(album + QStringLiteral("/small/S_") + QFileInfo(linkedOut).completeBaseName() + QStringLiteral(".jpg"));
        linkedPipe = album + u'/' + photos[1];
        ASSERT_TRUE(QFile::remove(linkedPipe));
        ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("pipe.jpg"), linkedPipe));
    }
    // tools/deliver as the user runs it; false when it does not end by itself.
    static bool deliver(const QStringList& args, QString* output)
    {
        return RunTool(QStringLiteral(DELIVER_EXE), QStringList{QStringLiteral("--program-folder"), TestEnv::programFolder()} + args, output);
    }
    // Every picture under folder that shows the outside picture; how many pictures were looked at.
    static QStringList withOutsidePixels(const QString& folder, int* pictures)
    {
        QStringList found;
        *pictures = 0;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            const QImage image(file);
            if (image.isNull()) continue;
            ++*pictures;
            if (outsidedrawing::OutsidePixels(image) > 0) found << file;
        }
        return found;
    }
    QString album, elsewhere, linkedOut, linkedPipe;
};
}  // namespace

TEST_F(WorkFileRoad, APhotoThatIsALinkOutOfTheAlbumOrToAPipeIsNamedAndNothingOfItGoesOut)
{
    PipeSentry pipe(elsewhere + QStringLiteral("pipe.jpg"));
    ASSERT_TRUE(pipe.made());
    const QString saved = doc()->GetAlbumFolder();
    ASSERT_FALSE(saved.isEmpty());

    // The set: the first photo met stops it, named with what it is; nothing is placed.
    const QString set = TestEnv::makeFolder(QStringLiteral("set"));
    QString output;
    ASSERT_TRUE(deliver({saved, set}, &output)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("写真ファイルを読み込めないため、納品物を作成できませんでした（フォルダの外にあるファイルへのリンクです）。")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QFileInfo(linkedOut).fileName())) << output.toStdString();
    int pictures = 0;
    EXPECT_EQ(withOutsidePixels(set, &pictures), QStringList());

    // The same photo a link to a pipe: a file that is there, but no regular one.
    ASSERT_TRUE(QFile::remove(linkedOut));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("pipe.jpg"), linkedOut));
    ASSERT_TRUE(deliver({saved, set}, &output)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("（通常のファイルではありません）。"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("が存在しません"))) << output.toStdString();
    ASSERT_TRUE(QFile::remove(linkedOut));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("secret.jpg"), linkedOut));

    // The building-works output: both named in its error list, every other photo written, and
    // the count printed is what was written.
    const QString building = TestEnv::makeFolder(QStringLiteral("building"));
    ASSERT_TRUE(deliver({QStringLiteral("--building-tree"), QStringLiteral("0"), saved, building}, &output)) << output.toStdString();
    EXPECT_EQ(output.count(QStringLiteral("主画像を読み込めません（")), 2) << output.toStdString();
    EXPECT_EQ(withOutsidePixels(building, &pictures), QStringList());
    EXPECT_GT(pictures, 0) << output.toStdString();
    const QRegularExpressionMatch counted = QRegularExpression(QStringLiteral("photos (\\d+)")).match(output);
    ASSERT_TRUE(counted.hasMatch()) << output.toStdString();
    int jpegs = 0;
    for (QDirIterator it(building, {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++jpegs;
    EXPECT_EQ(counted.captured(1).toInt(), jpegs) << output.toStdString();

    // The small image's remake, as the photo list and the detail screen make it: none is made
    // from the outside picture.
    const QString small = saved + QStringLiteral("/small/S_") + QFileInfo(linkedOut).completeBaseName() + QStringLiteral(".jpg");
    EXPECT_FALSE(PrepareSmallImage(linkedOut, 160000, 400).picture);
    EXPECT_EQ(PrepareSmallImage(linkedOut, 160000, 400).why, QStringLiteral("フォルダの外にあるファイルへのリンクです"));
    EXPECT_FALSE(QFileInfo::exists(small));
    EXPECT_FALSE(pipe.opened());
}
