// XML album sort over the sample album: its six frames, one photo each, chained anew by the
// shooting date either way; an album with two frames of one photo stays as it was; the key grid.
#include "albumsortdlg.h"
#include "albumviewfixture.h"
#include "itemdefinitiontable.h"
#include "shotcheck.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace albumviewtest;

namespace {

class AlbumSort : public SampleAlbumView {
protected:
    void SetUp() override
    {
        openAlbum(6);
        for (int i = 0; i < 6; ++i) {
            QString xml;
            doc->GetPageStore()->GetXmlIdText(doc->GetPageStore()->GetItem(i), xml);
            ids << xml;
        }
    }
    // The photos of the frames in album order, as their places before the sort.
    QList<int> order() const
    {
        QList<int> out;
        CAlbumPageStore* store = doc->GetPageStore();
        for (int i = 0; i < store->GetItemCount(); ++i) {
            QString xml;
            store->GetXmlIdText(store->GetItem(i), xml);
            out << int(ids.indexOf(xml));
        }
        return out;
    }
    QStringList ids;
};

TEST_F(AlbumSort, FramesFollowTheShootingDate)
{
    ASSERT_EQ(order(), (QList<int>{0, 1, 2, 3, 4, 5}));
    struct Case {
        const char* name;
        qint32 flag;
        QList<int> expected;
    };
    // Photos 0 and 1 were taken on the first day, 4 and 5 a week later, 2 and 3 a week after
    // that; photos of one day keep their PhotoID order either way.
    const Case cases[] = {
        {"ascending", 0, {0, 1, 4, 5, 2, 3}},
        {"descending", 1, {2, 3, 4, 5, 0, 1}},
    };
    for (const Case& c : cases) {
        PhotoSortRequest keys;
        keys.ItemIDs = {6};
        keys.Flags = {c.flag};
        EXPECT_EQ(SortAlbumFrames(*doc, keys), 1) << c.name;
        EXPECT_EQ(order(), c.expected) << c.name;
        EXPECT_EQ(doc->GetPageCount(), 2) << c.name;
    }
}

TEST_F(AlbumSort, TwoFramesOfOnePhotoLeaveTheAlbumAsItWas)
{
    CAlbumPageStore* store = doc->GetPageStore();
    store->SetXmlLink(store->GetItem(5), 1, ids[0], 0);
    PhotoSortRequest keys;
    keys.ItemIDs = {6};
    keys.Flags = {1};
    EXPECT_EQ(SortAlbumFrames(*doc, keys), -1);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("アルバムの並べ替えに失敗しました(アルバムは並べ替えられていません)。")));
    EXPECT_EQ(order(), (QList<int>{0, 1, 2, 3, 4, 0}));
}

TEST_F(AlbumSort, KeyRowsOpenOneAfterAnother)
{
    CAlbumSortDlg dlg(doc.get());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("アルバム並べ替え"));
    EXPECT_TRUE(dlg.itemList(0)->isEnabled());
    EXPECT_FALSE(dlg.itemList(1)->isEnabled());
    const int date = dlg.itemList(0)->findData(6);
    ASSERT_GE(date, 0);
    dlg.itemList(0)->setCurrentIndex(date);
    dlg.directionList(0)->setCurrentIndex(1);
    EXPECT_TRUE(dlg.itemList(1)->isEnabled());
    EXPECT_FALSE(dlg.itemList(2)->isEnabled());
    const PhotoSortRequest keys = dlg.keys();
    EXPECT_EQ(keys.ItemIDs, (QList<qint32>{6}));
    EXPECT_EQ(keys.Flags, (QList<qint32>{1}));
    dlg.show();
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    ASSERT_TRUE(dlg.grab().toImage().save(QStringLiteral(RZ_SCREENSHOT_DIR "/album-sort-dialog.png")));
    for (const char* caption : {"並べ替え", "リセット", "ｷｬﾝｾﾙ"}) EXPECT_TRUE(shot::CaptionShown(&dlg, QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(shot::VisibleInside(dlg.itemList(0), &dlg));
    // "並べ替え" sorts and closes.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(order(), (QList<int>{2, 3, 4, 5, 0, 1}));
}

// The ids a row's list offers.
QList<qint32> offered(const QComboBox* list)
{
    QList<qint32> ids;
    for (int i = 0; i < list->count(); ++i) ids << list->itemData(i).toInt();
    return ids;
}

TEST_F(AlbumSort, AnItemChosenInOneRowIsOfferedNowhereElse)
{
    CAlbumSortDlg dlg(doc.get());
    dlg.show();
    const QList<qint32> all = offered(dlg.itemList(0));
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(dlg.itemList(0)->currentIndex(), -1);
    // The user's key in the closed list chooses its first item.
    QTest::keyClick(dlg.itemList(0), Qt::Key_Down);
    const qint32 a = all[0], b = all[1];
    ASSERT_EQ(dlg.itemList(0)->currentData().toInt(), a);
    EXPECT_EQ(dlg.directionList(0)->currentText(), QStringLiteral("昇順"));
    EXPECT_TRUE(dlg.isRowOpen(1));
    EXPECT_FALSE(offered(dlg.itemList(1)).contains(a));
    EXPECT_TRUE(offered(dlg.itemList(0)).contains(a));
    // Row 1 takes the next free item; row 0 changed from a to another gives a back to the others.
    QTest::keyClick(dlg.itemList(1), Qt::Key_Down);
    ASSERT_EQ(dlg.itemList(1)->currentData().toInt(), b);
    EXPECT_FALSE(offered(dlg.itemList(0)).contains(b));
    dlg.itemList(0)->setCurrentIndex(dlg.itemList(0)->findData(all[2]));
    EXPECT_TRUE(offered(dlg.itemList(1)).contains(a));
    EXPECT_TRUE(offered(dlg.itemList(2)).contains(a));
    EXPECT_FALSE(offered(dlg.itemList(2)).contains(all[2]));
    EXPECT_EQ(dlg.keys().ItemIDs, (QList<qint32>{all[2], b}));
}

TEST_F(AlbumSort, DeleteClearsFromItsRowDownAndResetClearsAll)
{
    CAlbumSortDlg dlg(doc.get());
    dlg.show();
    const QList<qint32> all = offered(dlg.itemList(0));
    const int keyCount = int(std::min<qsizetype>(5, all.size()));
    ASSERT_GE(keyCount, 4);
    for (int r = 0; r < keyCount; ++r) QTest::keyClick(dlg.itemList(r), Qt::Key_Down);
    ASSERT_EQ(dlg.keys().ItemIDs, all.mid(0, keyCount));
    const QString question = QStringLiteral("選択行から下の設定がクリアされます。よろしいですか？");
    struct Case {
        const char* name;
        int answer;
        int keysAfter;
    } const cases[] = {
        {"No keeps every key", IDNO, keyCount},
        {"Yes clears row 3 and those below", IDYES, 2},
    };
    for (const Case& c : cases) {
        MessageBoxScript::set([&c](const ShownMessage&) { return c.answer; });
        MessageBoxScript::clearShown();
        QTest::keyClick(dlg.itemList(2), Qt::Key_Delete);
        EXPECT_EQ(shownTexts(), QStringList{question}) << c.name;
        EXPECT_EQ(dlg.keys().ItemIDs, all.mid(0, c.keysAfter)) << c.name;
    }
    // Row 3 is the free row again and offers the cleared items; the rows below are locked grey.
    EXPECT_TRUE(dlg.isRowOpen(2));
    EXPECT_EQ(dlg.itemList(2)->currentIndex(), -1);
    EXPECT_EQ(dlg.directionList(2)->currentIndex(), -1);
    EXPECT_EQ(offered(dlg.itemList(2)), all.mid(2));
    for (int r = 3; r < 8; ++r) {
        EXPECT_FALSE(dlg.isRowOpen(r)) << r;
        EXPECT_EQ(dlg.grid()->item(r, 0)->background().color(), QColor(192, 192, 192)) << r;
    }
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    for (QPushButton* button : dlg.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("リセット")) QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(dlg.keys().ItemIDs.isEmpty());
    EXPECT_TRUE(dlg.isRowOpen(0));
    EXPECT_FALSE(dlg.isRowOpen(1));
    EXPECT_EQ(offered(dlg.itemList(0)), all);
}

}  // namespace
