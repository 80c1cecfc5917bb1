// Text typed through the desktop's own input method: ibus with its mozc engine, each run by a
// user of its own (made for it) with a session bus of its own, on an X display of its own. The
// romaji goes in as X key events, the conversion with the space key, and >>| is clicked with the
// X pointer before Enter, or another cell is clicked; the word is looked for where it was typed
// and where it must not be.
// The test runs itself again as that user, then the layout program's test of the same road
// (tests/layout/ibusroad) in the same session; it is skipped where ibus, mozc or the X tools are
// not installed, or where it cannot make the user.
#include "ibusroadchild.h"
#include "roadfixture.h"

#include "foldernamedlg.h"
#include "halfwidthnumber.h"
#include "headertableinput.h"
#include "phototextpane.h"
#include "qstringprint.h"
#include "searchconditiondlg.h"
#include "spreadsheetex.h"
#include "workinfopage.h"
#include "workinfosheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace road;

namespace {
const char kChild[] = "RZ_IBUS_ROAD_CHILD";
const char kUser[] = "rzimeroad";

// What the road needs and is missing here.
QString missing()
{
    QStringList lack;
    for (const char* tool : {"ibus-daemon", "ibus", "xdotool", "Xvfb", "runuser", "unshare", "dbus-run-session", "useradd"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
            && QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty())
            lack << QString::fromLatin1(tool);
    if (!QFile::exists(QStringLiteral("/usr/share/ibus/component/mozc.xml"))) lack << QStringLiteral("ibus-mozc");
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforminputcontexts/libibusplatforminputcontextplugin.so")))
        lack << QStringLiteral("the toolkit's ibus plugin");
    return lack.join(QStringLiteral(", "));
}

using ibusroad::clickAt;
using ibusroad::MethodEvents;
using ibusroad::xdotool;

// The program on the sample work, in the run as the method's user only.
class IbusRoadChild : public StartedSampleWork {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kChild)) GTEST_SKIP() << "run by RealInputMethodRoad as the input method's user";
        StartedSampleWork::SetUp();
        if (!HasFatalFailure()) ibusroad::waitForTheMethod();
    }
};
}  // namespace

// Started by the test below, as the method's user, with ibus and mozc running.
TEST_F(IbusRoadChild, AWordConvertedWithMozcWhenNextIsClickedLandsOnceInItsPhoto)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 1);
    const int row = 0;
    const quint32 photo = quint32(list->GetRowPhotoId(row));
    MethodEvents events;
    QString before;
    QString word;
    QString elsewhere;  // the 説明文 of the photo >>| went on to
    const auto showText = [](CPhotoDetailDlg& screen) -> QTextEdit* {
        auto* tabs = screen.findChild<QTabWidget*>();
        if (!tabs) return nullptr;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        settleEvents();
        return screen.GetTextPane()->editor();
    };
    QString elsewhereBefore;
    const auto button = [](CPhotoDetailDlg& screen, const QString& caption) -> QPushButton* {
        for (QPushButton* b : screen.findChildren<QPushButton*>())
            if (b->text() == caption) return b;
        return nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, row, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        ASSERT_EQ(screen.GetCurrentPhotoId(), photo);
        // The text of the photo >>| goes on to, as it is before.
        QTest::mouseClick(button(screen, QStringLiteral(">>|")), Qt::LeftButton);
        settleEvents();
        ASSERT_NE(screen.GetCurrentPhotoId(), photo);
        elsewhereBefore = showText(screen)->toPlainText();
        QTest::mouseClick(button(screen, QStringLiteral("|<<")), Qt::LeftButton);
        settleEvents();
        ASSERT_EQ(screen.GetCurrentPhotoId(), photo);
        QTextEdit* editor = showText(screen);
        ASSERT_TRUE(editor);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus() && screen.isActiveWindow(); }, 10000));
        before = editor->toPlainText();
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("kouji")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit == QStringLiteral("こうじ"); }, 20000))
            << "shown " << events.preedit.toStdString() << ", committed " << events.commits.join(u'|').toStdString() << ", in the field "
            << editor->toPlainText().right(20).toStdString() << ", input method bus " << qPrintable(qEnvironmentVariable("IBUS_ADDRESS_FILE"));
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.preedit.isEmpty() && events.preedit != QStringLiteral("こうじ"); }, 20000));
        word = events.preedit;
        ASSERT_TRUE(events.commits.isEmpty()) << events.commits.join(u'|').toStdString();
        QPushButton* next = button(screen, QStringLiteral(">>|"));
        ASSERT_TRUE(next && next->isEnabled());
        const QPoint at = next->mapToGlobal(next->rect().center());
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.GetCurrentPhotoId() != photo; }, 20000)) << "the click reached >>|";
        // The engine answers the program's commit and reset over its bus, if at all: whatever it
        // sent comes before its answer to a key typed now (the field keeps the keyboard).
        ASSERT_NO_FATAL_FAILURE(ibusroad::waitForTheMethodIn(screen.GetTextPane()->editor()));
        settleEvents();
        elsewhere = showText(screen)->toPlainText();
    }));
    EXPECT_FALSE(word.isEmpty());
    EXPECT_EQ(elsewhere, elsewhereBefore) << "the method committed " << events.commits.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, row, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        ASSERT_EQ(screen.GetCurrentPhotoId(), photo);
        QTextEdit* editor = showText(screen);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->toPlainText(), before + word);
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A plain move of the focus: the word shown in the title's cell when the user clicks the
// place's cell is the title's, once; the method's later copy of it opens no other cell.
TEST_F(IbusRoadChild, AWordConvertedWithMozcWhenAnotherCellIsClickedStaysInItsCell)
{
    using namespace gridtyping;
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const auto cell = [](CPhotoItemPane& pane, qint32 item) { return pane.grid()->CellText(CPhotoItemPane::kColValue, pane.RowOfItem(item)); };
    MethodEvents events;
    QString word;
    QString location;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane& pane) {
        auto* tabs = screen.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        settleEvents();
        const int titleRow = pane.RowOfItem(PhotoItemRows::kTitle);
        const int locationRow = pane.RowOfItem(PhotoItemRows::kLocation);
        ASSERT_GE(titleRow, 1);
        ASSERT_GE(locationRow, 1);
        location = cell(pane, PhotoItemRows::kLocation);
        clickUnlessActive(pane.grid(), CPhotoItemPane::kColValue, titleRow);
        QTest::keyClick(pane.grid(), Qt::Key_F2);
        QTest::keyClick(focused(pane.grid()), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused(pane.grid()), Qt::Key_Delete);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.grid()->IsEditing() && screen.isActiveWindow(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("teibou")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit == QStringLiteral("ていぼう"); }, 20000)) << events.preedit.toStdString();
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.preedit.isEmpty() && events.preedit != QStringLiteral("ていぼう"); }, 20000));
        word = events.preedit;
        const QPoint at = pane.grid()->viewport()->mapToGlobal(cellCentre(pane.grid(), CPhotoItemPane::kColValue, locationRow));
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.grid()->ActiveRow() == locationRow; }, 20000)) << "the click reached the place's cell";
        // The engine's own commit, if any, comes over its bus: it is waited for a while.
        (void)QTest::qWaitFor([&] { return events.commits.size() > 1; }, 3000);
        settleEvents();
        if (pane.grid()->IsEditing()) QTest::keyClick(focused(pane.grid()), Qt::Key_Return);
        settleEvents();
        EXPECT_EQ(cell(pane, PhotoItemRows::kTitle), word);
        EXPECT_EQ(cell(pane, PhotoItemRows::kLocation), location) << "the method committed " << events.commits.join(u'|').toStdString();
    }));
    EXPECT_FALSE(word.isEmpty());
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg&, CPhotoItemPane& pane) {
        EXPECT_EQ(cell(pane, PhotoItemRows::kTitle), word);
        EXPECT_EQ(cell(pane, PhotoItemRows::kLocation), location);
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// ヘッダー情報入力: a word still being converted on a cell when OK is clicked, before Enter, is
// the cell's text, once; so too when another cell was clicked first.
TEST_F(IbusRoadChild, AWordConvertedWithMozcOnAHeaderCellWhenOKIsClickedIsTheCells)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QList<HeaderTableRow> rows;
    for (const char* title : {"工事名", "測点", "備考"}) {
        HeaderTableRow r;
        r.attribute = QStringLiteral("共有なし");
        r.title = QString::fromUtf8(title);
        r.rowHeight = 6;
        r.text = QStringLiteral("old");
        rows << r;
    }
    for (const bool otherCellFirst : {false, true}) {
        SCOPED_TRACE(otherCellFirst ? "another cell clicked, then OK" : "OK");
        ASSERT_NO_FATAL_FAILURE(ibusroad::waitForTheMethod());
        MethodEvents events;
        CHeaderTableDlg dlg(rows, frame());
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QTableWidget* grid = dlg.grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 2)).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus() && grid->currentRow() == 1 && dlg.isActiveWindow(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("kouji")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit == QStringLiteral("こうじ"); }, 20000)) << events.preedit.toStdString();
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.preedit.isEmpty() && events.preedit != QStringLiteral("こうじ"); }, 20000));
        const QString word = events.preedit;
        ASSERT_TRUE(events.commits.isEmpty()) << events.commits.join(u'|').toStdString();
        if (otherCellFirst) {
            ASSERT_NO_FATAL_FAILURE(clickAt(grid->viewport(), grid->visualItemRect(grid->item(2, 2)).center()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return grid->currentRow() == 2; }, 20000)) << "the click reached the cell";
            (void)QTest::qWaitFor([&] { return !events.commits.isEmpty(); }, 3000);
            settleEvents();
        }
        QPushButton* ok = nullptr;
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) ok = b;
        ASSERT_TRUE(ok);
        ASSERT_NO_FATAL_FAILURE(clickAt(ok, ok->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isVisible(); }, 20000)) << "the click reached OK";
        // The engine's own commit, if any, comes over its bus before its answer to a key typed now.
        ASSERT_NO_FATAL_FAILURE(ibusroad::waitForTheMethod());
        settleEvents();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.texts(), (QStringList{QStringLiteral("old"), word, QStringLiteral("old")}))
            << "the method committed " << events.commits.join(u'|').toStdString();
    }
}

// 工種名称変更 (a folder's new name) and 検索条件: a word still being converted when OK is
// clicked, before Enter, is the field's text, once.
TEST_F(IbusRoadChild, AWordConvertedWithMozcWhenOKIsClickedIsTheNameOrTheSearchText)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QString renamed;
    CFolderNameDlg rename(frame());
    rename.Setup(CFolderNameDlg::ID_RENAME, 0, true, QStringLiteral("old"));
    rename.SetAcceptFunction([&](QString* name) {
        renamed = *name;
        return 1;
    });
    const QString base = doc()->GetAlbumFolder().endsWith(u'/') ? doc()->GetAlbumFolder() : doc()->GetAlbumFolder() + u'/';
    CSearchConditionDlg search(frame(), nullptr, base, doc()->GetStandardFolder(), doc()->GetStandardDbName());
    const struct {
        const char* name;
        QDialog* dialog;
        std::function<QString()> taken;
    } cases[] = {{"工種名称変更", &rename, [&] { return renamed; }}, {"検索条件", &search, [&] { return search.GetSearchText(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ibusroad::waitForTheMethod());
        MethodEvents events;
        c.dialog->show();
        c.dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.dialog));
        auto* field = c.dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        field->setText(QStringLiteral("old"));
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_End);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus() && c.dialog->isActiveWindow(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("kouji")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit == QStringLiteral("こうじ"); }, 20000)) << events.preedit.toStdString();
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.preedit.isEmpty() && events.preedit != QStringLiteral("こうじ"); }, 20000));
        const QString word = events.preedit;
        QPushButton* ok = nullptr;
        for (QPushButton* b : c.dialog->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) ok = b;
        ASSERT_TRUE(ok && ok->isEnabled());
        const QPoint at = ok->mapToGlobal(ok->rect().center());
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.dialog->isVisible(); }, 20000)) << "the click reached OK";
        ASSERT_NO_FATAL_FAILURE(ibusroad::waitForTheMethod());
        settleEvents();
        EXPECT_EQ(c.dialog->result(), QDialog::Accepted);
        EXPECT_EQ(c.taken(), QStringLiteral("old") + word) << "the method committed " << events.commits.join(u'|').toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The print dialog's page range and 印刷部数 take the digits mozc commits (full width): the job
// is set to what was typed; a word the field cannot take leaves it showing the value the job gets.
TEST_F(IbusRoadChild, DigitsTypedWithMozcIntoThePrintDialogAreTheJobs)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::home().filePath(QStringLiteral("album.pdf")));
    printer.setFromTo(1, 6);
    QPrintDialog dialog(&printer, frame());
    dialog.setMinMax(1, 6);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
    auto* from = dialog.findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
    auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
    ASSERT_TRUE(range && from && to && copies);
    // The options come up with the dialog's "Options >>" button.
    if (!copies->isVisibleTo(&dialog))
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text().contains(QLatin1String(">>"))) QTest::mouseClick(b, Qt::LeftButton);
    range->click();
    settleEvents();
    MethodEvents events;
    const struct {
        const char* name;
        QSpinBox* field;
        const char* typed;
        int value;
    } cases[] = {{"to", to, "4", 4}, {"from", from, "3", 3}, {"copies", copies, "3", 3}, {"あ into copies: refused", copies, "a", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.field->isVisible() && c.field->isEnabled());
        c.field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.field->hasFocus() && dialog.isActiveWindow(); }, 10000));
        c.field->selectAll();
        events.preedit.clear();
        events.commits.clear();
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QString::fromLatin1(c.typed)}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.preedit.isEmpty(); }, 20000)) << "the method shows what is typed";
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.commits.isEmpty(); }, 20000));
        settleEvents();
        EXPECT_EQ(c.field->value(), c.value) << "mozc committed " << events.commits.join(u'|').toStdString();
        EXPECT_EQ(c.field->text(), QString::number(c.value));
    }
    dialog.accept();
    EXPECT_EQ(printer.fromPage(), 3);
    EXPECT_EQ(printer.toPage(), 4);
    EXPECT_EQ(printer.copyCount(), 3);
}

// 工事情報: digits typed with mozc on into 工事実績システム登録番号 and deleted again with
// BackSpace leave the field as it was, after a click on 発注年度 too and in the work after OK.
TEST_F(IbusRoadChild, APreeditDeletedWithBackSpaceLeavesNothingInItsField)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    MethodEvents events;
    QString before;
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* page = showTab(sheet, tabOf(sheet, 0));
        ASSERT_TRUE(page);
        auto* number = page->findChild<QLineEdit*>(QStringLiteral("1062"));
        auto* yearBox = page->findChild<QComboBox*>(QStringLiteral("1048"));
        ASSERT_TRUE(number && yearBox && yearBox->lineEdit());
        before = number->text();
        QTest::mouseClick(number, Qt::LeftButton);
        QTest::keyClick(number, Qt::Key_End);
        ASSERT_TRUE(QTest::qWaitFor([&] { return number->hasFocus() && sheet.isActiveWindow(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("2025")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit == QStringLiteral("２０２５"); }, 20000)) << events.preedit.toStdString();
        for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("BackSpace")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit.isEmpty(); }, 20000)) << events.preedit.toStdString();
        settleEvents();
        EXPECT_EQ(number->text(), before) << "the field looks as before";
        ASSERT_NO_FATAL_FAILURE(clickAt(yearBox, yearBox->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return yearBox->hasFocus(); }, 20000)) << "the click reached 発注年度";
        settleEvents();
        EXPECT_EQ(number->text(), before) << "the method committed " << events.commits.join(u'|').toStdString();
        QPushButton* ok = okButton(sheet);
        ASSERT_TRUE(ok);
        ASSERT_NO_FATAL_FAILURE(clickAt(ok, ok->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible() || !messages.isEmpty(); }, 20000)) << "the click reached OK";
        if (sheet.isVisible()) sheet.reject();
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* page = showTab(sheet, tabOf(sheet, 0));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("1062"))->text(), before);
        sheet.reject();
    }));
}

// 工事情報: a word still shown by mozc when the user clicks inside its own field (to move the
// caret) lands there once: 工事名称 converted, 発注年度 in full-width digits.
TEST_F(IbusRoadChild, AWordPendingWhenItsOwnFieldIsClickedLandsOnce)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    MethodEvents events;
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* page = showTab(sheet, tabOf(sheet, 0));
        ASSERT_TRUE(page);
        auto* name = page->findChild<QLineEdit*>(QStringLiteral("1051"));
        auto* yearBox = page->findChild<QComboBox*>(QStringLiteral("1048"));
        ASSERT_TRUE(name && yearBox && yearBox->lineEdit());
        // The whole word shown before the click: "こうｊ" has as many characters as "こうじ", and a
        // slow machine shows it while the last key is still on its way.
        const struct {
            QLineEdit* field;
            const char* typed;
            QString shown;
            bool convert;
        } cases[] = {{name, "kouji", QStringLiteral("こうじ"), true}, {yearBox->lineEdit(), "2022", QStringLiteral("2022"), false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            typeIntoField(c.field, QString());
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() && (QApplication::focusWidget() == c.field || QApplication::focusWidget()->isAncestorOf(c.field)) && sheet.isActiveWindow(); }, 10000));
            events.preedit.clear();
            events.commits.clear();
            ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QString::fromLatin1(c.typed)}));
            const rz::HalfWidthForm form = c.convert ? rz::HalfWidthForm::AsTyped : rz::HalfWidthForm::Number;
            ASSERT_TRUE(QTest::qWaitFor([&] { return rz::halfWidthText(events.preedit, form) == c.shown; }, 60000)) << events.preedit.toStdString();
            if (c.convert) {
                ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
                ASSERT_TRUE(QTest::qWaitFor([&] { return !events.preedit.isEmpty() && events.preedit != QStringLiteral("こうじ"); }, 60000));
            }
            const QString word = rz::halfWidthText(events.preedit, form);
            ASSERT_NO_FATAL_FAILURE(clickAt(c.field, QPoint(2, c.field->height() / 2)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit.isEmpty() && !events.commits.isEmpty(); }, 60000)) << "the click ended the composition";
            // Whatever the method sends after the click (its engine's copy) comes before this.
            ASSERT_NO_FATAL_FAILURE(ibusroad::waitForTheMethodIn(c.field));
            EXPECT_EQ(c.field->text(), word) << "the method committed " << events.commits.join(u'|').toStdString();
        }
        sheet.reject();
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// 工事情報: 工期終了日 typed with slashes through mozc ("2025/4/1" shows as "２０２５・４・１") is
// taken as typed and stored; so is 受注者コード typed in full width.
TEST_F(IbusRoadChild, ADateTypedWithSlashesAndACodeThroughMozcAreStored)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    MethodEvents events;
    const struct {
        int slot;
        const char* control;
        const char* typed;
        QString shown;
        QString stored;
    } cases[] = {{5, "1251", "1234", QStringLiteral("1234"), QStringLiteral("1234")},
                 {1, "1063", "2025/4/1", QStringLiteral("2025/4/1"), QStringLiteral("2025-04-01")}};
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            CWorkInfoPage* page = showTab(sheet, tabOf(sheet, c.slot));
            ASSERT_TRUE(page) << messages.join(u'|').toStdString();
            auto* field = page->findChild<QLineEdit*>(QLatin1String(c.control));
            ASSERT_TRUE(field && field->isVisible());
            typeIntoField(field, QString());
            ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus() && sheet.isActiveWindow(); }, 10000));
            events.preedit.clear();
            events.commits.clear();
            ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QString::fromLatin1(c.typed)}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit.size() == qsizetype(strlen(c.typed)); }, 60000)) << events.preedit.toStdString();
            ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !events.commits.isEmpty(); }, 60000));
            settleEvents();
            EXPECT_EQ(field->text(), c.shown) << "mozc committed " << events.commits.join(u'|').toStdString();
        }
        QPushButton* ok = okButton(sheet);
        ASSERT_TRUE(ok);
        ASSERT_NO_FATAL_FAILURE(clickAt(ok, ok->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible() || !messages.isEmpty(); }, 60000)) << "the click reached OK";
        if (sheet.isVisible()) sheet.reject();
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        for (const auto& c : cases) {
            CWorkInfoPage* page = showTab(sheet, tabOf(sheet, c.slot));
            ASSERT_TRUE(page);
            EXPECT_EQ(page->findChild<QLineEdit*>(QLatin1String(c.control))->text(), c.stored);
        }
        sheet.reject();
    }));
}

TEST(RealInputMethodRoad, AWordConvertedWithIbusAndMozcLandsOnceInItsPhoto)
{
    if (qEnvironmentVariableIsSet(kChild)) GTEST_SKIP() << "the run as the method's user";
    if (geteuid() != 0) GTEST_SKIP() << "the input method runs as a user made for it, which takes root";
    if (const QString lack = missing(); !lack.isEmpty()) GTEST_SKIP() << "not installed: " << lack.toStdString();
    const QString user = QString::fromLatin1(kUser);
    if (!getpwnam(kUser)) {
        const int made = QProcess::execute(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                                                                        QStringLiteral("/usr/sbin/nologin"), user});
        if (made != 0 || !getpwnam(kUser)) GTEST_SKIP() << "cannot make the user " << kUser;
    }
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "cannot make a process namespace here";
    const passwd* pw = getpwnam(kUser);
    ASSERT_TRUE(pw);
    // The user's home: the method's settings (mozc on at its start) and its bus address.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), pw->pw_uid, pw->pw_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0700), 0);

    // An X display of its own.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    QByteArray display;
    while (!display.contains('\n') && xvfb.waitForReadyRead(20000)) display += xvfb.readAllStandardOutput();
    display = display.trimmed();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb gave no display";

    const QString script = QStringLiteral(R"sh(
set -u
mkdir -p "$XDG_CONFIG_HOME/mozc"
printf 'engines {\n  name : "mozc-jp"\n  longname : "Mozc"\n  layout : "default"\n  layout_variant : ""\n  layout_option : ""\n  rank : 80\n}\nactive_on_launch: True\n' > "$XDG_CONFIG_HOME/mozc/ibus_config.textproto"
ibus-daemon --daemonize --replace --panel=disable || exit 3
i=0
# (ibus engine may set the engine and still exit 1)
until ibus engine mozc-jp 2>/dev/null; [ "$(ibus engine 2>/dev/null)" = mozc-jp ]; do
  i=$((i + 1)); [ $i -lt 200 ] || { echo "ibus took no engine mozc-jp" >&2; ibus exit; exit 3; }
  sleep 0.1
done
# The program's own configuration folder is elsewhere: the toolkit is told where the bus is.
for f in "$XDG_CONFIG_HOME"/ibus/bus/*; do export IBUS_ADDRESS_FILE="$f"; done
"$0" --gtest_filter=IbusRoadChild.*
rc=$?
# The layout program's fields, in the same session.
"$1" --gtest_filter='LayoutIbusRoadChild.*:HeaderIbusRoadChild.*'
layout=$?
[ $rc -ne 0 ] || rc=$layout
ibus exit
exit $rc
)sh");
    // This test program and what it reads, where the method's user reaches them: the build and
    // source trees may lie where only their owner does (a clone in mktemp -d).
    const QString self = TestEnv::copyForOtherUsers(QCoreApplication::applicationFilePath(), home.path());
    ASSERT_FALSE(self.isEmpty());
    const QString layoutChild = TestEnv::copyForOtherUsers(QStringLiteral(RZ_LAYOUT_IBUS_CHILD), home.path());
    ASSERT_FALSE(layoutChild.isEmpty());
    QStringList env = {QStringLiteral("HOME=") + home.path(), QStringLiteral("XDG_CONFIG_HOME=") + home.path() + QStringLiteral("/.config"),
                       QStringLiteral("DISPLAY=:") + QString::fromLatin1(display), QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("QT_IM_MODULE=ibus"),
                       QStringLiteral("LANG=C.UTF-8"), QString::fromLatin1(kChild) + QStringLiteral("=1"),
                       QStringLiteral("PATH=") + qEnvironmentVariable("PATH")};
    for (const char* name : {"RZ_TEST_DATA", "RZ_SHIPPED_PROGRAM_DIR"})
        if (qEnvironmentVariableIsSet(name)) {
            const QString copy = TestEnv::copyForOtherUsers(qEnvironmentVariable(name), home.path() + u'/' + QLatin1String(name));
            ASSERT_FALSE(copy.isEmpty()) << name;
            env << QString::fromLatin1(name) + u'=' + copy;
        }
    // The session's bus listens in the user's home, not in /tmp as the system's session
    // configuration has it: a bus the namespace's end kills before it removes its socket leaves
    // nothing behind.
    QFile systemBus(QStringLiteral("/usr/share/dbus-1/session.conf"));
    ASSERT_TRUE(systemBus.open(QIODevice::ReadOnly));
    QString busConfig = QString::fromUtf8(systemBus.readAll());
    static const QRegularExpression listen(QStringLiteral("<listen>[^<]*</listen>"));
    ASSERT_TRUE(busConfig.contains(listen)) << "the session bus configuration names no address";
    busConfig.replace(listen, QStringLiteral("<listen>unix:dir=%1</listen>").arg(home.path().toHtmlEscaped()));
    const QString busConfigFile = home.path() + QStringLiteral("/session-bus.conf");
    QFile busFile(busConfigFile);
    ASSERT_TRUE(busFile.open(QIODevice::WriteOnly) && busFile.write(busConfig.toUtf8()) > 0);
    busFile.close();
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(home.path());
    // In a process namespace of its own: whatever the method leaves running (mozc's server) ends
    // with the run.
    child.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"), QStringLiteral("--kill-child"), QStringLiteral("--"),
                                                       QStringLiteral("runuser"), QStringLiteral("-u"), user, QStringLiteral("--"), QStringLiteral("env"), QStringLiteral("-i")}
                                               + env
                                               + QStringList{QStringLiteral("dbus-run-session"), QStringLiteral("--config-file=") + busConfigFile, QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script, self, layoutChild});
    ASSERT_TRUE(child.waitForStarted(10000));
    // The child's end is waited for, however long a loaded machine makes its run: the entry's own
    // limit is the bound.
    const bool finished = child.waitForFinished(-1);
    const QString output = QString::fromUtf8(child.readAll());
    if (!finished) child.kill();
    xvfb.terminate();
    xvfb.waitForFinished(10000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 8 tests"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 3 tests"))) << "the layout program's: " << output.toStdString();
}
