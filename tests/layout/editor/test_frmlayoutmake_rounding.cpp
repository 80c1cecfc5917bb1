// The coordinate rounding command: the rounding dialog shows and writes the editor's settings, and
// the editor rounds as the dialog left them.
#include "editingfixture.h"

#include "frmcreatecoord.h"
#include "registry.h"
#include "shotcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>

#include <cmath>

namespace {
const QString kApp = QStringLiteral("土木ペルシモ設定値"), kEnv = QStringLiteral("Environment");
QString setting(const char* key) { return GetProfileSetting(kApp, kEnv, QString::fromUtf8(key)); }
void store(const char* key, const char* value)
{
    SaveProfileSetting(kApp, kEnv, QString::fromUtf8(key), value ? QString::fromUtf8(value) : QString());
}
}  // namespace

using RoundingCommand = Editing;

// What the dialog shows for the stored settings, what the user changes, what it writes and how the
// editor then rounds; the header editor's settings stay untouched.
TEST_F(RoundingCommand, DialogWritesTheSettingsAndTheEditorFollowsThem)
{
    struct Case {
        const char* name;
        const char* on;    // stored "L丸め設定", null: absent
        const char* unit;  // stored "Layout_CreateCoord"
        bool shownOn;
        int shownUnit;
        bool listEnabled;
        const char* unitAtOnce;  // the unit setting as soon as the dialog is loaded
        int tick;                // -1 leave, 0 untick, 1 tick
        int choose;              // -1 leave, else the unit list's entry
        const char* writtenOn;
        const char* writtenUnit;
        bool snapOn;
        int snapUnit;
    } const cases[] = {
        {"nothing stored", nullptr, nullptr, true, 1, true, "", -1, -1, "1", "1", true, 2},
        {"off stands at 1mm and writes it", "0", "2", false, 0, false, "2", -1, -1, "0", "0", false, 0},
        {"a comma cut at once", "1", "2,5", true, 2, true, "2", -1, -1, "1", "2", true, 3},
        {"switched off", "1", "1", true, 1, true, "1", 0, -1, "0", "1", false, 0},
        {"switched on at 1mm", "0", "0", false, 0, false, "0", 1, 0, "1", "0", true, 1},
        {"10mm chosen", "1", "0", true, 0, true, "0", -1, 2, "1", "2", true, 3},
    };
    store("H丸め設定", "0");
    store("Header_CreateCoord", "2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store("L丸め設定", c.on);
        store("Layout_CreateCoord", c.unit);
        auto f = open(indexOf(1), QStringLiteral("x"));
        bool ran = false;
        layoutdialogs::SetModalRunner([&](QDialog& d) {
            auto& dlg = dynamic_cast<frmCreateCoord&>(d);
            ran = true;
            EXPECT_TRUE(dlg.LayoutFlg());
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("座標設定"));
            EXPECT_EQ(dlg.roundingBox()->isChecked(), c.shownOn);
            EXPECT_EQ(dlg.unitList()->currentIndex(), c.shownUnit);
            EXPECT_EQ(dlg.unitList()->isEnabled(), c.listEnabled);
            EXPECT_EQ(setting("Layout_CreateCoord"), QString::fromUtf8(c.unitAtOnce));
            if (c.tick >= 0) dlg.roundingBox()->click();
            EXPECT_EQ(dlg.unitList()->isEnabled(), dlg.roundingBox()->isChecked()) << "the list follows the box";
            if (c.choose >= 0) dlg.unitList()->setCurrentIndex(c.choose);
            dlg.ok();
        });
        f->action(QStringLiteral("mnuP_CreateCoord"))->trigger();
        EXPECT_TRUE(ran);
        EXPECT_EQ(setting("L丸め設定"), QString::fromUtf8(c.writtenOn));
        EXPECT_EQ(setting("Layout_CreateCoord"), QString::fromUtf8(c.writtenUnit));
        EXPECT_EQ(f->SnapOn(), c.snapOn);
        EXPECT_EQ(f->SnapUnit(), c.snapUnit);
    }
    EXPECT_EQ(setting("H丸め設定"), QStringLiteral("0"));
    EXPECT_EQ(setting("Header_CreateCoord"), QStringLiteral("2"));
}

// Closing the dialog by its close box writes the settings too; a unit it never writes (set
// behind its back before the editor reads) gives the 5 mm grid, and the drag steps follow it.
TEST_F(RoundingCommand, CloseBoxWritesAndTheGridFollows)
{
    store("L丸め設定", "1");
    store("Layout_CreateCoord", "0");
    userLayout(150, [](EditLayout& e) { shrinkContents(e, 0.5); });
    auto f = open(indexOf(150), QStringLiteral("x"));
    ASSERT_EQ(f->SnapUnit(), 1);
    layoutdialogs::SetModalRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<frmCreateCoord&>(d);
        dlg.unitList()->setCurrentIndex(2);
        dlg.show();
        dlg.close();
    });
    f->action(QStringLiteral("mnuV_CreateCoord"))->trigger();
    EXPECT_EQ(setting("Layout_CreateCoord"), QStringLiteral("2"));
    EXPECT_EQ(f->SnapUnit(), 3);

    layoutdialogs::SetModalRunner([](QDialog& d) {
        d.show();
        d.close();
        store("Layout_CreateCoord", "x");
    });
    f->mnuV_CreateCoord_Click();
    EXPECT_TRUE(f->SnapOn());
    EXPECT_EQ(f->SnapUnit(), 2);

    // Frame 1 dragged down by 7 mm moves by whole steps of the 5 mm grid.
    f->SelectElement(KindFrame, 1);
    PaperMouse m(*f);
    const TwipRect before = f->elements().frames[1].rect;
    const double mm = f->elements().previewScale;
    // A point of frame 1 that its contents (shrunk to the upper left) leave empty.
    const QPointF empty(before.left + before.width * 0.9, before.top + before.height * 0.9);
    ASSERT_EQ(f->HitTest(empty), std::make_pair(int(KindFrame), 1));
    m.drag(m.at(empty.x(), empty.y()), m.at(empty.x(), empty.y() + 7 * mm));
    const double steps = (f->elements().frames[1].rect.top - before.top) / (5 * mm);
    EXPECT_GE(steps, 0.98);
    EXPECT_NEAR(steps, std::round(steps), 0.02);
}

// The dialog as the user sees it: its caption, the ticked box and the unit list at 5 mm.
TEST_F(RoundingCommand, Screenshot)
{
    store("L丸め設定", nullptr);
    store("Layout_CreateCoord", nullptr);
    auto f = open(indexOf(1), QStringLiteral("x"));
    QImage picture;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        auto& dlg = dynamic_cast<frmCreateCoord&>(d);
        dlg.show();
        picture = dlg.grab().toImage();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        picture.save(QStringLiteral(SCREENSHOT_DIR "/layout_editor_rounding_dialog.png"));
        EXPECT_TRUE(shot::ControlsShown(&dlg, &dlg, picture));
        EXPECT_TRUE(shot::VisibleInside(dlg.unitList(), &dlg));
        EXPECT_TRUE(shot::CaptionShown(&dlg, QStringLiteral("座標値の丸めを行う")));
        EXPECT_TRUE(shot::CaptionShown(&dlg, QStringLiteral("丸め単位")));
        EXPECT_TRUE(dlg.roundingBox()->isChecked());
        EXPECT_EQ(dlg.unitList()->currentText(), QStringLiteral("5mm"));
        // The list's text is drawn where the list stands.
        const QRect list = shot::rectIn(dlg.unitList(), &dlg);
        EXPECT_TRUE(shot::HasInk(picture, list.adjusted(4, 4, -20, -4), dlg.unitList()->palette().color(QPalette::Base)));
        dlg.ok();
    });
    f->mnuV_CreateCoord_Click();
    EXPECT_FALSE(picture.isNull());
}
