/*
 * Shows two tables of forbidden strings and their replacements: a fixed one for reading and a user
 * one that is shared and edited under a lock. OnInitDialog fills both; LoadUserList takes the lock
 * and downloads the shared file. Edits are checked as a cell is left, and OnApply writes the local
 * file, uploads it and gives the lock back. m_editable stands for holding the lock, and editing,
 * saving and unlocking depend on it. Each way out of the page goes through releaseLock.
 */
#include "apreferencengstring.h"

#include "cp932.h"
#include "fontsubstitution.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "propertysheet.h"
#include "spreadsheetex.h"
#include "usercommondb.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {
constexpr int kVkDelete = 0x2E;
constexpr int kVkReturn = 0x0D;

// Row 0 holds the headings. The grid starts without data rows, and appendRow adds them one at a
// time.
void setUpGrid(CSpreadSheetEx* grid)
{
    grid->SetMaxCols(2);
    grid->SetMaxRows(0);
    grid->SetCol(1); grid->SetRow(0); grid->SetText(QStringLiteral("禁則文字"));
    grid->SetCol(2); grid->SetRow(0); grid->SetText(QStringLiteral("置換文字"));
    grid->SetProp6E(CGridControl::ScrollVertical);
    grid->SetColWidth(0, 3);
}

void appendRow(CSpreadSheetEx* grid, const QString& forbidden, const QString& replacement)
{
    const int row = grid->GetMaxRows() + 1;
    grid->SetMaxRows(row);
    grid->SetTextAt(1, row, forbidden);
    grid->SetTextAt(2, row, replacement);
}

// The lines of a code page 932 text file, line ends removed; empty when it cannot be read.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    // Splitting at the line feed and dropping carriage returns handles both kinds of line end;
    // blank lines give no row.
    for (QString line : cp932::decode(f.readAll()).split(u'\n')) {
        line.remove(u'\r');
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

void makeStatic(CSpreadSheetEx* grid)
{
    // Column and row -1 address the whole grid, so one call makes every cell read-only.
    grid->SetCol(-1);
    grid->SetRow(-1);
    grid->SetCellType(CGridControl::CellStatic);
}

// Lies beside the user list, with "Back" after the full file name: "x.csv" becomes "x.csvBack".
QString backupPath() { return CInputChecker::UserListPath() + QStringLiteral("Back"); }
}  // namespace

CAPreferenceNGString::CAPreferenceNGString(QWidget* parent)
    : CPropertyPage(QStringLiteral("禁則文字"), parent), m_fixed(new CSpreadSheetEx), m_user(new CSpreadSheetEx)
{
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("禁則文字"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("固定（編集不可）")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("ユーザー定義（編集可）")), 0, 1);
    // The grids were made without a parent; adding them to the layout of the group box gives them
    // one, which then deletes them.
    grid->addWidget(m_fixed, 1, 0);
    grid->addWidget(m_user, 1, 1);
    // Fixed sizes, so that the columns can be fitted before the page is first laid out.
    for (CSpreadSheetEx* g : {m_fixed, m_user}) g->setFixedSize(MapDialogSize(font(), 130, 120));
    outer->addWidget(group);
    auto* hidden = new QGroupBox(QStringLiteral("新規起動設定( 次回から有効 ）"), this);
    hidden->hide();
    setUpGrid(m_fixed);
    setUpGrid(m_user);
    // Setting cancel keeps the cursor in a cell whose text was refused.
    connect(m_user, &CGridControl::leaveCell, this, [this](int col, int row, int, int, bool* cancel) {
        if (!CheckUserCell(col, row) && cancel) *cancel = true;
    });
    connect(m_user, &CGridControl::keyDown, this, &CAPreferenceNGString::onKeyDown);
}

// The last place to give the lock back. It does nothing if applying or cancelling has already done
// so.
CAPreferenceNGString::~CAPreferenceNGString() { releaseLock(); }

bool CAPreferenceNGString::OnInitDialog()
{
    // The two columns share what the row headers leave.
    for (CSpreadSheetEx* grid : {m_fixed, m_user}) {
        int width = 0, height = 0;
        grid->InvokeF0(&width, &height);
        float units = 0;
        grid->Invoke10E(width, &units);
        // With 41 units and a header of 3, each column gets (41 - 3) / 2 - 0.1 = 18.9, so header
        // and columns together take 40.8 and stay just inside the grid.
        const double each = (units - grid->GetColWidth(0)) / 2 - 0.1;
        grid->SetColWidth(1, each);
        grid->SetColWidth(2, each);
    }
    LoadFixedList();
    LoadUserList();
    return true;
}

// Uses the splitting of the input checker, so that this page and the checker read a line the same
// way.
QStringList CAPreferenceNGString::SplitCsvLine(const QString& line) { return CInputChecker::SplitRuleLine(line); }

// A field with a comma, a quote or a line break is put in quotes and its own quotes are doubled:
// a"b and c give "a""b",c. Other fields are written as they are.
QString CAPreferenceNGString::CsvLine(const QString& forbidden, const QString& replacement)
{
    const auto field = [](const QString& text) {
        if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) return text;
        QString quoted = text;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QStringLiteral("\"") + quoted + QStringLiteral("\"");
    };
    return field(forbidden) + u',' + field(replacement);
}

void CAPreferenceNGString::LoadFixedList()
{
    for (const QString& line : readLines(CInputChecker::FixedListPath())) {
        const QStringList fields = SplitCsvLine(line);
        // value() gives an empty string for a missing field, so a line with one field still makes
        // a row.
        appendRow(m_fixed, fields.value(0), fields.value(1));
    }
    makeStatic(m_fixed);
}

// The local file is moved aside before the download. Whether a file stands at its path afterwards
// then tells if the download brought one, and the old copy can be put back if not.
void CAPreferenceNGString::LoadUserList()
{
    const QString user = CInputChecker::UserListPath();
    CUserCommonDB db;
    m_editable = db.Lock(user, QStringLiteral("CheckNG.csvはロックされています。")) == 1;
    // An old backup would block the rename, which does not overwrite.
    QFile::remove(backupPath());
    if (QFileInfo::exists(user)) QFile::rename(user, backupPath());
    const int rc = db.DownloadFile(user);
    if (rc == 0 || rc == 123 || rc == 148) {
        if (!QFileInfo::exists(user)) {
            // The call did not fail but brought no file, so the former local copy gets its name
            // back.
            QFile::rename(backupPath(), user);
        } else {
            QFile::remove(backupPath());
            for (const QString& line : readLines(user)) {
                const QStringList fields = SplitCsvLine(line);
                appendRow(m_user, fields.value(0), fields.value(1));
            }
        }
    } else {
        MessageBoxEx(QStringLiteral("ユーザー定義情報のダウンロードに失敗しました。"), MB_OK | MB_ICONINFORMATION, {}, this);
        // Whatever the failed download left has to go first, or the old copy could not be renamed
        // back.
        QFile::remove(user);
        QFile::rename(backupPath(), user);
        // The table shown is not the shared one: saving it would replace every user's strings.
        releaseLock();
    }
    // An empty row at the end for a new entry.
    appendRow(m_user, QString(), QString());
    if (!m_editable) makeStatic(m_user);
}

// Gives true when the cell may be left. Without the lock, or on the heading row, there is nothing
// to check.
bool CAPreferenceNGString::CheckUserCell(int col, int row)
{
    if (m_checking || !m_editable || row < 1) return true;
    // The message box and the return to the cell can move the focus and so lead back here; the
    // flag makes such a nested call pass at once instead of asking again.
    m_checking = true;
    const QString text = m_user->CellText(col, row);
    bool ok = true;
    if (col == 1 && !text.isEmpty()) {
        // A forbidden string may stand in one row only; the row being left is skipped, or it would
        // match itself.
        for (int r = 1; r <= m_user->GetMaxRows() && ok; ++r)
            if (r != row && m_user->CellText(1, r) == text) {
                MessageBoxEx(QStringLiteral("既に同じ文字が設定されています。"), MB_OK, {}, this);
                ok = false;
            }
    } else if (col == 2 && !text.isEmpty()) {
        // Takes the replacement apart character by character, counted from 1, and looks for each
        // in the forbidden column of both tables. If "(" is forbidden, the replacement "(1)" is
        // refused at its first character.
        const int count = CInputChecker::CountChars(text);
        for (int i = 1; i <= count && ok; ++i) {
            const QString c = CInputChecker::MidChars(text, i, 1);
            for (CSpreadSheetEx* grid : {m_fixed, m_user})
                for (int r = 1; r <= grid->GetMaxRows() && ok; ++r)
                    if (grid->CellText(1, r) == c) {
                        MessageBoxEx(QStringLiteral("既に設定されている禁則文字が含まれている為、設定できません。"), MB_OK, {}, this);
                        ok = false;
                    }
        }
    }
    if (!ok) {
        // Brings the user back to the refused cell, also when the check did not come from leaving
        // it, as in OnQueryCancel.
        m_user->SetActiveCell(col, row);
        m_user->setFocus();
    }
    m_checking = false;
    return ok;
}

// Gives 1 when the local file was written, else 0 after a message. All checks come before the file
// is opened, so a refused table leaves the former file unchanged.
int CAPreferenceNGString::SaveUserList()
{
    const auto showOnThisPage = [this](const QString& text) {
        // Another page may be in front when the sheet applies, so the enclosing sheet is searched
        // upwards and turned to this page before the message appears.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* sheet = qobject_cast<CPropertySheet*>(w)) {
                for (int i = 0; i < sheet->GetPageCount(); ++i)
                    if (sheet->GetPage(i) == this) sheet->SetActivePage(i);
                break;
            }
        MessageBoxEx(text, MB_OK, {}, this);
    };
    // The last row with text in either column. With five rows and text down to row 3 the loop
    // below ends at 3 and does not look at the empty entry rows.
    int last = 0;
    for (int row = 1; row <= m_user->GetMaxRows(); ++row)
        if (!m_user->CellText(1, row).isEmpty() || !m_user->CellText(2, row).isEmpty()) last = row;
    QString text;
    for (int row = 1; row <= last; ++row) {
        const QString forbidden = m_user->CellText(1, row);
        const QString replacement = m_user->CellText(2, row);
        // A wholly empty row between others is left out of the file; a row with only one column
        // filled stops the save.
        if (forbidden.isEmpty() && replacement.isEmpty()) continue;
        if (forbidden.isEmpty()) {
            showOnThisPage(QStringLiteral("禁則文字欄に空欄があります。"));
            return 0;
        }
        if (replacement.isEmpty()) {
            showOnThisPage(QStringLiteral("置換文字欄に空欄があります。"));
            return 0;
        }
        text += CsvLine(forbidden, replacement) + QStringLiteral("\r\n");
    }
    bool encodable = true;
    char32_t bad = 0;
    // The file is kept in code page 932. A character it lacks is reported here instead of being
    // lost in the file.
    const QByteArray bytes = cp932::encode(text, &encodable, &bad);
    if (!encodable) {
        showOnThisPage(QStringLiteral("保存できない文字が含まれています。\n%1").arg(QString::fromUcs4(&bad, 1)));
        return 0;
    }
    // A missing local copy is made here: the upload that follows sends what the grid shows.
    QSaveFile f(CInputChecker::UserListPath());
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failed write
    // leaves the former list in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        showOnThisPage(QStringLiteral("CheckNG.csvを保存できませんでした。"));
        return 0;
    }
    return 1;
}

bool CAPreferenceNGString::OnApply()
{
    // Without the lock there is nothing to save, and the page must not hold up the rest of the
    // sheet.
    if (!m_editable) return CPropertyPage::OnApply();
    if (!SaveUserList()) {
        releaseLock();
        return false;
    }
    // The upload comes before the unlock. In the other order another user could take the lock and
    // start from the list without these changes.
    CUserCommonDB().UploadFile(CInputChecker::UserListPath());
    releaseLock();
    return CPropertyPage::OnApply();
}

// Checks the cell still being edited; a refused text keeps the sheet open.
bool CAPreferenceNGString::OnQueryCancel() { return CheckUserCell(m_user->ActiveCol(), m_user->ActiveRow()); }

void CAPreferenceNGString::OnCancel() { releaseLock(); }

void CAPreferenceNGString::closeEvent(QCloseEvent* event)
{
    releaseLock();
    CPropertyPage::closeEvent(event);
}

void CAPreferenceNGString::releaseLock()
{
    // A page that did not get the lock must not free the one another user holds. This also makes
    // repeated calls harmless.
    if (!m_editable) return;
    // From here on the page no longer holds the lock: it edits, writes and uploads nothing.
    m_editable = false;
    CUserCommonDB().Unlock(CInputChecker::UserListPath());
    makeStatic(m_user);
}

void CAPreferenceNGString::onKeyDown(int* key, int /*shift*/)
{
    if (!m_editable || !key) return;
    if (*key == kVkDelete && m_user->IsRowSelection()) {
        int col = 0, row = 0, col2 = 0, row2 = 0;
        if (!m_user->GetSelection(0, &col, &row, &col2, &row2)) return;
        // The selection may run upwards: rows 5 to 3 give first 3 and count 3.
        const int first = qMin(row, row2), count = qAbs(row2 - row) + 1;
        m_user->DeleteGridRows(first, count);
        // Takes the deleted rows off the row count but keeps at least one, so there is still a row
        // to type in.
        m_user->SetMaxRows(qMax(1, m_user->GetMaxRows() - count));
    } else if (*key == kVkReturn && m_user->GetActiveRow() == m_user->GetMaxRows()) {
        appendRow(m_user, QString(), QString());
    }
}

#include "moc_apreferencengstring.cpp"
