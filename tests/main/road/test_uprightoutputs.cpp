// Photos whose orientation tag turns them (a camera held upright) brought in by フォルダ取込 as a
// .JPEG and a TIFF: tools/deliver's civil set and its building-works output both show each as the
// album does, upright, whatever the kind of its file.
#include "roadfixture.h"

#include <exiv2/exiv2.hpp>

#include <QImageReader>
#include <QImageWriter>

using namespace road;

namespace {
class UprightOutputsRoad : public StartedSampleWork {};

// Four quadrants of a picture stored lying on its side (400 x 300).
QImage sidewaysQuadrants(const std::array<QColor, 4>& colours)
{
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 200, 150, colours[0]);
    p.fillRect(200, 0, 200, 150, colours[1]);
    p.fillRect(0, 150, 200, 150, colours[2]);
    p.fillRect(200, 150, 200, 150, colours[3]);
    return image;
}

// The picture as a viewer shows it: turned as its orientation tag says.
QImage shown(const QString& file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.read();
}

// Same size and the same colour at the middle of each quarter.
bool samePicture(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size()) return false;
    for (int i = 1; i <= 3; i += 2)
        for (int j = 1; j <= 3; j += 2) {
            const QPoint at(a.width() * i / 4, a.height() * j / 4);
            const QColor x = a.pixelColor(at), y = b.pixelColor(at);
            if (qAbs(x.red() - y.red()) > 40 || qAbs(x.green() - y.green()) > 40 || qAbs(x.blue() - y.blue()) > 40) return false;
        }
    return true;
}

// Every picture under folder with its size as shown (for a failure's message).
std::string picturesIn(const QString& folder)
{
    QString all;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QImage image = shown(file);
        if (!image.isNull()) all += file.mid(folder.size()) + QStringLiteral(" %1x%2\n").arg(image.width()).arg(image.height());
    }
    return all.toStdString();
}

// The pictures under folder that show the picture as `upright` shows it.
QStringList showing(const QString& folder, const QImage& upright)
{
    QStringList found;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (samePicture(shown(file), upright)) found << file;
    }
    return found;
}
}  // namespace

TEST_F(UprightOutputsRoad, TurnedJpegAndTiffPhotosGoOutUprightInTheSetAndTheBuildingWorksOutput)
{
    const QString pictures = TestEnv::makeFolder(QStringLiteral("turned")) + QStringLiteral("現場");
    ASSERT_TRUE(QDir().mkpath(pictures));
    const QString jpeg = pictures + QStringLiteral("/SIDE.JPEG");
    const QString tiff = pictures + QStringLiteral("/SIDE.TIF");
    ASSERT_TRUE(sidewaysQuadrants({Qt::red, Qt::green, Qt::blue, Qt::yellow}).save(jpeg, "JPG", 95));
    {
        auto tagged = Exiv2::ImageFactory::open(QFile::encodeName(jpeg).toStdString());
        tagged->readMetadata();
        tagged->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        tagged->exifData()["Exif.Photo.DateTimeOriginal"] = std::string("2026:04:02 10:00:00");
        tagged->writeMetadata();
    }
    QImageWriter tiffWriter(tiff, "tiff");
    tiffWriter.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(tiffWriter.write(sidewaysQuadrants({Qt::cyan, Qt::magenta, Qt::white, Qt::black})));
    const QImage uprightJpeg = shown(jpeg), uprightTiff = shown(tiff);
    ASSERT_EQ(uprightJpeg.size(), QSize(300, 400));
    ASSERT_EQ(uprightTiff.size(), QSize(300, 400));

    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    messages.clear();
    ASSERT_TRUE(importFolderAtTheTreesTop(frame(), dialogs, watchdog, menuItem(ID_IMPORT_FOLDER), pictures))
        << dialogs.shown.join(u'|').toStdString();
    ASSERT_TRUE(messages.contains(QStringLiteral("フォルダの取り込みが完了しました。\n"))) << messages.join(u'|').toStdString();
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 60));
    dialogs.handler = nullptr;

    const QString album = doc()->GetAlbumFolder();
    const QString set = TestEnv::makeFolder(QStringLiteral("set"));
    const QString building = TestEnv::makeFolder(QStringLiteral("building"));
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral(DELIVER_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), album, set}, &output))
        << output.toStdString();
    ASSERT_TRUE(RunTool(QStringLiteral(DELIVER_EXE),
                        {QStringLiteral("--program-folder"), TestEnv::programFolder(), QStringLiteral("--building-tree"), QStringLiteral("0"), album,
                         building},
                        &output))
        << output.toStdString();
    for (const auto& [name, upright] : {std::pair{QStringLiteral(".JPEG"), uprightJpeg}, std::pair{QStringLiteral("TIFF"), uprightTiff}}) {
        SCOPED_TRACE(name.toStdString());
        const QStringList inBuilding = showing(building, upright);
        ASSERT_EQ(inBuilding.size(), 1) << output.toStdString() << picturesIn(building) << "album:\n" << picturesIn(album);
        EXPECT_TRUE(inBuilding.first().endsWith(QStringLiteral(".JPG"))) << inBuilding.first().toStdString();
        // As the set shows it, pixel for pixel within the JPEG's loss.
        const QStringList inSet = showing(set, upright);
        ASSERT_EQ(inSet.size(), 1) << picturesIn(set);
        EXPECT_TRUE(samePicture(shown(inBuilding.first()), shown(inSet.first())));
    }
}
