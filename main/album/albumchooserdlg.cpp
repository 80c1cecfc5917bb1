/*
 * Edits to the album list are made in grid cells alone, with hidden columns carrying what the
 * later write needs. InitDialog turns set orders 0, 1, 2 into rows 1, 2, 3; the button handlers
 * then act on the active row, sharing appendNewRow and swapRows. Ids of deleted rows are collected
 * in m_deletedIds, since their rows are gone by the time accept runs. accept walks the grid from
 * top to bottom, so a row's position alone decides its stored order. The handlers keep the master
 * album in row 1.
 */
#include "albumchooserdlg.h"

#include "albumset.h"
#include "messagebox.h"
#include "nameinputdialog.h"
#include "spreadsheet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCurrentMark = QStringLiteral("（現在選択中）");
const QString kMark = QStringLiteral("■");

}  // namespace

CAlbumChooserDlg::CAlbumChooserDlg(QWidget* parent) : QDialog(parent), m_grid(new CSpreadSheet(this))
{
    setWindowTitle(QStringLiteral("アルバムを選択してください"));
    m_grid->setObjectName(QStringLiteral("grid1295"));
    m_grid->SetMaxCols(6);
    m_grid->SetMaxRows(0);
    m_grid->SetCol(-1);
    m_grid->SetRow(-1);
    m_grid->SetCellType(CGridControl::CellStatic);
    m_grid->SetLock(true);
    // Row 0 is the heading row, so data rows count from 1 and rowCount() is also the number of the
    // last one.
    m_grid->SetTextAt(ColMark, 0, QString());
    m_grid->SetTextAt(ColName, 0, QStringLiteral("アルバム名"));
    m_grid->SetTextAt(ColCurrent, 0, QString());
    m_grid->verticalHeader()->setVisible(false);
    m_grid->SetColWidth(ColMark, 3);
    m_grid->SetColWidth(ColName, 22);
    m_grid->SetColWidth(ColCurrent, 17);
    // Width 0 hides the columns with ids and codes; the handlers and accept still read them, so
    // they must stay in the grid.
    for (int col : {ColId, ColSource, ColLayout}) m_grid->SetColWidth(col, 0);
    m_grid->setMinimumSize(300, 300);

    const auto button = [this](int id, const QString& text, void (CAlbumChooserDlg::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    auto* side = new QVBoxLayout;
    side->addWidget(button(1129, QStringLiteral("追加"), &CAlbumChooserDlg::OnAdd));
    side->addWidget(button(1287, QStringLiteral("名前の変更"), &CAlbumChooserDlg::OnRename));
    side->addWidget(button(1301, QStringLiteral("コピー"), &CAlbumChooserDlg::OnCopy));
    side->addSpacing(12);
    side->addWidget(button(1288, QStringLiteral("上へ移動"), &CAlbumChooserDlg::OnMoveUp));
    side->addWidget(button(1289, QStringLiteral("下へ移動"), &CAlbumChooserDlg::OnMoveDown));
    side->addSpacing(12);
    side->addWidget(button(1286, QStringLiteral("削除"), &CAlbumChooserDlg::OnDelete));
    side->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(side);

    auto* ok = button(1, QStringLiteral("選択"), &CAlbumChooserDlg::accept);
    ok->setDefault(true);
    auto* cancel = button(2, QStringLiteral("ｷｬﾝｾﾙ"), &CAlbumChooserDlg::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    resize(460, 380);
}

CAlbumChooserDlg::~CAlbumChooserDlg() = default;

int CAlbumChooserDlg::rowCount() const { return m_grid->GetMaxRows(); }

QString CAlbumChooserDlg::cell(int col, int row) const
{
    QVariant v;
    m_grid->GetTextAt(col, row, &v);
    return v.toString();
}

void CAlbumChooserDlg::setCell(int col, int row, const QString& text) { m_grid->SetTextAt(col, row, text); }

void CAlbumChooserDlg::InitDialog()
{
    if (!m_set) return;
    // Rows are made as entries are found; the count is fixed once the orders run out.
    int found = 0;
    CAlbumSetEntry e;
    // The orders are expected to run from 0 without a gap, as accept writes them: the first order
    // without an entry ends the loop.
    for (qint32 order = 0;; ++order) {
        int isCurrent = 0;
        if (!m_set->GetEntryByOrder(order, &e, &isCurrent)) break;
        const int row = ++found;
        m_grid->SetMaxRows(row);
        setCell(ColId, row, QString::number(e.id));
        if (isCurrent) {
            setCell(ColCurrent, row, kCurrentMark);
            // The open album's row becomes the active one, so "選択" without any other click keeps
            // that album current.
            m_grid->SetActiveCell(ColCurrent, row);
        }
        setCell(ColMark, row, kMark);
        m_grid->SetCellForeColor(ColMark, row, e.colour);
        setCell(ColName, row, e.name);
    }
    m_grid->SetMaxRows(found);
}

int CAlbumChooserDlg::DoModal()
{
    InitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Both values are written back only on acceptance, so a cancelled dialog leaves the caller's name
// and colour as they were.
bool CAlbumChooserDlg::RunNameDialog(QString* name, quint32* colour, bool keepColour)
{
    NameInputDialog dlg(this);
    dlg.setName(*name);
    if (keepColour) dlg.setColour(*colour);
    if (dlg.exec() != QDialog::Accepted) return false;
    *name = dlg.name();
    *colour = dlg.colour();
    return true;
}

qint32 CAlbumChooserDlg::ChooseFirstLayout() { return m_layoutChooser ? m_layoutChooser() : 0; }

// valueCol decides what accept makes of the row: ColLayout with a layout code for an added album,
// ColSource with an album id for a copy. The marker in ColId holds the place until the album set
// has given a real id.
void CAlbumChooserDlg::appendNewRow(const QString& name, quint32 colour, int valueCol, qint32 value)
{
    const int row = rowCount() + 1;
    m_grid->SetMaxRows(row);
    setCell(ColId, row, QString::number(kNewRowMark));
    setCell(valueCol, row, QString::number(value));
    setCell(ColMark, row, kMark);
    m_grid->SetCellForeColor(ColMark, row, colour);
    setCell(ColName, row, name);
    m_grid->SetActiveCell(ColName, row);
}

void CAlbumChooserDlg::OnAdd()
{
    QString name;
    quint32 colour = 0;
    if (!RunNameDialog(&name, &colour, false)) return;
    // Giving up at the name or at the layout leaves the grid unchanged, as the row is appended
    // last.
    const qint32 layout = ChooseFirstLayout();
    if (layout <= 0) return;
    appendNewRow(name, colour, ColLayout, layout);
}

void CAlbumChooserDlg::OnRename()
{
    const int row = m_grid->GetActiveRow();
    if (row < 1 || row > rowCount()) return;
    if (row == 1) {
        MessageBoxEx(QStringLiteral("マスターアルバムの名称は変更できません"), MB_OK | MB_ICONINFORMATION, {}, this);
        return;
    }
    QString name = cell(ColName, row);
    quint32 colour = m_grid->CellForeColor(ColMark, row);
    if (!RunNameDialog(&name, &colour, true)) return;
    m_grid->SetCellForeColor(ColMark, row, colour);
    setCell(ColName, row, name);
}

void CAlbumChooserDlg::OnCopy()
{
    const int row = m_grid->GetActiveRow();
    if (row < 1 || row > rowCount()) return;
    // Copied rows carry the marker too, so a copy cannot itself be copied until accept has given
    // it an id.
    const QString id = cell(ColId, row);
    if (id == QString::number(kNewRowMark)) {
        // An album added while the dialog is open has no files yet.
        MessageBoxEx(QStringLiteral("まだアルバムの中身が無いため、コピーできません"), MB_OK | MB_ICONINFORMATION, {}, this);
        return;
    }
    if (MessageBoxEx(cell(ColName, row) + QStringLiteral(" をコピーしますか？"), MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES)
        return;
    QString name;
    quint32 colour = 0;
    if (!RunNameDialog(&name, &colour, false)) return;
    appendNewRow(name, colour, ColSource, id.toInt());
}

// Text is swapped over all six columns, hidden ones included, so id, source, layout and the
// current-album mark travel with the row. The colour belongs to the cell and is not part of its
// text, so it needs its own swap. A further column would have to lie within this loop's range, or
// it would stay behind.
void CAlbumChooserDlg::swapRows(int a, int b)
{
    for (int col = ColMark; col <= ColLayout; ++col) {
        const QString t = cell(col, a);
        setCell(col, a, cell(col, b));
        setCell(col, b, t);
    }
    const quint32 ca = m_grid->CellForeColor(ColMark, a);
    m_grid->SetCellForeColor(ColMark, a, m_grid->CellForeColor(ColMark, b));
    m_grid->SetCellForeColor(ColMark, b, ca);
}

void CAlbumChooserDlg::OnMoveUp()
{
    const int row = m_grid->GetActiveRow();
    if (row < 1 || row > rowCount()) return;
    // Row 1 is the master itself and row 2 would take its place, so both are refused; row 3 is the
    // first that can move, to row 2.
    if (row <= 2) {
        // Nothing may move above the master album.
        MessageBoxEx(QStringLiteral("マスターアルバムは移動できません"), MB_OK | MB_ICONINFORMATION, {}, this);
        return;
    }
    swapRows(row, row - 1);
    m_grid->SetActiveCell(m_grid->GetActiveCol(), row - 1);
}

void CAlbumChooserDlg::OnMoveDown()
{
    const int row = m_grid->GetActiveRow();
    if (row < 1 || row > rowCount()) return;
    if (row == 1) {
        MessageBoxEx(QStringLiteral("マスターアルバムは移動できません"), MB_OK | MB_ICONINFORMATION, {}, this);
        return;
    }
    if (row == rowCount()) return;
    swapRows(row, row + 1);
    m_grid->SetActiveCell(m_grid->GetActiveCol(), row + 1);
}

void CAlbumChooserDlg::OnDelete()
{
    const int row = m_grid->GetActiveRow();
    if (row < 1 || row > rowCount()) return;
    if (row == 1) {
        MessageBoxEx(QStringLiteral("マスターアルバムは削除できません"), MB_OK | MB_ICONINFORMATION, {}, this);
        return;
    }
    if (MessageBoxEx(cell(ColName, row) + QStringLiteral(" を削除してよろしいですか？"), MB_YESNO | MB_ICONQUESTION, {},
                     this) != IDYES)
        return;
    // The id is noted before the row goes, as it cannot be read from the grid afterwards.
    m_deletedIds.append(cell(ColId, row).toInt());
    m_grid->DeleteRows(row, 1);
    m_grid->SetMaxRows(rowCount() - 1);
    // Row 1 cannot be deleted, so it is there to become active whichever row was removed.
    m_grid->SetActiveCell(m_grid->GetActiveCol() > 0 ? m_grid->GetActiveCol() : ColName, 1);
}

void CAlbumChooserDlg::accept()
{
    if (m_set) {
        const QString newMark = QString::number(kNewRowMark);
        // Rows are handled before the deletions, so a source album that was copied and then
        // deleted is still in the set when CopyAlbum names it.
        for (int row = 1; row <= rowCount(); ++row) {
            const qint32 order = row - 1;
            const QString id = cell(ColId, row);
            const QString name = cell(ColName, row);
            const quint32 colour = m_grid->CellForeColor(ColMark, row);
            if (id == newMark) {
                const QString source = cell(ColSource, row);
                const qint32 newId = !source.isEmpty() ? m_set->CopyAlbum(name, colour, order, source.toInt())
                                                       : m_set->AddAlbum(name, colour, order, cell(ColLayout, row).toInt());
                // The real id replaces the marker in the cell, so SetCurrentAlbum below gets a
                // usable id even when the active row is a new one.
                setCell(ColId, row, QString::number(newId));
            } else {
                m_set->UpdateEntry(id.toInt(), name, colour, order);
            }
        }
        // Rows added and deleted again before OK left nothing behind to delete.
        for (qint32 id : m_deletedIds)
            if (id != kNewRowMark) m_set->DeleteAlbum(id);
        m_set->SetCurrentAlbum(cell(ColId, m_grid->GetActiveRow()).toInt());
    }
    QDialog::accept();
}

#include "moc_albumchooserdlg.cpp"
