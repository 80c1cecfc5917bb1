/*
 * Runs two modal dialogs, the move confirmation and the edit mode selection, by queueing a button
 * press or key before their event loop starts. Each case compares the value returned by exec with
 * the expected number, and for the confirmation also the stored answer and the apply-to-all flag.
 * A separate test renders the confirmation and looks for the photo in the picture.
 */
#include "editmodeselectdlg.h"
#include "moveconfirmdlg.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

QPushButton* button(QWidget& w, const QString& text)
{
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Runs the dialog and presses the button (null: Escape) once it is open.
int run(QDialog& dlg, const QString& text)
{
    // exec blocks, so the press is queued beforehand; the zero timer fires once the dialog's event
    // loop runs. Capturing by reference works because this function does not return before exec
    // does.
    QTimer::singleShot(0, [&] {
        if (text.isEmpty()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dlg, &esc);
        } else {
            // The text has to equal a button's caption exactly, half-width katakana included,
            // since button gives null for an unknown one.
            button(dlg, text)->click();
        }
    });
    return dlg.exec();
}

TEST(MoveConfirm, AnswersAndApplyToAll)
{
    struct Case {
        const char* press;
        int result;
        int answer;
        bool all;
    } cases[] = {
        {"はい", 1, 1, false}, {"いいえ", 2, 2, false}, {"すべてはい", 1, 1, true}, {"すべていいえ", 2, 2, true}, {"ｷｬﾝｾﾙ", 0, 0, false}, {"", 0, 0, false},
    };
    for (const Case& c : cases) {
        // A new dialog per case, because the apply-to-all flag outlives a run and would leak into
        // the next row.
        CMoveConfirmDlg dlg;
        EXPECT_EQ(run(dlg, QString::fromUtf8(c.press)), c.result) << c.press;
        EXPECT_EQ(dlg.GetAnswer(), c.answer) << c.press;
        EXPECT_EQ(dlg.IsApplyToAll(), c.all) << c.press;
    }
    // Escape leaves an earlier apply-to-all as it was.
    CMoveConfirmDlg dlg;
    run(dlg, QStringLiteral("すべてはい"));
    run(dlg, QString());
    EXPECT_TRUE(dlg.IsApplyToAll());
    dlg.ClearApplyToAll();
    EXPECT_FALSE(dlg.IsApplyToAll());
}

TEST(MoveConfirm, TextsCaptionPictureAndDisabledNo)
{
    const QString photo = TestEnv::makeFolder(QStringLiteral("mc")) + QStringLiteral("p.png");
    QImage image(400, 200, QImage::Format_RGB32);
    // One flat colour keeps its value when the picture is scaled, which lets the search at the end
    // compare pixels exactly.
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(photo));

    CMoveConfirmDlg keep;
    // With the first two texts empty the built-in wording must stay, and the third text is not
    // shown either.
    keep.SetTexts(QString(), QString(), QStringLiteral("third only"));
    keep.Prepare();
    QStringList shown;
    for (auto* l : keep.findChildren<QLabel*>())
        if (!l->text().isEmpty()) shown << l->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("この画像は既にアルバムに画像が貼りついています。")));
    EXPECT_FALSE(shown.contains(QStringLiteral("third only")));

    CMoveConfirmDlg dlg;
    dlg.SetImagePath(photo);
    dlg.SetTexts(QStringLiteral("参考図として登録します。"), QStringLiteral("よろしいですか？"), QString());
    dlg.SetCaption(QStringLiteral("参考図登録の確認"));
    dlg.SetNoButtonsDisabled(true);
    dlg.Prepare();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("参考図登録の確認"));
    // Disabling covers both refusals, the single one and the one for all, while すべてはい stays
    // usable.
    EXPECT_FALSE(button(dlg, QStringLiteral("いいえ"))->isEnabled());
    EXPECT_FALSE(button(dlg, QStringLiteral("すべていいえ"))->isEnabled());
    EXPECT_TRUE(button(dlg, QStringLiteral("すべてはい"))->isEnabled());
    dlg.show();
    const QImage shot = dlg.grab().toImage();
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    shot.save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/move_confirm_dialog.png"));
    // The photo is drawn, fitted into its box.
    bool blue = false;
    // Every fourth pixel in both directions is enough to hit an area as large as the photo box;
    // both loops end at the first match.
    for (int y = 0; y < shot.height() && !blue; y += 4)
        for (int x = 0; x < shot.width() && !blue; x += 4) blue = shot.pixelColor(x, y) == QColor(40, 120, 200);
    EXPECT_TRUE(blue);
}

TEST(EditModeSelect, ButtonsAndReturnOnTheFocusedOne)
{
    struct Case {
        const char* press;
        // These are the dialog's own codes, not QDialog's: Escape must give 2 like the cancel
        // button, not the 0 of a plain reject.
        int result;
    } cases[] = {{"仕分けモードで起動", 3}, {"アルバムモードで起動", 1}, {"ｷｬﾝｾﾙ", 2}, {"", 2}};
    for (const Case& c : cases) {
        CEditModeSelectDlg dlg;
        EXPECT_EQ(run(dlg, QString::fromUtf8(c.press)), c.result) << c.press;
    }
    CEditModeSelectDlg dlg;
    QTimer::singleShot(0, [&] {
        // Focus is moved once the dialog is open, so Return has to trigger the focused album
        // button whatever the default button is.
        dlg.AlbumButton()->setFocus();
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dlg.AlbumButton(), &ret);
    });
    EXPECT_EQ(dlg.exec(), CEditModeSelectDlg::ResultAlbum);
    dlg.show();
    dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/edit_mode_dialog.png"));
}

}  // namespace
