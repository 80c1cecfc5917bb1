/*
 * Exercises stored text searches from typing to result list. A search text is stored under a
 * number, running that number matches its words against the rows of a text source and writes the
 * hits to a result table of its own, and the hits can then be joined with the photo table. The
 * dialog does the storing and running in one step when accepted. The fixture supplies five photos
 * and their texts, and searches live in a separate database file that the tests also change
 * directly to set up gaps and dates.
 */
#include "photosearchstore.h"
#include "searchconditiondlg.h"

#include "messagebox.h"
#include "pooledalbum.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

class Search : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(album.ok());
        for (int id = 1; id <= 5; ++id) album.addPhoto(id);
        // Photo 5 keeps its row but loses its file name, so its text matches and it must still be
        // left out of the hits.
        album.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = '' WHERE PhotoID = 5"));
        store = std::make_unique<CPhotoSearchStore>(album.database(QStringLiteral("FindResultList.mdb")), album.database());
        ASSERT_TRUE(store->IsOpen());
        // The source copies the texts when it is called, and it holds a pointer to the fixture,
        // which outlives the store.
        store->SetTextSource([this](QList<QPair<qint32, QString>>* rows) {
            *rows = texts;
            return true;
        });
    }
    QList<qint32> results(qint32 no)
    {
        QList<qint32> ids;
        auto rs = album.database(QStringLiteral("FindResultList.mdb"))
                      ->openRecordset(QStringLiteral("SELECT PhotoID FROM %1 ORDER BY PhotoID").arg(CPhotoSearchStore::ResultTableName(no)));
        // Reads the hits straight from the table of that number, so the tests see what was written
        // and not only the count RunSearch returns.
        for (; !rs->isEOF(); rs->moveNext()) ids << rs->value(0).toInt();
        return ids;
    }
    qint32 storeSearch(const QString& text, int option)
    {
        StoredSearch s;
        s.FindSrcData = text;
        s.FindOption = option;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(store->FindOrStoreSearch(&s, true, true));
        return s.No;
    }

    album::PooledAlbum album{album::kIssueYears[1], QStringLiteral("search")};
    // Declared after the album, so it is destroyed first, while the databases it was given still
    // have their owner.
    std::unique_ptr<CPhotoSearchStore> store;
    QList<QPair<qint32, QString>> texts = {
        {1, QStringLiteral("橋梁 下部工 ABC")}, {1, QStringLiteral("Abc 杭打ち")},  // two item tables of photo 1
        {2, QStringLiteral("橋梁 上部工 abc")},
        {3, QStringLiteral("ｶﾞｰﾄﾞ　ＡＢＣ")},
        {4, QStringLiteral("ガード 下部工")},
        {5, QStringLiteral("下部工 ABC")},  // no photo file any more
    };
};

TEST_F(Search, WordsFoldingAndStoredHits)
{
    // All words must occur, in any row order of the table: 橋梁 下部工 gives photo 1 only, since 2 has
    // 上部工 and 4 lacks 橋梁. Each option switches on one distinction and leaves the other folded:
    // with OptionCase "abc" misses ABC and Abc of photo 1, with OptionWidth "ABC" still finds the
    // small abc of photo 2.
    struct Case {
        const char* text;
        int option;
        QList<qint32> hits;
    } cases[] = {
        {"下部工", 0, {1, 4}},                      // 5 has no photo file
        {"橋梁　下部工", 0, {1}},                   // full-width blank: both words
        {"橋梁  下部工 ", 0, {1}},                  // runs of blanks
        {"abc", 0, {1, 2, 3}},                      // case and width folded
        {"abc", CPhotoSearchStore::OptionCase, {2}},
        {"ABC", CPhotoSearchStore::OptionWidth, {1, 2}},  // full-width ＡＢＣ of 3 no longer matches
        {"ガード", 0, {3, 4}},                      // half-width katakana with voiced mark
        {"ｶﾞｰﾄﾞ", 0, {3, 4}},
        {"ガード", CPhotoSearchStore::OptionWidth, {4}},
        {"ない", 0, {}},
    };
    for (const Case& c : cases) {
        const qint32 no = storeSearch(QString::fromUtf8(c.text), c.option);
        ASSERT_GT(no, 0);
        // The hit count has to agree in three places: the return value, the rows of the result
        // table and the FindCounter saved with the search.
        EXPECT_EQ(store->RunSearch(no), c.hits.size()) << c.text;
        EXPECT_EQ(results(no), c.hits) << c.text;
        EXPECT_EQ(store->LoadSearch(no).FindCounter, c.hits.size()) << c.text;
    }
    // A text with no words stores nothing.
    const qint32 blank = storeSearch(QStringLiteral("　 "), 0);
    EXPECT_EQ(store->RunSearch(blank), 0);
    EXPECT_TRUE(results(blank).isEmpty());
}

TEST_F(Search, NumbersReusedAndOldestOverwrittenAtThirty)
{
    for (int i = 1; i <= 29; ++i) EXPECT_EQ(storeSearch(QStringLiteral("w%1").arg(i), 0), i);
    // Leaves 27 searches with gaps at 4 and 9. New ones fill the gaps from below, and only then
    // does the count go on to 30.
    album.database(QStringLiteral("FindResultList.mdb"))->execute(QStringLiteral("DELETE FROM TBL_FIND_RESULT_TREE WHERE [No] IN (4, 9)"));
    EXPECT_EQ(storeSearch(QStringLiteral("x"), 0), 4);   // smallest free number
    EXPECT_EQ(storeSearch(QStringLiteral("y"), 0), 9);
    EXPECT_EQ(storeSearch(QStringLiteral("z"), 0), 30);
    EXPECT_EQ(store->CountSearches(), 30);
    // Full: the oldest row (by date, then number) is overwritten.
    album.database(QStringLiteral("FindResultList.mdb"))
        ->execute(QStringLiteral("UPDATE TBL_FIND_RESULT_TREE SET FindDate = ? WHERE [No] = 17"), {QDateTime(QDate(2001, 1, 1), QTime(0, 0))});
    // The date 2001 makes number 17 the oldest, so the new text takes over its number and the
    // count stays at 30.
    EXPECT_EQ(storeSearch(QStringLiteral("new"), 0), 17);
    EXPECT_EQ(store->CountSearches(), 30);
    EXPECT_EQ(store->LoadSearch(17).FindSrcData, QStringLiteral("new"));

    // Looking up by text, and an unknown number giving the most recent search.
    StoredSearch byText;
    byText.FindSrcData = QStringLiteral("y");
    // Only the text is filled in; the number comes back in the same record, here the 9 that "y"
    // was given above.
    ASSERT_TRUE(store->FindOrStoreSearch(&byText, false, false));
    EXPECT_EQ(byText.No, 9);
    album.database(QStringLiteral("FindResultList.mdb"))
        ->execute(QStringLiteral("UPDATE TBL_FIND_RESULT_TREE SET FindDate = ? WHERE [No] = 9"), {QDateTime(QDate(2099, 1, 1), QTime(0, 0))});
    // Number 99 does not exist. The date 2099 makes 9 the most recent whatever the clock says, so
    // the fallback has one possible answer.
    EXPECT_EQ(store->LoadSearch(99).No, 9);

    // The dialog refuses to open with 30 stored.
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    CSearchConditionDlg dlg(nullptr, store.get());
    // The refusal returns IDOK as well, so the result alone does not tell that a search was made;
    // the message is what shows the refusal.
    EXPECT_EQ(dlg.exec(), IDOK);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_TRUE(MessageBoxScript::shown()[0].text.startsWith(QStringLiteral("検索履歴は 30 件まで保存可能です。")));
    MessageBoxScript::clear();
}

TEST_F(Search, HitsJoinWithPhotosThroughTheAttachedStore)
{
    const qint32 no = storeSearch(QStringLiteral("橋梁"), 0);
    ASSERT_EQ(store->RunSearch(no), 2);
    // The query comes without a sort order, which lets the caller append one; the test needs it to
    // compare the files in a fixed order.
    auto rs = album.database()->openRecordset(store->BuildResultQuery(no) + QStringLiteral(" ORDER BY TBL_PHOTO_MAIN.PhotoID"));
    QStringList files;
    for (; !rs->isEOF(); rs->moveNext()) files << rs->value(QStringLiteral("PhotoFileName")).toString();
    EXPECT_EQ(files, (QStringList{QStringLiteral("P1.JPG"), QStringLiteral("P2.JPG")}));
    // The result database is reached through its attachment, so no folder path may end up in the
    // SQL.
    EXPECT_FALSE(store->BuildResultQuery(no).contains(album.folder()));
}

TEST_F(Search, DialogStoresAndRunsTheSearch)
{
    CSearchConditionDlg dlg(nullptr, store.get());
    auto* edit = dlg.findChild<QLineEdit*>();
    QPushButton* ok = nullptr;
    for (auto* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) ok = b;
    ASSERT_TRUE(edit && ok);
    EXPECT_FALSE(ok->isEnabled());
    edit->setText(QStringLiteral("   "));
    // Blanks alone are no search word, so the button stays disabled although the field is not
    // empty.
    EXPECT_FALSE(ok->isEnabled());
    edit->setText(QStringLiteral("  ガード 下部工 "));
    EXPECT_TRUE(ok->isEnabled());
    dlg.show();
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/search_condition_dialog.png"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Accepting trims the outer blanks, and the trimmed text is both shown in the field and
    // stored.
    EXPECT_EQ(edit->text(), QStringLiteral("ガード 下部工"));
    ASSERT_GT(dlg.GetSearchNo(), 0);
    const StoredSearch s = store->LoadSearch(dlg.GetSearchNo());
    EXPECT_EQ(s.FindSrcData, QStringLiteral("ガード 下部工"));
    EXPECT_EQ(s.FindCounter, 1);
    // Photo 3 has ガード in half-width form but not 下部工, so photo 4 is the one that holds both words.
    EXPECT_EQ(results(s.No), QList<qint32>{4});

    CSearchConditionDlg again(nullptr, store.get());
    // Loading by number puts the stored text back into a new dialog, so an earlier search can be
    // edited.
    again.LoadSearch(s.No);
    EXPECT_EQ(again.findChild<QLineEdit*>()->text(), s.FindSrcData);
}

}  // namespace
