// Text typed through a Japanese input method, sent as the platform's input method sends it: the
// composition's pre-edits, then its commit, to the application's focus object; the method answers
// the program's commit and reset and moves of the focus at once (as fcitx5) or later, over its
// bus (as ibus). The number fields, the detail screen's button row and the header table's grid.
#include "roadfixture.h"

#include "apreferencemain.h"
#include "apreferencepages.h"
#include "brightnessdlg.h"
#include "buildingworksdlg.h"
#include "constructionvaluedlg.h"
#include "halfwidthnumber.h"
#include "headertableinput.h"
#include "inputmethodstandin.h"
#include "messagebeep.h"
#include "numcombobox.h"
#include "numedit.h"
#include "phototextpane.h"
#include "printsettingsdlg.h"
#include "qstringprint.h"
#include "spreadsheetex.h"
#include "workinfopage.h"
#include "workinfosheet.h"
#include "zoompagesdlg.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

using namespace road;

namespace {
// What an input method sends and asks, to whatever has the focus.
QObject* focusObject() { return QGuiApplication::focusObject(); }

bool takesInputMethod(QObject* o)
{
    if (!o) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(o, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// The desktop's input method as the user works it: pre-edits and commits into the focus object,
// through the stand-in that is the program's input context (so that it also answers the
// program's commits and resets and the moves of the focus, at once or later as set).
class InputMethod {
public:
    explicit InputMethod(InputMethodStandIn::Answer answer = InputMethodStandIn::Answer::AtOnce) : m_standIn(InputMethodStandIn::instance())
    {
        if (!m_standIn) return;
        m_standIn->answer = answer;
        m_interrupted = m_standIn->interrupted;
    }
    void preedit(const QString& text)
    {
        ASSERT_TRUE(m_standIn) << "the stand-in is the program's input context";
        ASSERT_TRUE(focusObject());
        m_standIn->preedit(text);
        QCoreApplication::processEvents();
    }
    void commit(const QString& text)
    {
        ASSERT_TRUE(m_standIn) << "the stand-in is the program's input context";
        ASSERT_TRUE(focusObject());
        m_standIn->commitText(text);
        QCoreApplication::processEvents();
    }
    // Each pre-edit in turn, then the commit.
    void compose(const QStringList& preedits, const QString& committed)
    {
        for (const QString& p : preedits) ASSERT_NO_FATAL_FAILURE(preedit(p));
        ASSERT_NO_FATAL_FAILURE(commit(committed));
    }
    // Compositions the program or a move of the focus ended since this began.
    int interrupted() const { return m_standIn ? m_standIn->interrupted - m_interrupted : 0; }

private:
    QPointer<InputMethodStandIn> m_standIn;
    int m_interrupted = 0;
};

// A header table of three rows (工事名, 測点, 備考), each holding "old".
QList<HeaderTableRow> threeHeaderRows()
{
    QList<HeaderTableRow> rows;
    for (const char* title : {"工事名", "測点", "備考"}) {
        HeaderTableRow r;
        r.attribute = QStringLiteral("共有なし");
        r.title = QString::fromUtf8(title);
        r.rowHeight = 6;
        r.text = QStringLiteral("old");
        rows << r;
    }
    return rows;
}

class InputMethodRoad : public StartedSampleWork {
protected:
    static void showActive(QWidget* w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        settleEvents();
    }
    // 工事情報's control of a page (a list box's line: the field the method writes into).
    static QLineEdit* workInfoField(CWorkInfoSheet& sheet, int slot, const char* control)
    {
        CWorkInfoPage* page = showTab(sheet, tabOf(sheet, slot));
        if (!page) return nullptr;
        QWidget* w = page->findChild<QWidget*>(QLatin1String(control));
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
        return qobject_cast<QLineEdit*>(w);
    }
};
}  // namespace

// Every number field, in the dialogs that have them, takes digits the input method commits
// (full-width digits, point and minus sign as their ASCII forms) and refuses anything else as a
// typed letter is refused: a beep and no change.
TEST_F(InputMethodRoad, EveryNumberFieldTakesDigitsCommittedByTheInputMethod)
{
    CConstructionValueDlg construction(frame());
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    CBrightnessDlg brightness(picture, frame());
    CXmlOutputDlg delivery(frame());
    CSubmissionOutputDlg building(frame());
    CAPreferenceMain preferences(doc(), frame());
    CPrintSettingDlg print(albumView(), 4, frame());
    CZoomPagesDlg zoom(frame());
    const struct {
        const char* name;
        QWidget* dialog;
    } dialogList[] = {{"施工管理値入力", &construction}, {"明るさ", &brightness},   {"提出データ作成", &delivery},
                      {"提出データの作成", &building},   {"環境設定", &preferences}, {"印刷設定", &print},
                      {"ズーム", &zoom}};
    int fields = 0;
    for (const auto& d : dialogList) {
        SCOPED_TRACE(d.name);
        ASSERT_NO_FATAL_FAILURE(showActive(d.dialog));
        // The fields switched on as the user switches them on: the auto-save page and its box,
        // 分割 of the delivery.
        if (d.dialog == &preferences) {
            preferences.SetActivePage(preferences.GetPageCount() - 1);
            ASSERT_EQ(preferences.GetActivePage(), preferences.autoSavePage());
            settleEvents();
            if (!preferences.autoSavePage()->interval()->isEnabled()) preferences.autoSavePage()->enabled()->click();
        }
        if (d.dialog == &delivery && !delivery.mediaSize()->isEnabled()) delivery.split()->click();
        if (d.dialog == &building && !building.mediaSize()->isEnabled()) building.split()->click();
        if (auto* total = print.findChild<QCheckBox*>(QStringLiteral("1065")); d.dialog == &print && total && !total->isChecked()) total->click();
        const QList<CNumEdit*> edits = d.dialog->findChildren<CNumEdit*>();
        ASSERT_FALSE(edits.isEmpty());
        for (CNumEdit* edit : edits) {
            SCOPED_TRACE(edit->objectName().toStdString());
            if (!edit->isVisible()) continue;
            ASSERT_TRUE(edit->isEnabled());
            settleEvents();
            // Without a window manager X may hand the focus back to the root window on its own
            // time after a dialog was made active (seen on a loaded machine), and the toolkit may
            // take the application for inactive while X still has the focus on the dialog (asked
            // for that focus again, X changes nothing and tells nothing): the dialog is shown
            // anew, which X focuses and tells, and the click made again.
            for (int again = 0; again < 5; ++again) {
                if (!d.dialog->isActiveWindow()) {
                    d.dialog->hide();
                    settleEvents();
                    ASSERT_NO_FATAL_FAILURE(showActive(d.dialog));
                }
                QTest::mouseClick(edit, Qt::LeftButton);
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(edit, Qt::Key_Delete);
                settleEvents();
                if (edit->hasFocus()) break;
            }
            ASSERT_TRUE(edit->hasFocus()) << "active " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->windowTitle()) : "none");
            ASSERT_TRUE(takesInputMethod(focusObject())) << "the input method can be on in the field";
            ++fields;
            const bool negative = edit->IsCharAllowed(u'-', 0);
            const bool decimal = edit->IsCharAllowed(u'.', 0);
            InputMethod im;
            // Values every field holds as they are (the brightness dialog sets a gamma above 5 back).
            ASSERT_NO_FATAL_FAILURE(im.compose({QStringLiteral("３")}, QStringLiteral("３")));
            QString expected = QStringLiteral("3");
            EXPECT_EQ(edit->text(), expected);
            if (decimal) {
                ASSERT_NO_FATAL_FAILURE(im.compose({QStringLiteral("．")}, QStringLiteral("．")));
                expected += u'.';
                EXPECT_EQ(edit->text(), expected);
            }
            ASSERT_NO_FATAL_FAILURE(im.compose({QStringLiteral("５")}, QStringLiteral("５")));
            expected += u'5';
            EXPECT_EQ(edit->text(), expected);
            if (negative) {
                QTest::keyClick(edit, Qt::Key_Home);
                ASSERT_NO_FATAL_FAILURE(im.commit(QStringLiteral("－")));
                expected.prepend(u'-');
                EXPECT_EQ(edit->text(), expected);
            }
            QTest::keyClick(edit, Qt::Key_End);
            // Letters and signs the field cannot hold: a beep, nothing in the field.
            for (const QString& refused : {QStringLiteral("あ"), QStringLiteral("１あ"), QStringLiteral("ａ"), QStringLiteral("。")}) {
                const int beeps = MessageBeepCount();
                ASSERT_NO_FATAL_FAILURE(im.compose({refused}, refused));
                EXPECT_EQ(edit->text(), expected) << refused.toStdString();
                EXPECT_GT(MessageBeepCount(), beeps) << refused.toStdString();
            }
            // A minus sign after the first place, a second point: refused as typed.
            const int beeps = MessageBeepCount();
            ASSERT_NO_FATAL_FAILURE(im.commit(decimal ? QStringLiteral("．") : QStringLiteral("－")));
            EXPECT_EQ(edit->text(), expected);
            EXPECT_GT(MessageBeepCount(), beeps);
            EXPECT_EQ(im.interrupted(), 0);
        }
        d.dialog->hide();
    }
    EXPECT_GE(fields, 15) << "施工管理値 2, 明るさ 3, two media sizes, interval, margins 4, pages 2, zoom";
}

// A word still being converted when a button of the detail screen's row is clicked (they take no
// focus, so nothing else ends the composition) goes into the field it was typed in, for the photo
// it was typed for: in 説明文 and in the title's cell, before |<< or >>| moves on and before
// 閉じる closes; nothing of it reaches another photo.
TEST_F(InputMethodRoad, AWordStillBeingConvertedWhenARowButtonIsClickedStaysWithItsPhoto)
{
    using namespace gridtyping;
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const auto showTab = [](CPhotoDetailDlg& screen, int tab) {
        auto* tabs = screen.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
        settleEvents();
    };
    const auto button = [](CPhotoDetailDlg& screen, const QString& caption) -> QPushButton* {
        for (QPushButton* b : screen.findChildren<QPushButton*>())
            if (b->text() == caption) return b;
        return nullptr;
    };
    const auto title = [](CPhotoItemPane& pane) { return pane.grid()->CellText(CPhotoItemPane::kColValue, pane.RowOfItem(PhotoItemRows::kTitle)); };
    // A word of its own for each case: one that reached another photo is told from the words
    // typed there before.
    const QStringList words = {QStringLiteral("護岸"), QStringLiteral("堤防"), QStringLiteral("水路"), QStringLiteral("側溝"),
                               QStringLiteral("舗装"), QStringLiteral("橋梁"), QStringLiteral("擁壁"), QStringLiteral("床版"),
                               QStringLiteral("法面"), QStringLiteral("盛土"), QStringLiteral("切土"), QStringLiteral("暗渠"),
                               QStringLiteral("縁石"), QStringLiteral("路盤"), QStringLiteral("築堤"), QStringLiteral("護床"),
                               QStringLiteral("根固"), QStringLiteral("水門")};
    const struct {
        const char* button;
        bool description;  // 説明文; else the title's cell
    } buttons[] = {{">>|", true}, {"|<<", true}, {"閉じる", true}, {">>|", false}, {"|<<", false}, {"閉じる", false}};
    struct Case {
        const char* button;
        bool description;
        InputMethodStandIn::Answer answer;
    };
    QList<Case> cases;
    for (const auto answer : {InputMethodStandIn::Answer::AtOnce, InputMethodStandIn::Answer::Later, InputMethodStandIn::Answer::AtOnceAndLater})
        for (const auto& b : buttons) cases.append({b.button, b.description, answer});
    int row = 0;
    ASSERT_LE(cases.size(), words.size());
    for (const auto& c : cases) {
        const QString word = words[int(&c - cases.data())];
        const QStringList preedits = {QStringLiteral("か"), QStringLiteral("かん"), word};
        SCOPED_TRACE(std::string(c.button) + (c.description ? " 説明文" : " title") +
                     (c.answer == InputMethodStandIn::Answer::AtOnce ? ", the method's commit at once"
                      : c.answer == InputMethodStandIn::Answer::Later ? ", the method's commit later"
                                                                      : ", the method's commit at once and again later"));
        const int lateBefore = InputMethodStandIn::instance() ? InputMethodStandIn::instance()->lateCommits : 0;
        row = (row + 1) % list->count();
        qint32 photo = list->GetRowPhotoId(row);
        QString before;
        QString elsewhere;  // the text shown for the photo the screen moved to
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, row, [&](CPhotoDetailDlg& screen, CPhotoItemPane& pane) {
            ASSERT_EQ(screen.GetCurrentPhotoId(), quint32(photo));
            // |<< from a later folder: the screen goes on to it first.
            if (std::string(c.button) == "|<<") {
                QTest::mouseClick(button(screen, QStringLiteral(">>|")), Qt::LeftButton);
                settleEvents();
                ASSERT_NE(screen.GetCurrentPhotoId(), quint32(photo)) << "the sample has a second folder";
                photo = qint32(screen.GetCurrentPhotoId());
            }
            InputMethod im(c.answer);
            if (c.description) {
                showTab(screen, 1);
                QTextEdit* editor = screen.GetTextPane()->editor();
                QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
                QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
                ASSERT_EQ(focusObject(), editor);
                before = editor->toPlainText();
            } else {
                showTab(screen, 0);
                const int titleRow = pane.RowOfItem(PhotoItemRows::kTitle);
                ASSERT_GE(titleRow, 1);
                clickUnlessActive(pane.grid(), CPhotoItemPane::kColValue, titleRow);
                QTest::keyClick(pane.grid(), Qt::Key_F2);
                QTest::keyClick(focused(pane.grid()), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(focused(pane.grid()), Qt::Key_Delete);
                settleEvents();
            }
            for (const QString& p : preedits) ASSERT_NO_FATAL_FAILURE(im.preedit(p));
            if (std::string(c.button) == "閉じる") return;  // the screen is closed with it
            QPushButton* b = button(screen, QString::fromUtf8(c.button));
            ASSERT_TRUE(b && b->isEnabled());
            QTest::mouseClick(b, Qt::LeftButton);
            settleEvents();
            // Whatever arrived in the cell is stored with the photo shown now.
            if (!c.description && pane.grid()->IsEditing()) QTest::keyClick(focused(pane.grid()), Qt::Key_Return);
            if (screen.GetCurrentPhotoId() != quint32(photo)) elsewhere = c.description ? screen.GetTextPane()->editor()->toPlainText() : title(pane);
        }));
        EXPECT_FALSE(elsewhere.contains(word)) << elsewhere.toStdString();
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, row, [&](CPhotoDetailDlg& screen, CPhotoItemPane& pane) {
            if (std::string(c.button) == "|<<") {
                QTest::mouseClick(button(screen, QStringLiteral(">>|")), Qt::LeftButton);
                settleEvents();
            }
            ASSERT_EQ(screen.GetCurrentPhotoId(), quint32(photo));
            if (c.description) {
                showTab(screen, 1);
                EXPECT_EQ(screen.GetTextPane()->editor()->toPlainText(), before + word);
            } else {
                EXPECT_EQ(title(pane), word);
            }
        }));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        messages.clear();
        if (c.answer != InputMethodStandIn::Answer::AtOnce)
            EXPECT_GT(InputMethodStandIn::instance()->lateCommits, lateBefore) << "the method's own commit came, later";
    }
}

// A word still being converted in a photo's cell when the user clicks another cell is the first
// cell's, once: the method's commit as the focus leaves, and its late copy of the same word
// (as the toolkit's ibus plugin sends, once its engine is reset) never opens the clicked cell.
TEST_F(InputMethodRoad, AWordStillBeingConvertedWhenAnotherFieldIsClickedStaysInItsField)
{
    using namespace gridtyping;
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const auto cell = [](CPhotoItemPane& pane, qint32 item) { return pane.grid()->CellText(CPhotoItemPane::kColValue, pane.RowOfItem(item)); };
    const struct {
        InputMethodStandIn::Answer answer;
        const char* name;
        QString word;
    } cases[] = {{InputMethodStandIn::Answer::AtOnce, "the method's commit at once", QStringLiteral("縁石")},
                 {InputMethodStandIn::Answer::AtOnceAndLater, "the method's commit at once and again later", QStringLiteral("路盤")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString location;
        const qsizetype reachedBefore = InputMethodStandIn::instance() ? InputMethodStandIn::instance()->lateCopiesReached.size() : 0;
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
            InputMethod im(c.answer);
            clickUnlessActive(pane.grid(), CPhotoItemPane::kColValue, titleRow);
            QTest::keyClick(pane.grid(), Qt::Key_F2);
            QTest::keyClick(focused(pane.grid()), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(focused(pane.grid()), Qt::Key_Delete);
            settleEvents();
            for (const QString& p : {QStringLiteral("て"), QStringLiteral("てい"), c.word}) ASSERT_NO_FATAL_FAILURE(im.preedit(p));
            QTest::mouseClick(pane.grid()->viewport(), Qt::LeftButton, {}, cellCentre(pane.grid(), CPhotoItemPane::kColValue, locationRow));
            settleEvents();
            EXPECT_EQ(im.interrupted(), 1) << "the click ended the composition";
            // Whatever arrived in the clicked cell is stored.
            if (pane.grid()->IsEditing()) QTest::keyClick(focused(pane.grid()), Qt::Key_Return);
            settleEvents();
            EXPECT_EQ(cell(pane, PhotoItemRows::kTitle), c.word);
            EXPECT_EQ(cell(pane, PhotoItemRows::kLocation), location);
        }));
        ASSERT_TRUE(InputMethodStandIn::instance());
        EXPECT_EQ(InputMethodStandIn::instance()->lateCopiesReached.size(), reachedBefore)
            << "the late copy of the word reached " << InputMethodStandIn::instance()->lateCopiesReached.join(u' ').toStdString();
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg&, CPhotoItemPane& pane) {
            EXPECT_EQ(cell(pane, PhotoItemRows::kTitle), c.word);
            EXPECT_EQ(cell(pane, PhotoItemRows::kLocation), location);
        }));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        messages.clear();
    }
}

// ヘッダー情報入力: the input method can be on while the grid has the focus, and a composition
// typed onto a selected cell opens the cell's edit box and arrives in it whole, the focus moving
// into the box only once it is committed; the text is the cell's after OK.
TEST_F(InputMethodRoad, ACompositionTypedOntoAHeaderCellArrivesWholeInItsEditBox)
{
    QList<HeaderTableRow> rows = threeHeaderRows();
    const struct {
        const char* name;
        QStringList preedits;
        QString committed;
        QString typedAfter;  // keys typed once it is committed
    } cases[] = {
        {"romaji converted", {"k", "こ", "こう", "こうj", "こうじ", "工事"}, QStringLiteral("工事"), QStringLiteral("A")},
        {"a commit without pre-edit", {}, QStringLiteral("王子"), QString()},
        {"full-width letters", {"ｋ", "ｋｍ"}, QStringLiteral("ｋｍ"), QStringLiteral("2")},
    };
    CHeaderTableDlg dlg(rows, frame());
    ASSERT_NO_FATAL_FAILURE(showActive(&dlg));
    QTableWidget* grid = dlg.grid();
    QStringList expected = {QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old")};
    for (int i = 0; i < 3; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(i, 2)).center());
        settleEvents();
        ASSERT_EQ(focusObject(), grid);
        EXPECT_TRUE(takesInputMethod(grid)) << "the input method can be switched on over the grid";
        InputMethod im;
        for (const QString& p : c.preedits) {
            ASSERT_NO_FATAL_FAILURE(im.preedit(p));
            EXPECT_TRUE(dlg.editBox()->isVisible());
            // The candidates come up at the box, not somewhere over the grid.
            QInputMethodQueryEvent query(Qt::ImCursorRectangle);
            QCoreApplication::sendEvent(focusObject(), &query);
            const QRect caret = query.value(Qt::ImCursorRectangle).toRect();
            const QWidget* shown = qobject_cast<QWidget*>(focusObject());
            ASSERT_TRUE(shown);
            const QRect box(dlg.editBox()->mapTo(&dlg, QPoint()), dlg.editBox()->size());
            EXPECT_TRUE(box.contains(QRect(shown->mapTo(&dlg, caret.topLeft()), caret.size()).center())) << p.toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(im.commit(c.committed));
        EXPECT_EQ(im.interrupted(), 0) << "the focus moved under the composition";
        EXPECT_EQ(dlg.editBox()->toPlainText(), c.committed);
        EXPECT_EQ(QApplication::focusWidget(), dlg.editBox());
        for (QChar ch : c.typedAfter) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        EXPECT_EQ(dlg.editBox()->toPlainText(), c.committed + c.typedAfter);
        expected[i] = c.committed + c.typedAfter;
        // Up from the box's first line ends the editing on the grid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        settleEvents();
        EXPECT_EQ(dlg.editState(), CHeaderTableDlg::NotEditing);
    }
    QPushButton* ok = nullptr;
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) ok = b;
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.texts(), expected);
}

// A word still being converted on a header cell when OK is clicked (before Enter) is the cell's
// text, once, whether the method commits it at the move of the focus or later over its bus.
TEST_F(InputMethodRoad, AWordStillBeingConvertedOnAHeaderCellWhenOKIsClickedIsStoredWithIt)
{
    QList<HeaderTableRow> rows = threeHeaderRows();
    const QString word = QStringLiteral("工事");
    for (const auto answer : {InputMethodStandIn::Answer::AtOnce, InputMethodStandIn::Answer::Later, InputMethodStandIn::Answer::AtOnceAndLater}) {
        SCOPED_TRACE(answer == InputMethodStandIn::Answer::Later            ? "the method's commit later"
                     : answer == InputMethodStandIn::Answer::AtOnceAndLater ? "the method's commit at once and again later"
                                                                            : "the method's commit at once");
        const int lateBefore = InputMethodStandIn::instance() ? InputMethodStandIn::instance()->lateCommits : 0;
        const qsizetype reachedBefore = InputMethodStandIn::instance() ? InputMethodStandIn::instance()->lateCopiesReached.size() : 0;
        CHeaderTableDlg dlg(rows, frame());
        ASSERT_NO_FATAL_FAILURE(showActive(&dlg));
        QTableWidget* grid = dlg.grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 2)).center());
        settleEvents();
        ASSERT_EQ(focusObject(), grid);
        {
            InputMethod im(answer);
            for (const char* p : {"k", "こ", "こう", "こうj", "こうじ", "工事"}) ASSERT_NO_FATAL_FAILURE(im.preedit(QString::fromUtf8(p)));
            QPushButton* ok = nullptr;
            for (QPushButton* b : dlg.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) ok = b;
            ASSERT_TRUE(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(im.interrupted(), 1) << "the click ended the composition";
        }
        settleEvents();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.texts(), (QStringList{QStringLiteral("old"), word, QStringLiteral("old")}));
        if (answer != InputMethodStandIn::Answer::AtOnce)
            EXPECT_GT(InputMethodStandIn::instance()->lateCommits, lateBefore) << "the method's own commit came, later";
        if (answer == InputMethodStandIn::Answer::AtOnceAndLater)
            EXPECT_EQ(InputMethodStandIn::instance()->lateCopiesReached.size(), reachedBefore)
                << "the late copy of the word reached " << InputMethodStandIn::instance()->lateCopiesReached.join(u' ').toStdString();
    }
}

// Every number, year and date field of 工事情報 takes the digits, slashes, points and dashes the
// method commits in full width: it shows them as they are stored, however the entry is ended (a
// key, a click on another field or on OK while the word is still shown), and the sheet opened
// again shows them.
TEST_F(InputMethodRoad, YearsDatesAndNumbersCommittedInFullWidthAreStoredAsTheyShow)
{
    enum class End { Enter, Tab, ClickWhilePending, OkWhilePending };
    const struct {
        int slot;
        const char* control;
        const char* name;
        QString committed;
        End end;
        QString shown;
    } cases[] = {
        {0, "1048", "発注年度", QStringLiteral("２０２５"), End::Tab, QStringLiteral("2025")},
        {0, "1048", "発注年度", QStringLiteral("２０２４"), End::ClickWhilePending, QStringLiteral("2024")},
        {0, "1062", "工事実績システム登録番号", QStringLiteral("１２３４５６７８９０"), End::Enter, QStringLiteral("1234567890")},
        {0, "1062", "工事実績システム登録番号", QStringLiteral("９８７６５"), End::OkWhilePending, QStringLiteral("98765")},
        {1, "1062", "工期開始日", QStringLiteral("２０２４－０４－０２"), End::Tab, QStringLiteral("2024-04-02")},
        {1, "1062", "工期開始日", QStringLiteral("２０２４ー０４ー０３"), End::Enter, QStringLiteral("2024-04-03")},
        {1, "1063", "工期終了日", QStringLiteral("２０２５／０３／３１"), End::ClickWhilePending, QStringLiteral("2025-03-31")},
        {1, "1063", "工期終了日", QStringLiteral("２０２５．３．３０"), End::OkWhilePending, QStringLiteral("2025-03-30")},
        {2, "1071", "西側境界座標経度 (度)", QStringLiteral("１３９"), End::Tab, QStringLiteral("139")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.committed.toStdString());
        QString typedShows;
        ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
            QLineEdit* field = workInfoField(sheet, c.slot, c.control);
            ASSERT_TRUE(field && field->isVisible());
            typeIntoField(field, QString());
            settleEvents();
            ASSERT_TRUE(field->hasFocus());
            InputMethod im;
            // The method shows the word as it grows, then commits it (or it is still shown).
            for (qsizetype n = 1; n <= c.committed.size(); ++n) ASSERT_NO_FATAL_FAILURE(im.preedit(c.committed.left(n)));
            if (c.end != End::ClickWhilePending && c.end != End::OkWhilePending) {
                ASSERT_NO_FATAL_FAILURE(im.commit(c.committed));
                EXPECT_EQ(field->text(), c.shown) << "shown as it is stored";
            }
            switch (c.end) {
            case End::Enter: pressKey(&sheet, Qt::Key_Return); break;
            case End::Tab: pressKey(&sheet, Qt::Key_Tab); break;
            case End::ClickWhilePending: {
                // Another field of the page: 工事名称, or the other date.
                QLineEdit* other = workInfoField(sheet, c.slot, c.slot == 1 ? "1062" : "1051");
                ASSERT_TRUE(other && other != field && other->isVisible());
                QTest::mouseClick(other, Qt::LeftButton);
                EXPECT_EQ(im.interrupted(), 1) << "the click ended the composition";
                break;
            }
            case End::OkWhilePending: break;
            }
            settleEvents();
            typedShows = field->text();
            if (sheet.isVisible()) QTest::mouseClick(okButton(sheet), Qt::LeftButton);
            EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
        }));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        messages.clear();
        if (c.end != End::OkWhilePending) EXPECT_EQ(typedShows, c.shown);
        QString stored;
        ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
            QLineEdit* field = workInfoField(sheet, c.slot, c.control);
            ASSERT_TRUE(field);
            stored = field->text();
            EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
        }));
        EXPECT_EQ(stored, c.shown) << "opened again";
    }
}

// A word still shown when the user clicks inside its own field (to move the caret) lands there
// once, whether the method commits it at the toolkit's asking, later over its bus, or both; a
// word typed next lands where the click put the caret.
TEST_F(InputMethodRoad, AWordPendingWhenItsOwnFieldIsClickedLandsOnce)
{
    const struct {
        const char* control;
        const char* name;
        QStringList preedits;
        QString shown;  // the word as the field takes it
        QString next;   // committed after the click
        QString nextShown;
    } fields[] = {
        {"1051", "工事名称", {QStringLiteral("こ"), QStringLiteral("こうじ"), QStringLiteral("工事")}, QStringLiteral("工事"), QStringLiteral("新"),
         QStringLiteral("新")},
        {"1048", "発注年度", {QStringLiteral("２"), QStringLiteral("２０２２")}, QStringLiteral("2022"), QStringLiteral("１"), QStringLiteral("1")},
    };
    for (const auto answer : {InputMethodStandIn::Answer::AtOnce, InputMethodStandIn::Answer::Later, InputMethodStandIn::Answer::AtOnceAndLater})
        for (const auto& f : fields) {
            SCOPED_TRACE(std::string(f.name) + (answer == InputMethodStandIn::Answer::AtOnce ? ", the method's commit at once"
                                                : answer == InputMethodStandIn::Answer::Later ? ", the method's commit later"
                                                                                              : ", the method's commit at once and again later"));
            const qsizetype reachedBefore = InputMethodStandIn::instance() ? InputMethodStandIn::instance()->lateCopiesReached.size() : 0;
            ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
                QLineEdit* field = workInfoField(sheet, 0, f.control);
                ASSERT_TRUE(field && field->isVisible());
                typeIntoField(field, QString());
                settleEvents();
                ASSERT_TRUE(field->hasFocus());
                {
                    InputMethod im(answer);
                    for (const QString& p : f.preedits) ASSERT_NO_FATAL_FAILURE(im.preedit(p));
                    // The caret put before the word.
                    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, field->height() / 2));
                    settleEvents();
                    EXPECT_EQ(im.interrupted(), 1) << "the click ended the composition";
                    EXPECT_EQ(field->text(), f.shown);
                    ASSERT_NO_FATAL_FAILURE(im.commit(f.next));
                    settleEvents();
                }
                EXPECT_EQ(field->text(), f.nextShown + f.shown) << "typed where the click put the caret";
                EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
            }));
            ASSERT_TRUE(InputMethodStandIn::instance());
            EXPECT_EQ(InputMethodStandIn::instance()->lateCopiesReached.size(), reachedBefore)
                << "the late copy of the word reached " << InputMethodStandIn::instance()->lateCopiesReached.join(u' ').toStdString();
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
            messages.clear();
        }
}

// Every control of every page of 工事情報 whose item takes a number, a year, a date or a code
// (taken from the pages' own bindings: a coordinate's degrees, minutes and seconds alike) shows
// what the method commits in full width as it is stored, a date typed with mozc's "・" for "/"
// too; OK takes them all, and the sheet opened again shows them half-width.
TEST_F(InputMethodRoad, EveryNumberDateAndCodeControlOfTheWorkInformationTakesTheMethodsCommit)
{
    struct Case {
        int tab;
        QString control;
        QString committed;
        QString shown;
    };
    QList<Case> cases;
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        auto* tabs = sheet.findChild<QTabBar*>();
        ASSERT_TRUE(tabs);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            auto* page = dynamic_cast<CItemBoundPage*>(showTab(sheet, tab));
            if (!page) continue;
            for (const ItemControlEntry& e : page->Entries())
                for (qint32 id : e.items) {
                    const ItemDefinition* def = page->definition(id);
                    if (!def || def->halfWidthForm() == rz::HalfWidthForm::AsTyped) continue;
                    const unsigned kinds = def->EnableInputCharKind;
                    for (QWidget* control : page->ControlsOfItem(e, id)) {
                        auto* combo = qobject_cast<QComboBox*>(control);
                        QLineEdit* field = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
                        if (!field || !control->isVisible() || !control->isEnabled()) continue;
                        SCOPED_TRACE(def->ItemName.toStdString() + " " + control->objectName().toStdString());
                        Case c{tab, control->objectName(), QStringLiteral("１２"), QStringLiteral("12")};
                        if (def->halfWidthForm() == rz::HalfWidthForm::Date) c = {tab, c.control, QStringLiteral("２０２５・４・１"), QStringLiteral("2025/4/1")};
                        else if (def->halfWidthForm() == rz::HalfWidthForm::Code && (kinds & 0x04))
                            c = {tab, c.control, QStringLiteral("ＡＢ１２"), QStringLiteral("AB12")};
                        typeIntoField(field, QString());
                        settleEvents();
                        ASSERT_TRUE(field->hasFocus());
                        InputMethod im;
                        ASSERT_NO_FATAL_FAILURE(im.compose({c.committed.left(1), c.committed}, c.committed));
                        EXPECT_EQ(field->text(), c.shown) << "shown as it is stored";
                        cases.append(c);
                    }
                }
        }
        QTest::mouseClick(okButton(sheet), Qt::LeftButton);
        settleEvents();
        EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
        if (sheet.isVisible()) sheet.reject();
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    messages.clear();
    QStringList controls;
    for (const Case& c : cases) controls << c.control;
    for (const char* c : {"1048", "1062", "1071", "1072", "1073", "1094", "1251"})
        EXPECT_TRUE(controls.contains(QLatin1String(c))) << c << " is among the controls bound to such items";
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        for (const Case& c : cases) {
            CWorkInfoPage* page = showTab(sheet, c.tab);
            ASSERT_TRUE(page);
            QWidget* control = page->findChild<QWidget*>(c.control);
            auto* combo = qobject_cast<QComboBox*>(control);
            QLineEdit* field = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
            ASSERT_TRUE(field) << c.control.toStdString();
            const QString stored = field->text();
            EXPECT_FALSE(stored.isEmpty()) << c.control.toStdString();
            EXPECT_EQ(stored, rz::halfWidthText(stored, rz::HalfWidthForm::Code)) << c.control.toStdString() << " holds no full-width form";
        }
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));
}

// A pre-edit deleted to nothing with BackSpace leaves nothing behind: the method that hid it and
// kept its last text commits that at the next move of the focus; the field stays as it was, and
// so does the work.
TEST_F(InputMethodRoad, APreeditDeletedToNothingLeavesNothingBehind)
{
    QString before;
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        QLineEdit* number = workInfoField(sheet, 0, "1062");
        QLineEdit* year = workInfoField(sheet, 0, "1048");
        ASSERT_TRUE(number && year);
        before = number->text();
        QTest::mouseClick(number, Qt::LeftButton);
        QTest::keyClick(number, Qt::Key_End);
        settleEvents();
        ASSERT_TRUE(number->hasFocus());
        InputMethod im;
        for (const char* p : {"２", "２０", "２０２", "２０２５", "２０２", "２０", "２"}) ASSERT_NO_FATAL_FAILURE(im.preedit(QString::fromUtf8(p)));
        InputMethodStandIn::instance()->hidePreedit();
        settleEvents();
        EXPECT_EQ(number->text(), before) << "the field looks as before";
        QTest::mouseClick(year, Qt::LeftButton);
        settleEvents();
        EXPECT_EQ(number->text(), before) << "nothing came back at the click";
        QTest::mouseClick(okButton(sheet), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        QLineEdit* number = workInfoField(sheet, 0, "1062");
        ASSERT_TRUE(number);
        EXPECT_EQ(number->text(), before);
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));
}

// A photo's date item takes the date the method commits in full width, as the work information's
// dates do (with mozc's "・" for "/" too, or typed with dashes and one-digit parts): the cell shows
// it as it is stored, and the detail screen opened again shows it. A text that names no day is
// refused by the form a date is written in, not by its characters.
TEST_F(InputMethodRoad, APhotosDateCommittedInFullWidthIsStoredAsItShows)
{
    using namespace gridtyping;
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const auto cell = [](CPhotoItemPane& pane) { return pane.grid()->CellText(CPhotoItemPane::kColValue, pane.RowOfItem(PhotoItemRows::kShootingDate)); };
    const struct {
        QString committed;  // through the method; empty: typed as keys
        QString typed;
        QString stored;     // empty: refused
    } cases[] = {
        {QStringLiteral("２０２４／０４／０２"), QString(), QStringLiteral("2024-04-02")},
        {QStringLiteral("２０２５・４・２"), QString(), QStringLiteral("2025-04-02")},
        {QString(), QStringLiteral("2025-4-3"), QStringLiteral("2025-04-03")},
        {QString(), QStringLiteral("2025-13-3"), QString()},
    };
    QString kept;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.committed.isEmpty() ? c.typed : c.committed).toStdString());
        QString shown;
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane& pane) {
            auto* tabs = screen.findChild<QTabWidget*>();
            ASSERT_TRUE(tabs);
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
            settleEvents();
            const int row = pane.RowOfItem(PhotoItemRows::kShootingDate);
            ASSERT_GE(row, 1);
            kept = cell(pane);
            clickUnlessActive(pane.grid(), CPhotoItemPane::kColValue, row);
            QTest::keyClick(pane.grid(), Qt::Key_F2);
            QTest::keyClick(focused(pane.grid()), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(focused(pane.grid()), Qt::Key_Delete);
            settleEvents();
            ASSERT_TRUE(pane.grid()->IsEditing());
            if (!c.committed.isEmpty()) {
                InputMethod im;
                ASSERT_NO_FATAL_FAILURE(im.compose({c.committed.left(4), c.committed}, c.committed));
                EXPECT_EQ(qobject_cast<QLineEdit*>(focused(pane.grid()))->text(), rz::halfWidthText(c.committed, rz::HalfWidthForm::Date))
                    << "shown half-width";
            } else {
                for (QChar ch : c.typed) typeCharacter(focused(pane.grid()), ch);
            }
            QTest::keyClick(focused(pane.grid()), Qt::Key_Return);
            settleEvents();
            shown = cell(pane);
        }));
        if (c.stored.isEmpty()) {
            EXPECT_EQ(shown, kept) << "refused: the cell shows its date again";
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.first().contains(QStringLiteral("は日付として読めません。"))) << messages.first().toStdString();
            EXPECT_FALSE(messages.first().contains(QStringLiteral("不正な文字"))) << messages.first().toStdString();
            messages.clear();
            continue;
        }
        EXPECT_EQ(shown, c.stored);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg&, CPhotoItemPane& pane) { EXPECT_EQ(cell(pane), c.stored); }));
    }
}
