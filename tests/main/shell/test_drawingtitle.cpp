// The main frame's work photo store follows the open document, and the drawing-title hand-over
// runs through it on the album's real "Photo.mdb" of a shipped standard edition.
#include "openworkfixture.h"
#include "daodatabasepool.h"
#include "phototable.h"
#include "workphotostore.h"


namespace {

class DrawingTitle : public StartedAppWithWork {
protected:
    DrawingTitle() : StartedAppWithWork(WorkDatabases::PhotoOnly) {}
    void SetUp() override
    {
        StartedAppWithWork::SetUp();
        if (HasFatalFailure()) return;
        CPhotoTable t;
        ASSERT_EQ(t.AttachDatabase(GetApplicationDatabasePool()->GetDatabase(album + CPhotoTable::kFileName)), 0);
        for (int id : {7, 8})
            ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID) VALUES (?)"), dbConsistent, {id}), 0);
        CItemValueText* v = frame()->GetWorkPhotoStore()->ItemValues();
        ASSERT_EQ(v->SetPhotoItemValue(QStringLiteral("7"), QStringLiteral("4"), title, 0, 0), 0);
        ASSERT_EQ(v->SetPhotoItemValue(QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("eight"), 0, 0), 0);
        // Photo 7: drawings 0 and 1 from a source file, drawing 2 without; photo 8: drawing 0.
        for (auto [photo, key, source] : {std::tuple{7, 0, "a.jpg"}, {7, 1, "b.jpg"}, {7, 2, ""}, {8, 0, "c.jpg"}}) {
            const QString id = QString::number(photo);
            ASSERT_EQ(v->SetPhotoItemValue(id, QStringLiteral("9"), QStringLiteral("old"), 0, key), 0);
            ASSERT_EQ(v->SetPhotoItemValue(id, QStringLiteral("1137"), QLatin1String(source), 0, key), 0);
        }
    }
    QStringList drawingTitles(int photo)
    {
        QStringList out;
        CItemValueText* v = frame()->GetWorkPhotoStore()->ItemValues();
        for (int key = 0; key < 3; ++key) {
            QString t;
            if (v->GetPhotoItemValue(QString::number(photo), QStringLiteral("9"), &t, 0, key) == 0) out << t;
        }
        return out;
    }

    const QString title = QStringLiteral("橋台 \"A1\" | 配筋 '完了'");
};

}  // namespace

TEST_F(DrawingTitle, StoreFollowsTheOpenDocument)
{
    CWorkPhotoStore* store = frame()->GetWorkPhotoStore();
    EXPECT_EQ(store->GetStandardKey(), standard);
    EXPECT_EQ(store->GetDataFolder(), album);
    EXPECT_NE(store->FindItem(9, 1), nullptr);
    EXPECT_NE(store->GetPhotoCheckSettings(), nullptr);

    // Another album without a standard: same store, nothing of the old standard left.
    doc()->SetStandard(QString(), QString());
    doc()->SetAlbumFolder(QString());
    EXPECT_EQ(frame()->GetWorkPhotoStore(), store);
    EXPECT_EQ(store->FindItem(9, 1), nullptr);
    EXPECT_EQ(frame()->SetPhotoItemIds(7), 0);
    EXPECT_EQ(frame()->SetPhotoItemIdsForPhotos({}), 1);
}

TEST_F(DrawingTitle, TitleReachesTheDrawingsThroughTheFrame)
{
    // Only drawings with a source file take the title; quotes and bars arrive unchanged.
    EXPECT_EQ(frame()->SetPhotoItemIds(7), 1);
    EXPECT_EQ(drawingTitles(7), (QStringList{title, title, QStringLiteral("old")}));
    EXPECT_EQ(frame()->ClearPhotoItemIdByNo(7, 1), 1);  // key 0
    EXPECT_EQ(drawingTitles(7), (QStringList{QString(), title, QStringLiteral("old")}));
    EXPECT_EQ(frame()->SetPhotoItemIdByNo(7, 3), 1);  // key 2, even without a source file
    EXPECT_EQ(drawingTitles(7), (QStringList{QString(), title, title}));

    // Every listed photo takes the first one's title.
    EXPECT_EQ(frame()->SetPhotoItemIdsForPhotos({8, 7}), 1);
    EXPECT_EQ(drawingTitles(8), QStringList{QStringLiteral("eight")});
    EXPECT_EQ(drawingTitles(7), (QStringList{QStringLiteral("eight"), QStringLiteral("eight"), title}));

    // A save and a reopen keep it.
    ASSERT_EQ(GetApplicationDatabasePool()->CommitAll(), 0);
    EXPECT_EQ(drawingTitles(8), QStringList{QStringLiteral("eight")});
}
