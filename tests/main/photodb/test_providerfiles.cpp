// The provider's operations on whole photos and slots, on a real album of each shipped edition:
// a photo replaced by an empty one, two photos changing frames, the unused-photo file search,
// an exchange with relocation of the emptied figure, and a picture copied into a slot. Files and
// rows must name the same pictures afterwards, a failed file step must be reported and nothing
// may be lost.
#include "providerfixture.h"

#include "filepath.h"
#include "photodatabase.h"

#include <algorithm>

using namespace provider_test;

namespace {

QStringList providerFigures(ProviderAlbum& album, int photo)
{
    QStringList out;
    auto rs = album.database()->openRecordset(
        QStringLiteral("SELECT ID_1136 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = %1 ORDER BY No_101136").arg(photo));
    for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toString();
    return out;
}

QStringList sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// Leftovers of a swap or of a journal would show as extra files.
void expectNoLeftovers(ProviderAlbum& album)
{
    for (const QString& sub : {QString(), QStringLiteral("small")})
        for (const QString& f : album.files(sub))
            EXPECT_FALSE(f.startsWith(QStringLiteral(".rzundo")) || f.contains(QStringLiteral("Dammy")) || f.startsWith(QStringLiteral("Rename")))
                << f.toStdString();
}

// A figure whose row names a file.
void addFigure(ProviderAlbum& album, int photo, const QString& name, Qt::GlobalColor colour)
{
    if (!name.isEmpty()) album.writePicture(name, colour);
    ASSERT_GT(album.provider->AddReferenceFigure(QString::number(photo), name), 0);
}

void setOwnPicture(ProviderAlbum& album, int photo, const QString& name, Qt::GlobalColor colour)
{
    album.writePicture(name, colour);
    ASSERT_EQ(album.provider->SetPhotoFiles(QString::number(photo), QStringLiteral("/cam"), QStringLiteral("own.jpg"), name,
                                            QStringLiteral("own.jpg"), 100),
              0);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(ProviderAlbum& album, int photo, int n, const QByteArray& bytes)
{
    const QString name = QStringLiteral("P%1_%2.RTF").arg(photo).arg(n);
    QFile f(album.folder + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(album.provider->WritePhotoMngText(photo, n, name), 1);
}

int rowCount(ProviderAlbum& album, const QString& table, int photo)
{
    return album.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PhotoID = ?").arg(table), {photo}).toInt();
}

}  // namespace

// The photo of a frame is deleted with its pictures; an empty photo with one empty figure per
// further place stands in the frame. A deletion that fails takes everything back.
TEST(ProviderFiles, ReplaceWithEmptyPhoto)
{
    struct Case {
        const char* name;
        const QString& year;
        int places;
        bool blocked;  // a folder stands at the figure's small image name
    };
    const QList<Case> cases = {
        {"frame of three places", kIssueYears.first(), 3, false},
        {"frame of one place", kIssueYears.last(), 1, false},
        {"a deletion fails", kIssueYears.last(), 3, true},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderAlbum album(c.year, QStringLiteral("replace%1").arg(serial++));
        CItemDefinitionTable& p = *album.provider;
        const int a = p.AddNewPhoto(QStringLiteral("a.jpg")), other = p.AddNewPhoto(QStringLiteral("o.jpg"));
        const QString ta = QString::number(a);
        setOwnPicture(album, a, QStringLiteral("P%1_1.jpg").arg(a), Qt::red);
        addFigure(album, a, QStringLiteral("P%1_2.png").arg(a), Qt::green);
        addFigure(album, a, QString(), Qt::black);
        addFigure(album, a, QStringLiteral("P%1_4.jpg").arg(a), Qt::blue);
        album.writePicture(QStringLiteral("P%1_1.jpg").arg(other), Qt::yellow);
        ASSERT_EQ(album.pool->CommitAll(), 0);
        album.startFileStore();
        album.side.frames[1] = {a, c.places, {{1, QStringLiteral("P%1_1.jpg").arg(a)}}, {}, false};
        const QStringList before = album.files(), smallBefore = album.files(QStringLiteral("small"));
        const int photosBefore = album.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt();
        if (c.blocked) {
            QFile::remove(album.folder + QStringLiteral("small/S_P%1_4.jpg").arg(a));
            QDir().mkpath(album.folder + QStringLiteral("small/S_P%1_4.jpg").arg(a));
        }

        const int rc = p.ReplaceWithEmptyPhoto(ta);
        if (c.blocked) {
            EXPECT_EQ(rc, CItemDefinitionTable::kFilesFailed);
            EXPECT_EQ(album.files(), before);
            EXPECT_EQ(album.colourOf(QStringLiteral("P%1_1.jpg").arg(a)), rgb(Qt::red));
            EXPECT_EQ(album.colourOf(QStringLiteral("small/S_P%1_2.jpg").arg(a)), rgb(Qt::green));
            EXPECT_EQ(album.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), photosBefore);
            EXPECT_EQ(providerFigures(album, a), (QStringList{QStringLiteral("P%1_2.png").arg(a), QString(), QStringLiteral("P%1_4.jpg").arg(a)}));
            EXPECT_EQ(album.side.frames[1].photoId, a);
            expectNoLeftovers(album);
            continue;
        }
        EXPECT_EQ(rc, 1);
        const int q = album.side.frames[1].photoId;
        ASSERT_NE(q, a);
        EXPECT_EQ(rowCount(album, QStringLiteral("TBL_PHOTO_MAIN"), a), 0);
        EXPECT_TRUE(providerFigures(album, a).isEmpty());
        EXPECT_EQ(providerFigures(album, q), QStringList(QList<QString>(c.places - 1, QString())));
        EXPECT_EQ(p.GetPhotoFileName(QString::number(q)), QString());
        // The new photo waits hidden until the album operation shows it.
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {q}).toInt(),
                  CPhotoDataBase::HiddenFolderValue(-1));
        // Only the other photo's picture is left.
        EXPECT_EQ(album.files(), QStringList{QStringLiteral("P%1_1.jpg").arg(other)});
        EXPECT_EQ(album.files(QStringLiteral("small")), QStringList{QStringLiteral("S_P%1_1.jpg").arg(other)});
        expectNoLeftovers(album);

        // Discarding the work brings the photo and its pictures back.
        ASSERT_EQ(album.store.RestoreBackup(), 1);
        ASSERT_EQ(album.pool->RollbackAll(), 0);
        EXPECT_EQ(album.files(), before);
        EXPECT_EQ(album.files(QStringLiteral("small")), smallBefore);
        EXPECT_EQ(album.colourOf(QStringLiteral("P%1_4.jpg").arg(a)), rgb(Qt::blue));
        EXPECT_EQ(providerFigures(album, a).size(), 3);
        EXPECT_EQ(rowCount(album, QStringLiteral("TBL_PHOTO_MAIN"), q), 0);
    }
}

namespace {
// Photo A (own red, figure 1 green) in frame 1 with two places; photo B (own blue, figures
// yellow, cyan, magenta) in frame 2 with four; a text file and diagram rows each.
struct TwoFrames {
    ProviderAlbum album;
    int a = 0, b = 0;
    explicit TwoFrames(const QString& year, const QString& name) : album(year, name)
    {
        CItemDefinitionTable& p = *album.provider;
        a = p.AddNewPhoto(QStringLiteral("a.jpg"));
        b = p.AddNewPhoto(QStringLiteral("b.jpg"));
        setOwnPicture(album, a, own(a), Qt::red);
        setOwnPicture(album, b, own(b), Qt::blue);
        addFigure(album, a, QStringLiteral("P%1_2.png").arg(a), Qt::green);
        addFigure(album, b, QStringLiteral("P%1_2.jpg").arg(b), Qt::yellow);
        addFigure(album, b, QStringLiteral("P%1_3.bmp").arg(b), Qt::cyan);
        addFigure(album, b, QStringLiteral("P%1_4.jpg").arg(b), Qt::magenta);
        writeText(album, a, 1, "text of A");
        writeText(album, b, 2, "text of B");
        for (int id : {a, a, b}) album.database()->execute(QStringLiteral("INSERT INTO TBL_PHOTO_DIAGRAM (PhotoID) VALUES (?)"), {id});
        album.side.frames[1] = {a, 2, {{1, own(a)}, {2, QStringLiteral("P%1_2.png").arg(a)}}, {{1, QStringLiteral("a.jpg")}}, false};
        album.side.frames[2] = {b, 4, {{1, own(b)}}, {{1, QStringLiteral("b.jpg")}}, false};
    }
    static QString own(int id) { return QStringLiteral("P%1_1.jpg").arg(id); }
};
}  // namespace

// Photo A with one figure and photo B with three change frames: each frame keeps its figures,
// text file and diagram rows; files and rows follow; a discard brings all back.
TEST(ProviderFiles, ExchangeAlbumPhotosFramesKeepTheirFigures)
{
    for (const QString& year : kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        TwoFrames t(year, QStringLiteral("frames%1").arg(kIssueYears.indexOf(year)));
        ProviderAlbum& album = t.album;
        CItemDefinitionTable& p = *album.provider;
        const int a = t.a, b = t.b;
        ASSERT_EQ(album.pool->CommitAll(), 0);
        album.startFileStore();
        const QStringList before = album.files(), smallBefore = album.files(QStringLiteral("small"));

        EXPECT_EQ(p.ExchangeAlbumPhotos(a, b), 1);
        EXPECT_EQ(album.side.frames[1].photoId, b);
        EXPECT_EQ(album.side.frames[2].photoId, a);
        EXPECT_EQ(album.side.frames[1].pictures[1], TwoFrames::own(b));
        EXPECT_EQ(album.side.frames[2].pictures[1], TwoFrames::own(a));
        EXPECT_EQ(album.side.frames[1].extras[1], QStringLiteral("b.jpg"));

        // Frame 1 (now B) keeps the green figure; frame 2 (now A) the three of B.
        EXPECT_EQ(providerFigures(album, b), QStringList{QStringLiteral("P%1_2.png").arg(b)});
        EXPECT_EQ(providerFigures(album, a), (QStringList{QStringLiteral("P%1_2.jpg").arg(a), QStringLiteral("P%1_3.bmp").arg(a),
                                                  QStringLiteral("P%1_4.jpg").arg(a)}));
        EXPECT_EQ(album.colourOf(QStringLiteral("P%1_2.png").arg(b)), rgb(Qt::green));
        EXPECT_EQ(album.colourOf(QStringLiteral("P%1_2.jpg").arg(a)), rgb(Qt::yellow));
        EXPECT_EQ(album.colourOf(QStringLiteral("P%1_3.bmp").arg(a)), rgb(Qt::cyan));
        EXPECT_EQ(album.colourOf(QStringLiteral("P%1_4.jpg").arg(a)), rgb(Qt::magenta));
        EXPECT_EQ(album.colourOf(QStringLiteral("small/S_P%1_2.jpg").arg(b)), rgb(Qt::green));
        EXPECT_EQ(album.colourOf(QStringLiteral("small/S_P%1_4.jpg").arg(a)), rgb(Qt::magenta));
        EXPECT_EQ(album.side.frames[1].pictures[2], QStringLiteral("P%1_2.png").arg(b));
        EXPECT_EQ(album.side.frames[2].pictures[4], QStringLiteral("P%1_4.jpg").arg(a));
        EXPECT_EQ(album.colourOf(TwoFrames::own(a)), rgb(Qt::red));
        EXPECT_EQ(album.colourOf(TwoFrames::own(b)), rgb(Qt::blue));
        EXPECT_EQ(sorted(album.files()),
                  sorted({TwoFrames::own(a), TwoFrames::own(b), QStringLiteral("P%1_2.png").arg(b), QStringLiteral("P%1_2.jpg").arg(a),
                          QStringLiteral("P%1_3.bmp").arg(a), QStringLiteral("P%1_4.jpg").arg(a), QStringLiteral("P%1_1.RTF").arg(b),
                          QStringLiteral("P%1_2.RTF").arg(a)}));
        EXPECT_EQ(readAll(album.folder + QStringLiteral("P%1_1.RTF").arg(b)), "text of A");
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT SubIndex FROM TBL_PHOTO_MNG_TEXT WHERE PhotoID = ?"), {b}).toInt(), 1);
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT SubIndex FROM TBL_PHOTO_MNG_TEXT WHERE PhotoID = ?"), {a}).toInt(), 2);
        EXPECT_EQ(rowCount(album, QStringLiteral("TBL_PHOTO_DIAGRAM"), b), 2);
        EXPECT_EQ(rowCount(album, QStringLiteral("TBL_PHOTO_DIAGRAM"), a), 1);
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT ExistReferencePic FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {b}).toInt(), 1);
        EXPECT_EQ(p.GetPendingChanges(), (QList<CPendingEntry>{{1, QString::number(a)}, {1, QString::number(b)}}));
        expectNoLeftovers(album);

        ASSERT_EQ(album.store.RestoreBackup(), 1);
        ASSERT_EQ(album.pool->RollbackAll(), 0);
        EXPECT_EQ(album.files(), before);
        EXPECT_EQ(album.files(QStringLiteral("small")), smallBefore);
        EXPECT_EQ(album.colourOf(QStringLiteral("P%1_3.bmp").arg(b)), rgb(Qt::cyan));
        EXPECT_EQ(providerFigures(album, a), QStringList{QStringLiteral("P%1_2.png").arg(a)});
    }
}

// The slot exchanges stop at the first that fails: slot 2 stays exchanged, slot 3 and the rest
// are as they were, files and rows agreeing, and no picture is lost.
TEST(ProviderFiles, ExchangeAlbumPhotosStopsAtTheFirstFailedSlot)
{
    TwoFrames t(kIssueYears.last(), QStringLiteral("frames"));
    ProviderAlbum& album = t.album;
    CItemDefinitionTable& p = *album.provider;
    const int a = t.a, b = t.b;
    // Slot 3 of B (cyan) would go to A's name with its own extension.
    QDir().mkpath(album.folder + QStringLiteral("P%1_3.bmp").arg(a));

    EXPECT_EQ(p.ExchangeAlbumPhotos(a, b), CItemDefinitionTable::kFilesFailed);
    EXPECT_EQ(providerFigures(album, a), (QStringList{QStringLiteral("P%1_2.jpg").arg(a), QString(), QString()}));
    EXPECT_EQ(providerFigures(album, b), (QStringList{QStringLiteral("P%1_2.png").arg(b), QStringLiteral("P%1_3.bmp").arg(b),
                                              QStringLiteral("P%1_4.jpg").arg(b)}));
    EXPECT_EQ(album.colourOf(QStringLiteral("P%1_2.jpg").arg(a)), rgb(Qt::yellow));
    EXPECT_EQ(album.colourOf(QStringLiteral("P%1_2.png").arg(b)), rgb(Qt::green));
    EXPECT_EQ(album.colourOf(QStringLiteral("P%1_3.bmp").arg(b)), rgb(Qt::cyan));
    EXPECT_EQ(album.colourOf(QStringLiteral("P%1_4.jpg").arg(b)), rgb(Qt::magenta));
    EXPECT_EQ(album.colourOf(QStringLiteral("small/S_P%1_3.jpg").arg(b)), rgb(Qt::cyan));
    // The text files did not change owners.
    EXPECT_EQ(readAll(album.folder + QStringLiteral("P%1_1.RTF").arg(a)), "text of A");
    EXPECT_EQ(readAll(album.folder + QStringLiteral("P%1_2.RTF").arg(b)), "text of B");
    expectNoLeftovers(album);
}

// A figure without a picture (only its master names) keeps to its frame like the others.
TEST(ProviderFiles, ExchangeAlbumPhotosMovesFiguresWithoutAFile)
{
    ProviderAlbum album(kIssueYears.first());
    CItemDefinitionTable& p = *album.provider;
    const int a = p.AddNewPhoto(QStringLiteral("a.jpg")), b = p.AddNewPhoto(QStringLiteral("b.jpg"));
    const QString ta = QString::number(a), tb = QString::number(b);
    addFigure(album, a, QStringLiteral("P%1_2.png").arg(a), Qt::green);
    addFigure(album, a, QString(), Qt::black);
    PictureInfo titled{ta, 3};
    titled.MasterPath = QStringLiteral("/drawings");
    titled.MasterName = QStringLiteral("section.dwg");
    ASSERT_EQ(p.WritePictureInfo(titled), 0);
    album.side.frames[1] = {a, 3, {}, {}, false};
    album.side.frames[2] = {b, 1, {}, {}, false};

    EXPECT_EQ(p.ExchangeAlbumPhotos(a, b), 1);
    EXPECT_EQ(p.CountReferenceFigures(ta), 0);
    EXPECT_EQ(providerFigures(album, b), (QStringList{QStringLiteral("P%1_2.png").arg(b), QString()}));
    PictureInfo moved{tb, 3};
    EXPECT_EQ(p.ReadPictureInfo(&moved), 0);
    EXPECT_EQ(moved.MasterPath, QStringLiteral("/drawings"));
    EXPECT_EQ(moved.MasterName, QStringLiteral("section.dwg"));
    EXPECT_EQ(album.colourOf(QStringLiteral("P%1_2.png").arg(b)), rgb(Qt::green));
}

TEST(ProviderFiles, ExchangeAlbumPhotosNeedsBothInFrames)
{
    TwoFrames t(kIssueYears.first(), QStringLiteral("frames"));
    ProviderAlbum& album = t.album;
    album.side.frames.remove(2);
    const QStringList before = album.files();
    EXPECT_EQ(album.provider->ExchangeAlbumPhotos(t.a, t.b), 0);
    EXPECT_EQ(album.files(), before);
    EXPECT_EQ(providerFigures(album, t.a).size(), 1);
    EXPECT_EQ(album.side.frames[1].photoId, t.a);
}

// The search for a photo's files: prefix, PhotoID and "_" exactly, any extension, files only.
TEST(ProviderFiles, UnusedPhotoSearchesItsOwnFileNames)
{
    struct Case {
        const char* name;
        QString prefix;
        QString entry;  // "#" is the PhotoID; a trailing "/" makes a folder
        int unused;
    };
    const QList<Case> cases = {
        {"nothing", "P", "", 1},
        {"own picture", "P", "P#_1.jpg", 0},
        {"a figure, upper-case extension", "P", "P#_3.PNG", 0},
        {"a text file", "P", "P#_2.RTF", 0},
        {"a photo whose id begins alike", "P", "P#0_1.jpg", 1},
        {"another prefix", "P", "Q#_1.jpg", 1},
        {"a small image only", "P", "small/S_P#_1.jpg", 1},
        {"a folder with the name", "P", "P#_1.jpg/", 1},
        {"prefix holding \"_\"", "A_B", "A_B#_1.jpg", 0},
        {"another prefix sharing the head before \"_\"", "A_B", "A_C#_1.jpg", 1},
        {"prefix holding brackets", "[1]", "[1]#_1.jpg", 0},
        {"brackets are no pattern", "[1]", "1#_1.jpg", 1},
    };
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& p = *album.provider;
    const int id = p.AddNewPhoto(QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        album.side.prefix = c.prefix;
        const QString name = QString(c.entry).replace(QLatin1Char('#'), QString::number(id));
        const QString entry = album.folder + name;
        if (c.entry.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(entry);
        } else if (!c.entry.isEmpty()) {
            QFile f(entry);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(p.IsPhotoUnused(id), c.unused);
        if (c.entry.endsWith(QLatin1Char('/')))
            QDir(entry).removeRecursively();
        else if (!c.entry.isEmpty())
            QFile::remove(entry);
    }
}

// An album prefix that looks like a placeholder is part of the file names as written: a copied
// figure lands on "<prefix><id>_<slot>" and the photo's own files are found by that name.
TEST(ProviderFiles, PlaceholderLikePrefixIsPartOfTheFileNames)
{
    int serial = 0;
    for (const char* text : {"%1", "%2", "%3", "%%", "100%3", "A%3B"}) {
        SCOPED_TRACE(text);
        const QString prefix = QString::fromUtf8(text);
        ProviderAlbum album(kIssueYears.last(), QStringLiteral("prefix%1").arg(serial++));
        album.side.prefix = prefix;
        CItemDefinitionTable& p = *album.provider;
        const int a = p.AddNewPhoto(QStringLiteral("a.jpg")), b = p.AddNewPhoto(QStringLiteral("b.jpg"));
        const QString figure = prefix + QString::number(a) + QStringLiteral("_2.png");
        album.writePicture(figure, Qt::green);
        ASSERT_EQ(p.WritePictureInfo({QString::number(a), 2, "/fig", "fig.dwg", figure, "", "", 40}), 0);
        EXPECT_EQ(p.IsPhotoUnused(a), 0);

        ASSERT_EQ(p.CopyPictureToSlot(QString::number(a), 2, QString::number(b), 3), 0);
        PictureInfo copied{QString::number(b), 3};
        ASSERT_EQ(p.ReadPictureInfo(&copied), 0);
        const QString expected = prefix + QString::number(b) + QStringLiteral("_3.png");
        EXPECT_EQ(copied.File, expected);
        EXPECT_EQ(album.colourOf(expected), rgb(Qt::green));
    }
}

// Two slots of one photo exchanged with relocation: the slot left empty is removed when it is a
// figure and kept when it is the photo itself; photos shown with both slots are not relocated.
TEST(ProviderFiles, RenameWithRelocationRemovesOnlyAnEmptiedFigure)
{
    struct Case {
        const char* name;
        QString own;            // the photo's own picture (red), %1 the PhotoID
        QStringList figures;    // green, blue; empty: a figure without a file
        int slotA, slotB;
        int places;             // of the photo's frame; 0: not in a frame
        QString ownAfter;
        QStringList figuresAfter;
        QList<Qt::GlobalColor> coloursAfter;  // of ownAfter (when set) and figuresAfter
    };
    const QList<Case> cases = {
        {"figure 1 to the empty figure 2", "", {"P%1_2.jpg", ""}, 2, 3, 0, "", {"P%1_2.jpg"}, {Qt::green}},
        {"the empty figure 1 takes figure 2", "", {"", "P%1_3.png"}, 2, 3, 0, "", {"P%1_2.png"}, {Qt::blue}},
        {"both figures with files", "", {"P%1_2.jpg", "P%1_3.png"}, 2, 3, 0, "", {"P%1_2.png", "P%1_3.jpg"}, {Qt::blue, Qt::green}},
        {"shown in a frame: no relocation", "", {"P%1_2.jpg", ""}, 2, 3, 3, "", {"", "P%1_3.jpg"}, {Qt::green}},
        {"own picture to the empty figure 1", "P%1_1.jpg", {""}, 1, 2, 0, "", {"P%1_2.jpg"}, {Qt::red}},
        {"the empty figure 1 takes the own picture", "P%1_1.jpg", {""}, 2, 1, 0, "", {"P%1_2.jpg"}, {Qt::red}},
        {"figure 1 to the empty own picture", "", {"P%1_2.jpg"}, 2, 1, 0, "P%1_1.jpg", {}, {Qt::green}},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderAlbum album(kIssueYears.at(serial % 2), QStringLiteral("relocate%1").arg(serial));
        ++serial;
        CItemDefinitionTable& p = *album.provider;
        const int a = p.AddNewPhoto(QStringLiteral("a.jpg"));
        if (!c.own.isEmpty()) setOwnPicture(album, a, c.own.arg(a), Qt::red);
        const QList<Qt::GlobalColor> colours = {Qt::green, Qt::blue};
        for (int i = 0; i < c.figures.size(); ++i) addFigure(album, a, c.figures[i].arg(a), colours[i]);
        if (c.places) album.side.frames[1] = {a, c.places, {}, {}, false};

        EXPECT_EQ(p.RenamePhotoFiles(CFilePath(), CFilePath(), a, a, c.slotA, c.slotB, 1, 1), 1);
        QStringList expected;
        for (const QString& f : c.figuresAfter) expected << f.arg(a);
        EXPECT_EQ(providerFigures(album, a), expected);
        EXPECT_EQ(p.GetPhotoFileName(QString::number(a)), c.ownAfter.arg(a));
        QStringList named = expected;
        if (!c.ownAfter.isEmpty()) named.prepend(c.ownAfter.arg(a));
        named.removeAll(QString());
        EXPECT_EQ(sorted(album.files()), sorted(named));
        for (int i = 0; i < named.size(); ++i) EXPECT_EQ(album.colourOf(named[i]), rgb(c.coloursAfter[i])) << named[i].toStdString();
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT ExistReferencePic FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {a}).toInt(),
                  expected.isEmpty() ? 0 : 1);
        expectNoLeftovers(album);
    }
}

// A picture copied into a slot: the file (and small image) goes under the target's name with the
// source's extension, the row names it; copying a file onto itself leaves it alone.
TEST(ProviderFiles, CopyPictureToSlot)
{
    struct Case {
        const char* name;
        bool toA;  // target photo A, else B
        int sourceSlot, targetSlot;
        bool blocked;  // a folder at the target name
        int rc;
        // The target slot afterwards (PhotoID and slot filled in below; File with %1). The title
        // travels with the picture (the shipped editions keep a figure's in item 9).
        PictureInfo expected;
        Qt::GlobalColor colour;
    };
    const QString kA = QStringLiteral("a");
    const QList<Case> cases = {
        {"a figure onto itself", true, 2, 2, false, 0, {{}, 0, "/fig", "fig.dwg", "P%1_2.png", "", "", 40}, Qt::green},
        {"own picture onto another photo's figure", false, 1, 2, false, 0, {{}, 0, "/cam", "own.jpg", "P%1_2.jpg", "", "own", 100}, Qt::red},
        {"a figure onto a new slot", false, 2, 3, false, 0, {{}, 0, "/fig", "fig.dwg", "P%1_3.png", "", "", 40}, Qt::green},
        {"a slot whose file is missing", false, 3, 2, false, 0, {{}, 0, "", "", "", "", "", 50}, Qt::black},
        {"a folder at the target name", false, 2, 3, true, CItemDefinitionTable::kFilesFailed, {}, Qt::black},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderAlbum album(kIssueYears.at(serial % 2), QStringLiteral("copy%1").arg(serial));
        ++serial;
        CItemDefinitionTable& p = *album.provider;
        const int a = p.AddNewPhoto(QStringLiteral("a.jpg")), b = p.AddNewPhoto(QStringLiteral("b.jpg"));
        const QString ta = QString::number(a), tb = QString::number(b);
        setOwnPicture(album, a, QStringLiteral("P%1_1.jpg").arg(a), Qt::red);
        album.writePicture(QStringLiteral("P%1_2.png").arg(a), Qt::green);
        ASSERT_EQ(p.WritePictureInfo({ta, 2, "/fig", "fig.dwg", QStringLiteral("P%1_2.png").arg(a), "", "", 40}), 0);
        ASSERT_EQ(p.WritePictureInfo({ta, 3, "/gone", "gone.dwg", QStringLiteral("P%1_3.jpg").arg(a), "", "", 50}), 0);
        album.writePicture(QStringLiteral("P%1_2.jpg").arg(b), Qt::blue);
        ASSERT_EQ(p.WritePictureInfo({tb, 2, "/old", "old.dwg", QStringLiteral("P%1_2.jpg").arg(b), "x", "old", 7}), 0);
        const int target = c.toA ? a : b;
        const QString tt = QString::number(target);
        if (c.blocked) QDir().mkpath(album.folder + QStringLiteral("P%1_3.png").arg(target));
        const QStringList before = album.files();
        PictureInfo targetBefore{tt, c.targetSlot};
        p.ReadPictureInfo(&targetBefore);

        EXPECT_EQ(p.CopyPictureToSlot(ta, c.sourceSlot, tt, c.targetSlot), c.rc);
        PictureInfo now{tt, c.targetSlot};
        p.ReadPictureInfo(&now);
        // The source is never touched.
        EXPECT_EQ(album.colourOf(QStringLiteral("P%1_2.png").arg(a)), rgb(Qt::green));
        EXPECT_EQ(album.colourOf(QStringLiteral("small/S_P%1_2.jpg").arg(a)), rgb(Qt::green));
        if (c.rc != 0) {
            EXPECT_EQ(now, targetBefore);
            EXPECT_EQ(album.files(), before);
            expectNoLeftovers(album);
            continue;
        }
        PictureInfo expected = c.expected;
        expected.PhotoID = tt;
        expected.Slot = c.targetSlot;
        expected.File = expected.File.isEmpty() ? QString() : expected.File.arg(target);
        EXPECT_EQ(now, expected);
        if (!expected.File.isEmpty()) {
            EXPECT_EQ(album.colourOf(expected.File), rgb(c.colour));
            EXPECT_EQ(album.colourOf(QStringLiteral("small/S_") + QFileInfo(expected.File).completeBaseName() + QStringLiteral(".jpg")),
                      rgb(c.colour));
        }
        expectNoLeftovers(album);
    }
    // An unknown source slot: the read's code, nothing written.
    ProviderAlbum album(kIssueYears.last(), QStringLiteral("copyunknown"));
    const int b = album.provider->AddNewPhoto(QStringLiteral("b.jpg"));
    EXPECT_NE(album.provider->CopyPictureToSlot(QStringLiteral("999"), 1, QString::number(b), 2), 0);
    EXPECT_EQ(album.provider->CountReferenceFigures(QString::number(b)), 0);
}
