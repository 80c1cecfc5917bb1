// The photo rows a placing run reads and writes, against the single forms of the work photo
// store over the same rows: each case is done once by the single forms and once by the run on a
// twin photo, and both must leave what the case expects.
#include "photoitemrowstore.h"
#include "photoplacingrun.h"
#include "providerfixture.h"

#include <gtest/gtest.h>

using namespace provider_test;

namespace {

// The defaulted comparison covers both members, so one EXPECT_EQ checks the pair. Braced values
// such as {1, 0} are in the order figure, attached.
struct Flags {
    int figure = -1, attached = -1;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// Reads the columns straight from the table, so the result depends on neither the store's nor the
// run's own reading. A NULL column comes back as 0.
Flags flagsOf(ProviderAlbum& album, qint32 id)
{
    const QVariantList p{id};
    return {album.scalar(QStringLiteral("SELECT ExistReferencePic FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), p).toInt(),
            album.scalar(QStringLiteral("SELECT AlubmAttached FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), p).toInt()};
}

}  // namespace

TEST(PlacingRun, ASlotsFlagsAreThoseOfTheSingleForms)
{
    struct Case {
        const char* name;
        // An empty string differs from null: the photo gets a figure row whose file name is empty,
        // and that must still count as having no figure.
        const char* figureFile;  // null: the photo has no figure row
        bool attach;
        Flags before, expected;
    };
    // Second case traced: the photo starts at {1, 0} with a nameless figure row. The figure check
    // takes the first flag from 1 to 0 and attaching takes the second from 0 to 1, which gives {0,
    // 1}. The last two cases leave attach off, so the second flag must keep its starting value, 0
    // or 1.
    const Case cases[] = {
        {"a figure with a file sets the flag", "F1_2.JPG", true, {0, 0}, {1, 1}},
        {"an empty figure clears a stale flag", "", true, {1, 0}, {0, 1}},
        {"no figure clears a stale flag", nullptr, true, {1, 0}, {0, 1}},
        {"without attach the album flag stays", "F1_2.JPG", false, {0, 0}, {1, 0}},
        {"an attached photo stays attached", nullptr, false, {0, 1}, {0, 1}},
    };
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& store = *album.provider;
    // One run serves all cases and is opened before any of the photos exist, so it has to see rows
    // the store adds afterwards.
    CPhotoPlacingRun run(&store);
    ASSERT_TRUE(run.IsOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint32 twins[2];
        // The loop variable is a reference, so each new id lands in the array. The first twin goes
        // through the single forms, the second through the run.
        for (qint32& id : twins) {
            id = store.AddNewPhoto(QString());
            ASSERT_GT(id, 0);
            if (c.figureFile) ASSERT_GT(store.AddReferenceFigure(QString::number(id), QString::fromLatin1(c.figureFile)), 0);
            // Written directly and after the figure is added, so the starting flags hold whatever
            // adding a figure did to them. This is how a stale flag can be set up at all.
            album.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ExistReferencePic = ?, AlubmAttached = ? WHERE PhotoID = ?"),
                                      {c.before.figure, c.before.attached, id});
        }
        // Emptied after the setup, so that only notices from the calls below are counted.
        album.side.sentToLists.clear();
        store.RefreshReferencePicFlag(twins[0]);
        if (c.attach) EXPECT_EQ(store.SetAlbumAttached(QString::number(twins[0]), 1), 1);
        EXPECT_EQ(run.UpdatePictureFlags(twins[1], c.attach), 0);
        EXPECT_EQ(flagsOf(album, twins[0]), c.expected) << "single forms";
        EXPECT_EQ(flagsOf(album, twins[1]), c.expected) << "run";
        // One entry for each twin in call order, with or without attaching: refreshing and
        // attaching the first twin together give a single notice.
        EXPECT_EQ(album.side.sentToLists, QList<qint32>({twins[0], twins[1]})) << "the photo lists hear of both";
    }
}

TEST(PlacingRun, APhotosFilesReadAsTheSingleFormReadsThem)
{
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& store = *album.provider;
    const qint32 id = store.AddNewPhoto(QString());
    const QString text = QString::number(id);
    // Success is 0 here, while AddNewPhoto above answers with a positive id.
    ASSERT_EQ(store.SetPhotoFiles(text, QStringLiteral("/camera/day 1"), QStringLiteral("DSC%1.JPG"), QStringLiteral("P%1_1.JPG"),
                                  QStringLiteral("t"), 12),
              0);
    // A photo that never had its files set: both reads must still succeed and agree on what they
    // return.
    const qint32 bare = store.AddNewPhoto(QString());

    CPhotoPlacingRun run(&store);
    for (qint32 photo : {id, bare}) {
        QString path[2], name[2], file[2];
        // Index 0 takes the single form's answer, index 1 the run's.
        ASSERT_EQ(store.GetPhotoFiles(QString::number(photo), &path[0], &name[0], &file[0], nullptr, nullptr), 0);
        ASSERT_EQ(run.GetPhotoFiles(photo, &path[1], &name[1], &file[1]), 0);
        EXPECT_EQ(path[1], path[0]);
        EXPECT_EQ(name[1], name[0]);
        EXPECT_EQ(file[1], file[0]);
    }
    QString untouched = QStringLiteral("kept");
    // A failed read returns non-zero and leaves the caller's string as it was. Null may be passed
    // for values that are not wanted.
    EXPECT_NE(run.GetPhotoFiles(id + 100, &untouched, nullptr, nullptr), 0) << "no such photo";
    EXPECT_EQ(untouched, QStringLiteral("kept"));

    // A store without its photo database: the run is closed and answers as the single form.
    CItemDefinitionTable elsewhere;
    elsewhere.SetDataFolder(album.folder + QStringLiteral("missing"));
    CPhotoPlacingRun closed(&elsewhere);
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_NE(closed.GetPhotoFiles(id, &untouched, nullptr, nullptr), 0);
    EXPECT_EQ(untouched, QStringLiteral("kept"));
    EXPECT_NE(closed.UpdatePictureFlags(id, true), 0);
}

// The information copy reads an item for all its photos at once: each request gets what the
// single read gives it, also where the item's table lacks the item's column.
TEST(PlacingRun, AnItemReadForManyPhotosAsForEachAlone)
{
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& store = *album.provider;
    const ItemDefinition* title = store.FindItem(4, CItemDefinitionTable::kPhotoInformation);
    const ItemDefinition* second = store.FindItem(7, CItemDefinitionTable::kPhotoInformation);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(second, nullptr);
    // The UPDATE below fills both columns through the title's table name, and the cases with two
    // items rely on both being in that one table.
    ASSERT_EQ(second->DBTableName, title->DBTableName);
    ASSERT_EQ(second->Level, title->Level);
    const qint32 filled = store.AddNewPhoto(QString()), empty = store.AddNewPhoto(QString());
    // Consecutive ids make {empty, filled, empty + 1} a gapless range, which the dense cases need.
    ASSERT_EQ(empty, filled + 1);
    // arg() fills in the table name only. The title is bound as a parameter, so its own %1 reaches
    // the row as plain text.
    album.database()->execute(QStringLiteral("UPDATE %1 SET ID_4 = ?, ID_7 = ? WHERE PhotoID = ?").arg(title->DBTableName),
                              {QStringLiteral("基礎 %1"), QStringLiteral("第二"), filled});
    // A request of item 99999 asks for a column the table lacks.
    auto definitionOf = [&](qint32 item) {
        ItemDefinition d = item == 7 ? *second : *title;
        d.ItemID = item;
        return d;
    };

    struct Case {
        const char* name;
        QList<qint32> photos;  // empty + 1 and empty + 50 have no row
        QList<qint32> items;
    };
    // Photos come out of order, and one case names the same photo twice, so results must follow
    // the order of the requests and not that of the rows.
    const Case cases[] = {
        {"sparse ids", {filled, empty, empty + 50}, {4}},
        {"sparse ids, no column", {filled, empty, empty + 50}, {99999}},
        {"dense ids", {empty, filled, empty + 1}, {4}},
        {"two items of one table, dense", {filled, empty, empty + 1, filled}, {4, 7}},
        {"two items of one table, sparse", {empty + 50, filled, empty}, {7, 4}},
        {"an item and a missing column", {filled, empty + 1}, {4, 99999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint32> owners;
        QList<QString> batchValues, singleValues;
        // Filled to the final size first, because the requests keep pointers into batchValues and
        // growing the list later could move its strings. Four photos with two items need 8
        // entries.
        for (qsizetype p = 0; p < c.photos.size() * c.items.size(); ++p) batchValues << QString(), singleValues << QString();
        QList<ItemValueRecord> requests;
        for (qint32 photo : c.photos) {
            for (qint32 item : c.items) {
                ItemValueRecord r;
                r.ItemID = item;
                r.Definition = definitionOf(item);
                // The request is not yet appended, so the current size is its own index: with two
                // items, the second item of the second photo gets buffer 3.
                r.ValueBuffer = &batchValues[requests.size()];
                requests << r;
                owners << photo;
            }
        }
        CPhotoItemRowStore rows;
        QList<int> codes;
        rows.ReadPhotoItems(owners, &requests, album.database(), &codes);
        ASSERT_EQ(codes.size(), owners.size());
        for (int i = 0; i < owners.size(); ++i) {
            // The copy gets its own buffer; otherwise the single read would write over the batch
            // result it is compared with.
            ItemValueRecord single = requests[i];
            single.ValueBuffer = &singleValues[i];
            EXPECT_EQ(codes[i], rows.ReadPhotoItem(owners[i], &single, album.database())) << "request " << i;
            EXPECT_EQ(batchValues[i], singleValues[i]) << "request " << i;
            // Agreement alone would also hold if both reads returned nothing, so the filled photo
            // is checked against the text stored above.
            if (owners[i] == filled && requests[i].ItemID == 4) EXPECT_EQ(batchValues[i], QStringLiteral("基礎 %1"));
            if (owners[i] == filled && requests[i].ItemID == 7) EXPECT_EQ(batchValues[i], QStringLiteral("第二"));
        }
    }
}
