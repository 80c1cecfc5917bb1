// Values confirmed by an external-media import, handed to every page through the sheet's
// button: each page puts the values of its items into its controls, unsaved until OK.
#include "cp932.h"
#include "externalmediaconfirmdlg.h"
#include "spreadsheetex.h"
#include "testenv.h"
#include "workdetailpage.h"
#include "workfixture.h"
#include "workinfosheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace workinfo;

namespace {
// Takes the place of the confirm dialog's result: a fixed list behind the interface the pages read
// from, with entries numbered from 1.
class FixedEntries : public CExternalMediaEntries {
public:
    explicit FixedEntries(QList<QPair<qint32, QString>> entries) : m_entries(std::move(entries)) {}
    int GetEntryCount() const override { return int(m_entries.size()); }
    int GetEntry(int n, qint32* itemId, QString* text) const override
    {
        // Outside 1 to the count it returns non-zero and leaves both outputs alone; entry n is
        // element n - 1.
        if (n < 1 || n > m_entries.size()) return 1;
        *itemId = m_entries[n - 1].first;
        *text = m_entries[n - 1].second;
        return 0;
    }

private:
    QList<QPair<qint32, QString>> m_entries;
};

QString textOf(CWorkInfoPage* page, int id)
{
    if (auto* e = qobject_cast<QLineEdit*>(page->item(id))) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(page->item(id))) return c->currentText();
    return QStringLiteral("<none>");
}
}  // namespace

TEST(ExternalMediaEntries, EachPageTakesTheValuesOfItsItems)
{
    WorkFixture work(kEditions[1]);
    // A stored row with other values, so the test can tell replaced rows from added ones, and a
    // change on the page from a change in the database.
    work.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_KOUSYU (No_101047, ID_1047, ID_1048) VALUES (1, '旧工種', '旧工法')"));
    // The importer is shared by every sheet. It is kept here and put back after the click, since
    // the next test needs the real one.
    const CWorkInfoSheet::MediaImporter fileImporter = CWorkInfoSheet::ExternalMediaImporter();
    // Skips the file choice and the confirm dialog: the button gets these entries directly. They
    // include trailing blanks, a date without separators, a list number, a text of blanks only, an
    // empty text and an unknown item.
    CWorkInfoSheet::ExternalMediaImporter() = [](CWorkInfoSheet*, qint16) {
        return std::make_unique<FixedEntries>(QList<QPair<qint32, QString>>{
            {1009, QStringLiteral("河川改修工事  ")},
            {1010, QStringLiteral("20240305")},
            {1045, QStringLiteral("3")},
            {1046, QStringLiteral("0")},
            {1047, QStringLiteral("舗装工事")},
            {1049, QStringLiteral("13101")},
            {1014, QStringLiteral("   ")},
            {1012, QString()},  // empty: passed over
            {1132, QStringLiteral("案件")},  // an item the standard lacks
        });
    };
    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    auto* orderer = sheet.GetPage(5);
    // Filled beforehand because the blank 1014 in the list is expected to clear the orderer's
    // upper levels; on empty boxes that would prove nothing.
    qobject_cast<QLineEdit*>(orderer->item(1105))->setText(QStringLiteral("国土交通省"));
    qobject_cast<QLineEdit*>(orderer->item(1107))->setText(QStringLiteral("地方整備局"));
    auto* button = sheet.findChild<QPushButton*>();
    // The sheet has several push buttons, so the wanted one is found by its caption.
    for (QPushButton* b : sheet.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("外部メディア")) button = b;
    ASSERT_TRUE(button->isEnabled());
    button->click();
    CWorkInfoSheet::ExternalMediaImporter() = fileImporter;

    EXPECT_EQ(textOf(sheet.GetPage(0), 1051), QStringLiteral("河川改修工事")) << "trailing blanks cut";
    auto* detail = static_cast<CWorkDetailPage*>(sheet.GetPage(1));
    // 20240305 is brought into the form of the page, 2024-03-05.
    EXPECT_EQ(textOf(detail, 1062), QStringLiteral("2024-03-05"));
    EXPECT_EQ(textOf(detail, 1051), QStringLiteral("ダム")) << "the third work field";
    // "0" is a value and is put in, unlike an empty text.
    EXPECT_EQ(textOf(detail, 1053), QStringLiteral("0"));
    EXPECT_EQ(detail->workTypeGrid()->CellText(1, 1), QStringLiteral("舗装工事")) << "the old rows were replaced";
    EXPECT_EQ(detail->addressGrid()->CellText(1, 1), QStringLiteral("13101"));
    EXPECT_EQ(textOf(orderer, 1109), QString());
    EXPECT_EQ(textOf(orderer, 1105), QString()) << "blank 小分類 empties 大分類 and 中分類";
    // The grid already shows the new row while the table still has the old one: an import changes
    // the pages only.
    EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_KOUSYU"), 1047, 101047), QStringList({QStringLiteral("旧工種")})) << "nothing saved yet";

    // OK is what writes the imported values, and it must also remove the old row from the table.
    sheet.accept();
    // The messages shown are printed on failure, since a refused check is what would keep the
    // sheet open.
    EXPECT_EQ(sheet.result(), QDialog::Accepted) << answers.texts().join(u'|').toStdString();
    EXPECT_EQ(work.rows(QStringLiteral("TBL_CONSTRUCT_KOUSYU"), 1047, 101047).value(0), QStringLiteral("舗装工事"));
    EXPECT_FALSE(work.rows(QStringLiteral("TBL_CONSTRUCT_KOUSYU"), 1047, 101047).contains(QStringLiteral("旧工種")));
}

// The button's own import: the chosen file's kind from its extension, the confirm dialog, and
// the values it confirms put into the pages.
TEST(ExternalMediaEntries, TheChosenFileIsReadByItsKindAndItsConfirmedValuesFillThePages)
{
    WorkFixture work(kEditions[1]);
    // Uses EXPECT_TRUE because the lambda returns a value, and the ASSERT macros of gtest work
    // only in functions that return void.
    const auto write = [](const QString& name, const QByteArray& bytes) {
        const QString path = TestEnv::root() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    QStringList line3;
    for (int n = 1; n <= 59; ++n) line3 << (n == 3 ? QStringLiteral("国道改良工事") : QString());
    // The extension is in capitals, so the kind must be recognised regardless of case.
    const QString cfd = write(QStringLiteral("work.CFD"), cp932::encode(QStringLiteral("CORINS,x,CTVer.0100\r\n2行目\r\n") + line3.join(u',')));
    // Well-formed, but of a version the check does not accept.
    const QString oldXml = write(QStringLiteral("old.xml"), cp932::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<コリンズ><様式バージョン>CTVer.0100</様式バージョン></コリンズ>")));
    const QString other = write(QStringLiteral("notes.txt"), "x");

    ScriptedAnswers answers;
    CWorkInfoSheet sheet(work.context);
    sheet.OnInitDialog();
    QPushButton* button = nullptr;
    for (QPushButton* b : sheet.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("外部メディア")) button = b;
    ASSERT_TRUE(button && button->isEnabled());
    const QString before = textOf(sheet.GetPage(0), 1051);

    QString chosen;
    // Captures the variable by reference, so each later assignment to chosen decides what the next
    // click gets.
    CWorkInfoSheet::ExternalMediaFileChooser() = [&chosen](QWidget*) { return chosen; };
    // Files that must not reach the confirm dialog, each with the single message it gives. An
    // empty path is a cancelled choice and gives none.
    const struct {
        QString file;
        QString message;
    } refused[] = {
        {QString(), QString()},  // cancelled
        {other, QStringLiteral("不明なデータです。")},
        {oldXml, QStringLiteral("CORINSファイルの形式またはバージョンが対象外です。")},
    };
    for (const auto& c : refused) {
        // Forgets the previous case's messages so that the list compared below belongs to this
        // click alone.
        MessageBoxScript::clearShown();
        chosen = c.file;
        button->click();
        EXPECT_EQ(answers.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.file.toStdString();
        EXPECT_EQ(textOf(sheet.GetPage(0), 1051), before) << c.file.toStdString();
    }

    chosen = cfd;
    // Queued just before the click that opens the dialog: the click blocks until the timer accepts
    // it from inside the dialog's event loop.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CExternalMediaConfirmDlg*>(w); d && d->isVisible()) d->accept();
    });
    button->click();
    // The chooser is shared too and refers to a local variable of this test, so it is taken out
    // before that variable ends.
    CWorkInfoSheet::ExternalMediaFileChooser() = {};
    EXPECT_EQ(textOf(sheet.GetPage(0), 1051), QStringLiteral("国道改良工事"));
}
