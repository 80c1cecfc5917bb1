/*
 * Shows the items read from an external media file in a grid with check boxes and passes on the
 * ones the user leaves ticked. ReadExternalMedia() sets up the dialog and runs DoModal(), where
 * InitDialog() reads the file into m_entries and builds the grid from it. A zero-width fourth
 * column holds each row's index into m_entries, and accept() uses it to write the ticks back as
 * the entries' take marks. Path, kind, code system and item names must therefore be set before
 * DoModal(). Orderer names are resolved through CCodeSelectDlg without showing it.
 */
#include "externalmediaconfirmdlg.h"

#include "codeselectdlg.h"
#include "messagebox.h"
#include "spreadsheet.h"
#include "waitcursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// In the order of m_info: a caption and its value, twice. The ids also form the labels' object
// names and are what fileInfoLabel() searches for.
const int kInfoIds[4] = {1240, 1241, 1242, 1243};
}

CExternalMediaConfirmDlg::CExternalMediaConfirmDlg(QWidget* parent) : QDialog(parent), m_grid(new CSpreadSheet(this))
{
    setWindowTitle(QStringLiteral("外部メディア 読み込みデータ確認画面"));
    m_grid->setObjectName(QStringLiteral("grid1239"));
    const QString infoTexts[4] = {QStringLiteral("システム名:"), QString(), QStringLiteral("バージョン:"), QString()};
    auto* info = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_info[i] = new QLabel(infoTexts[i], this);
        m_info[i]->setObjectName(QStringLiteral("static%1").arg(kInfoIds[i]));
        // The values come from the file, so they are shown literally and not interpreted as rich
        // text.
        m_info[i]->setTextFormat(Qt::PlainText);
        // Stays hidden until showFileInfo() finds a matching entry, so a file without this
        // information shows no bare captions.
        m_info[i]->hide();
        info->addWidget(m_info[i]);
    }
    info->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("button2"));
    connect(ok, &QPushButton::clicked, this, &CExternalMediaConfirmDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CExternalMediaConfirmDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addWidget(new QLabel(QStringLiteral("読み込むデータにチェックを付けてください。"), this));
    all->addWidget(m_grid, 1);
    all->addLayout(info);
    all->addLayout(buttons);
    resize(600, 640);

    // Handed to the file reader to turn orderer codes into names. It reads m_codeSystem when
    // called, so a SetCodeSystem() after construction still counts. A system outside 0 to 3 is
    // looked up as 0, and a failed lookup gives an empty list.
    m_lookup = [this](const QStringList& codes) {
        CCodeSelectDlg lookup;
        lookup.SetSourceKind(3);
        lookup.SetCodeSystem(m_codeSystem < 0 || m_codeSystem > 3 ? 0 : m_codeSystem);
        lookup.SetSelectionList(codes);
        QStringList names;
        if (lookup.LookupCodes() == 0) lookup.GetResultList(&names);
        return names;
    };
}

CExternalMediaConfirmDlg::~CExternalMediaConfirmDlg() = default;

int CExternalMediaConfirmDlg::SetFilePath(const QString& path)
{
    if (path.isNull()) return 2;
    // A longer path is cut to 259 characters, not refused.
    m_path = path.left(259);
    return 0;
}

int CExternalMediaConfirmDlg::SetFileKind(qint16 kind)
{
    // An unknown kind is refused and the earlier one kept; fillGrid() relies on this when it
    // treats whatever is neither CorinsXml nor Cfd as Fd.
    if (kind != ExternalMedia::Cfd && kind != ExternalMedia::Fd && kind != ExternalMedia::CorinsXml) return 2;
    m_kind = kind;
    return 0;
}

int CExternalMediaConfirmDlg::SetCodeSystem(qint32 value)
{
    // Only the low 16 bits count: 0x10001 becomes 1, and 0xFFFF becomes -1, which the name lookup
    // then treats as 0.
    m_codeSystem = qint16(value & 0xFFFF);
    return 0;
}

// Reads the file afresh from the path, independently of InitDialog(); -1 means that it could not
// be read.
qint16 CExternalMediaConfirmDlg::CheckCorinsXmlVersion() const
{
    QByteArray bytes;
    if (!ExternalMedia::ReadBytes(m_path, &bytes)) return -1;
    return ExternalMedia::CheckCorinsXmlVersion(bytes);
}

QLabel* CExternalMediaConfirmDlg::fileInfoLabel(int id) const
{
    for (int i = 0; i < 4; ++i)
        if (kInfoIds[i] == id) return m_info[i];
    return nullptr;
}

int CExternalMediaConfirmDlg::InitDialog()
{
    QString why;
    int read = 0;
    {
        // A file from outside may be large or damaged: the window says it is busy.
        CWaitCursor wait;
        read = ExternalMedia::ReadFile(m_path, m_kind, m_lookup, &m_entries, &why);
    }
    if (read != 0) {
        // Drops whatever was read before the error, so entries() offers no partial data.
        m_entries.clear();
        MessageBoxEx(QStringLiteral("外部メディアファイルが読み込めません。"), MB_OK | MB_ICONWARNING, QString(), parentWidget());
        return 2;
    }
    // The grid must be set up first: it resets the row count to 0, and fillGrid() appends after
    // the last row.
    setUpGrid();
    fillGrid();
    showFileInfo();
    return 0;
}

int CExternalMediaConfirmDlg::DoModal()
{
    if (InitDialog() != 0) return 2;
    // IDOK is the one result after which the take marks reflect the user's ticks.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CExternalMediaConfirmDlg::setUpGrid()
{
    m_grid->SetMaxCols(4);
    m_grid->SetMaxRows(0);
    m_grid->SetColWidth(0, 0);
    m_grid->SetProp6E(CGridControl::ScrollVertical);
    layoutColumns();
    const QString heads[4] = {QStringLiteral(" "), QStringLiteral("項目名"), QStringLiteral("読み込みデータ"), QStringLiteral("配列インデックス")};
    for (int c = 1; c <= 4; ++c) {
        m_grid->SetCol(c);
        m_grid->SetRow(0);
        m_grid->SetCellType(CGridControl::CellStatic);
        m_grid->SetValue(heads[c - 1]);
    }
}

// Divides the grid's width among the three visible columns. It does nothing until setUpGrid() has
// made the four columns, or while the width is not positive, because show and resize events can
// come at such times.
void CExternalMediaConfirmDlg::layoutColumns()
{
    if (m_grid->GetMaxCols() < 4) return;
    int tw = 0, th = 0;
    m_grid->InvokeF0(&tw, &th);
    float w = 0;
    m_grid->Invoke10E(tw, &w);
    if (w <= 0) return;
    // The check box needs room for its box whatever the width.
    m_grid->SetColWidth(1, qMax(3.0, w * 0.03));
    m_grid->SetColWidth(2, w * 0.30);
    // Takes what the first two columns leave, less 0.1 of slack, but at least 10. A width of 50
    // gives 3 (raised from 1.5), 15 and 31.9.
    m_grid->SetColWidth(3, qMax(10.0, w - qMax(3.0, w * 0.03) - w * 0.30 - 0.1));
    // Zero width hides the index column while accept() can still read its cells.
    m_grid->SetColWidth(4, 0);
}

// The widths set in InitDialog() were measured before the window was shown, so they are worked out
// again here.
void CExternalMediaConfirmDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    layoutColumns();
}

void CExternalMediaConfirmDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutColumns();
}

void CExternalMediaConfirmDlg::fillGrid()
{
    // Appends one row, ticked at first if it has a check box. The grid works on a current cell, so
    // row and column have to be set before each type or value. Without a check box the first cell
    // stays empty, which accept() reads as not taken.
    auto addRow = [&](const QString& name, const QString& text, int index, bool check) {
        const int row = m_grid->GetMaxRows() + 1;
        m_grid->SetMaxRows(row);
        m_grid->SetRow(row);
        m_grid->SetCol(1);
        m_grid->SetCellType(check ? CGridControl::CellCheck : CGridControl::CellStatic);
        if (check) m_grid->SetValue(QStringLiteral("1"));
        const QString cells[3] = {name, text, QString::number(index)};
        for (int c = 2; c <= 4; ++c) {
            m_grid->SetCol(c);
            m_grid->SetCellType(CGridControl::CellStatic);
            m_grid->SetValue(cells[c - 2]);
        }
    };
    auto nameOf = [&](qint32 item, QString* name) { return m_itemNames && m_itemNames(item, name); };

    // For CORINS XML the entries in the file decide the rows, in file order.
    if (m_kind == ExternalMedia::CorinsXml) {
        for (int i = 0; i < m_entries.size(); ++i) {
            ExternalMediaEntry& e = m_entries[i];
            if (e.kind != 0) continue;
            QString name;
            if (!nameOf(e.itemId, &name)) {
                // An item without a name gets no row, so accept() would never reach its mark; it
                // is cleared here to keep an unseen item from being taken.
                e.take = 0;
                continue;
            }
            addRow(name, e.text, i, true);
        }
        return;
    }
    // For the other two kinds the fixed item table decides the rows, so a named item is listed
    // even when the file lacks it, with empty text and no check box.
    const QList<ExternalMedia::TableRow>& table = m_kind == ExternalMedia::Cfd ? ExternalMedia::CfdTable() : ExternalMedia::FdTable();
    for (const ExternalMedia::TableRow& r : table) {
        QString name;
        if (r.kind != 0 || !nameOf(r.itemId, &name)) continue;
        int seen = 0, index = int(m_entries.size());
        for (int i = 0; i < m_entries.size(); ++i) {
            // Finds the nth entry with this item id; seen goes up only on matching ids. For
            // occurrence 2 of id 7 among the ids 7, 5, 7 the index is 2. When there is none, index
            // stays at the number of entries, which accept() skips as out of range.
            if (m_entries[i].itemId != r.itemId || ++seen != r.occurrence) continue;
            index = i;
            break;
        }
        const QString text = index < m_entries.size() ? m_entries[index].text : QString();
        addRow(name, text, index, !text.isEmpty());
    }
}

void CExternalMediaConfirmDlg::showFileInfo()
{
    for (const ExternalMediaEntry& e : m_entries) {
        if (e.kind != 1) continue;
        // Item id -1 fills the first pair of labels and -2 the second; other information entries
        // are not shown.
        const int first = e.itemId == -1 ? 0 : e.itemId == -2 ? 2 : -1;
        if (first < 0) continue;
        m_info[first]->show();
        m_info[first + 1]->show();
        m_info[first + 1]->setText(e.text);
    }
}

// Copies the ticks into the entries before closing. Rows whose hidden index is not a valid
// position in m_entries are passed over. Cancelling does not come here, so the marks then stay as
// they were.
void CExternalMediaConfirmDlg::accept()
{
    for (int row = 1; row <= m_grid->GetMaxRows(); ++row) {
        m_grid->SetRow(row);
        m_grid->SetCol(4);
        bool ok = false;
        const int index = m_grid->GetValue().trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= m_entries.size()) continue;
        m_grid->SetCol(1);
        m_entries[index].take = m_grid->GetValue().trimmed().toInt() > 0 ? 1 : 0;
    }
    QDialog::accept();
}

// Counts entries from 1. An entry that was not taken still returns 0 and its item id, but with
// empty text. A refused call leaves both outputs untouched.
int CExternalMediaConfirmDlg::GetEntry(int n, qint32* itemId, QString* text) const
{
    if (!itemId || !text || n < 1 || n > m_entries.size()) return 2;
    const ExternalMediaEntry& e = m_entries[n - 1];
    *itemId = e.itemId;
    *text = e.take == 1 ? e.text : QString();
    return 0;
}

// The list is emptied before anything else, so after a cancel or a failure it holds nothing from
// an earlier call. It may be null when only the result is wanted.
int ReadExternalMedia(const QString& path, qint16 kind, qint32 codeSystem, const CExternalMediaConfirmDlg::ItemNames& names,
                      QList<ExternalMediaEntry>* taken, QWidget* parent)
{
    if (taken) taken->clear();
    CExternalMediaConfirmDlg dlg(parent);
    dlg.SetFilePath(path);
    dlg.SetFileKind(kind);
    dlg.SetCodeSystem(codeSystem);
    // Without this function no item has a name, and the grid would stay empty.
    dlg.SetItemNames(names);
    const int rc = dlg.DoModal();
    if (rc != IDOK || !taken) return rc;
    for (const ExternalMediaEntry& e : dlg.entries())
        if (e.kind == 0 && e.take == 1) taken->append(e);
    return rc;
}

#include "moc_externalmediaconfirmdlg.cpp"
