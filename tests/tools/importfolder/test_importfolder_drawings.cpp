// The folder import tool on drawings with text under photo names (as a drawing program may save
// them), started as a user starts it (no platform named in its environment): it ends by itself,
// imports each drawing beside a camera photo, and the album keeps each drawing's own text only.
#include "database.h"
#include "importfixture.h"
#include "outsidedrawing.h"
#include "recordset.h"

#include <QProcess>
#include <QSet>

using namespace importtest;

TEST(ImportFolderDrawings, DrawingsWithTextAreImportedWithTheirOwnTextOnly)
{
    TestEnv::seedProgramFolder();
    const QString elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    // A picture outside the folder to be imported. plan.JPG is built with its path and section.png
    // without it, so the checks at the end can tell whether that path got into the album.
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(elsewhere + QStringLiteral("/secret.png")));
    const QByteArray secret = QFile::encodeName(elsewhere + QStringLiteral("/secret.png"));
    const QString pictures = TestEnv::makeFolder(QStringLiteral("drawings"));
    cameraJpeg(pictures + QStringLiteral("/camera.JPG"), QSize(96, 64));
    const QByteArray text = "<text x='20' y='40' font-size='24'>測点 No.3</text>";
    const struct {
        QString name;
        QByteArray content;
    } drawings[] = {
        {QStringLiteral("plan.JPG"), outsidedrawing::Drawing(text + outsidedrawing::ImageOf(secret))},
        {QStringLiteral("section.png"), outsidedrawing::Drawing(text)},
    };
    for (const auto& d : drawings) {
        QFile f(pictures + u'/' + d.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(d.content) == d.content.size());
    }
    const QString album = TestEnv::makeFolder(QStringLiteral("album"));

    QProcess p;
    // The test program sets QT_QPA_PLATFORM to offscreen when it is empty, and a child would
    // inherit that. With the display variables gone as well, the tool has to manage with neither a
    // platform named nor a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--new-album"), QStringLiteral("--program-folder"), TestEnv::programFolder(),
                                                QStringLiteral("--prefetch"), QStringLiteral("0"), album, pictures});
    // Two minutes bound a tool that does not end by itself. The exit status is checked before the
    // exit code, which means nothing after a crash.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString output = QString::fromUtf8(p.readAll());
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();

    QSet<QString> imported;
    QStringList stored;
    {
        // Scoped so that the database object is gone before the stored files are read.
        db::Database d;
        d.open(album + QStringLiteral("/Photo.mdb"));
        auto rs = d.openRecordset(QStringLiteral("SELECT MasterFileName, PhotoFileName FROM TBL_PHOTO_MAIN"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) {
            imported << rs->value(0).toString();
            stored << rs->value(1).toString();
        }
    }
    // The set ignores the order of the rows, while stored keeps one entry for each row.
    EXPECT_EQ(imported, (QSet<QString>{QStringLiteral("camera.JPG"), QStringLiteral("plan.JPG"), QStringLiteral("section.png")})) << output.toStdString();
    int withText = 0;
    for (const QString& name : stored) {
        QFile f(album + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        // The folder name is part of the outside picture's path, so finding it would show that the
        // path was stored.
        EXPECT_FALSE(bytes.contains("elsewhere")) << name.toStdString();
        // Counts the files that hold the text as plain bytes: one each for plan.JPG and
        // section.png and none for the camera photo, hence the 2 expected below.
        withText += bytes.contains("測点 No.3");
    }
    EXPECT_EQ(withText, 2);
}
