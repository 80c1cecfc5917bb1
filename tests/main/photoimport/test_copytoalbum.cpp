// The copy of photo information into album text rows, the parts that need no album: the
// construction values table and the confirmation dialog with its profile options.
#include "copytoalbumdatadlg.h"
#include "shotcheck.h"
#include "testenv.h"
#include "workphotostore.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {
QString spaces(int n) { return QString(n, u' '); }
}  // namespace

TEST(ConstructionValues, LaidOutInBytesAsATable)
{
    const QString head = spaces(12) + spaces(5) + QStringLiteral("設計値") + spaces(6) + QStringLiteral("実測値") + u'\n';
    const QString haba = QStringLiteral("幅") + spaces(10);
    struct Case {
        const char* name;
        QString text;
        bool title;
        QString expected;
    };
    const Case cases[] = {
        {"name, design and measured", QStringLiteral("幅 設計値 500 実測値 498"), false, haba + spaces(8) + "500" + spaces(9) + "498\n"},
        {"with the title line the last line feed goes", QStringLiteral("幅 設計値 500 実測値 498"), true,
         head + haba + spaces(8) + "500" + spaces(9) + "498"},
        {"every separator kind", QStringLiteral("幅　設計値,500;実測値 498"), false, haba + spaces(8) + "500" + spaces(9) + "498\n"},
        {"no design value", QStringLiteral("幅 実測値 498"), false, haba + spaces(10) + "0" + spaces(9) + "498\n"},
        {"neither: the next token starts a line", QStringLiteral("幅 高さ"), false,
         haba + spaces(10) + "0" + spaces(11) + "0\n" + QStringLiteral("高さ") + spaces(8) + spaces(10) + "0" + spaces(11) + "0\n"},
        {"a long value keeps its last 9 bytes", QStringLiteral("幅 設計値 12345678901234"), false,
         haba + "  678901234" + spaces(11) + "0\n"},
        // 12 bytes of double-byte characters: cut to 10 bytes is five whole characters.
        {"a long name is cut between characters", QStringLiteral("幅幅幅幅幅幅"), false,
         QStringLiteral("幅幅幅幅幅") + spaces(2) + spaces(10) + "0" + spaces(11) + "0\n"},
        {"a keyword as name gives an empty line", QStringLiteral("設計値 500"), false,
         QStringLiteral("\n500") + spaces(9) + spaces(10) + "0" + spaces(11) + "0\n"},
        {"empty", QString(), true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CWorkPhotoStore::FormatConstructionValues(c.text, c.title).toStdString(), c.expected.toStdString());
    }
    // A cut never leaves half a character behind, whatever its second byte looks like.
    EXPECT_EQ(CWorkPhotoStore::TruncateBytes(QStringLiteral("幅幅"), 3), QStringLiteral("幅"));
    EXPECT_EQ(CWorkPhotoStore::TruncateBytes(QStringLiteral("ab幅"), 4), QStringLiteral("ab幅"));
    EXPECT_EQ(CWorkPhotoStore::TruncateBytes(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_TRUE(CWorkPhotoStore::TruncateBytes(QStringLiteral("abc"), 0).isEmpty());
}

// The four options live in the profile: the dialog shows them, OK stores them all, Cancel none.
TEST(CopyToAlbumDialog, OptionsComeFromAndGoToTheProfile)
{
    const int ids[] = {CCopyToAlbumDataDlg::IDC_IN_PHOTO, CCopyToAlbumDataDlg::IDC_WITH_TITLE, CCopyToAlbumDataDlg::IDC_LEAVE_DATA,
                       CCopyToAlbumDataDlg::IDC_SEKO_KANRI};
    auto stored = [] {
        return QList<int>{CCopyToAlbumDataDlg::GetInPhoto(), CCopyToAlbumDataDlg::GetWithTitle(), CCopyToAlbumDataDlg::GetLeaveData(),
                          CCopyToAlbumDataDlg::GetSekoKanri()};
    };
    {
        // First run: nothing stored, nothing checked.
        CCopyToAlbumDataDlg dlg;
        for (int id : ids) EXPECT_FALSE(dlg.checkBox(id)->isChecked()) << id;
        EXPECT_EQ(stored(), QList<int>({0, 0, 0, 0}));
        EXPECT_FALSE(dlg.IsConfirmed());
        dlg.checkBox(CCopyToAlbumDataDlg::IDC_IN_PHOTO)->setChecked(true);
        dlg.checkBox(CCopyToAlbumDataDlg::IDC_SEKO_KANRI)->setChecked(true);
        dlg.accept();
        EXPECT_TRUE(dlg.IsConfirmed());
        EXPECT_EQ(stored(), QList<int>({1, 0, 0, 1}));
    }
    {
        CCopyToAlbumDataDlg dlg;
        EXPECT_TRUE(dlg.checkBox(CCopyToAlbumDataDlg::IDC_IN_PHOTO)->isChecked());
        EXPECT_FALSE(dlg.checkBox(CCopyToAlbumDataDlg::IDC_WITH_TITLE)->isChecked());
        for (int id : ids) dlg.checkBox(id)->setChecked(false);
        dlg.reject();
        EXPECT_FALSE(dlg.IsConfirmed());
        EXPECT_EQ(stored(), QList<int>({1, 0, 0, 1})) << "a cancelled dialog changes nothing";
    }

    // The dialog as the user sees it: question, buttons, the four options and the blue note.
    CCopyToAlbumDataDlg dlg;
    dlg.show();
    const QImage picture = dlg.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    picture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/copy_to_album_settings.png"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("アルバムデータへコピー"));
    EXPECT_TRUE(shot::ControlsShown(&dlg, &dlg, picture));
    for (const char* caption : {"OK", "ｷｬﾝｾﾙ", "オプション"}) EXPECT_TRUE(shot::CaptionShown(&dlg, QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(dlg.checkBox(CCopyToAlbumDataDlg::IDC_IN_PHOTO)->isChecked());
    // No caption is cut: each check box is as wide as its text, the note as high as its lines.
    for (int id : ids) EXPECT_GE(dlg.checkBox(id)->width(), dlg.checkBox(id)->sizeHint().width()) << id;
    EXPECT_GE(dlg.note()->height(), dlg.note()->heightForWidth(dlg.note()->width()));
    auto bluePixels = [&picture](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.blue() > 150 && c.red() < 100 && c.green() < 100) ++n;
            }
        return n;
    };
    EXPECT_GT(bluePixels(shot::rectIn(dlg.note(), &dlg)), 50) << "the note is drawn in blue";
    QLabel* question = qobject_cast<QLabel*>(shot::captioned(
        &dlg, QStringLiteral("XML写真情報をアルバムデータへコピーします。実行すると元へは戻せません。コピーしてもよろしいですか？")));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(bluePixels(shot::rectIn(question, &dlg)), 0) << "only the note is blue";
}
