/*
 * Shows the caller's items as grid rows and turns the ticks into each item's target and one
 * remembered line of ids on OK. Ids, not row numbers, tie list, grid and stored text together, so
 * a changed item order does no harm. The list is written through the caller's pointer and must
 * outlive the dialog. List and sub-list choice have to be set before the first show, since the
 * grid is filled once.
 */
#include "photoinfobulkcopydlg.h"

#include "csvsplitter.h"
#include "gridcontrol.h"
#include "registry.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CPhotoInfoBulkCopyDlg::CPhotoInfoBulkCopyDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("写真情報一括コピー"));
    auto* top = new QVBoxLayout(this);
    m_grid = new CGridControl(true);
    m_grid->SetGridCols(3);
    m_grid->SetGridRows(0);
    m_grid->SetCellText(1, 0, QStringLiteral("ID"));
    m_grid->SetCellText(2, 0, QStringLiteral("対象"));
    m_grid->SetCellText(3, 0, QStringLiteral("写真項目"));
    m_grid->SetCellType(2, -1, CGridControl::CellCheck);
    m_grid->SetCellLocked(1, -1, true);
    m_grid->SetCellLocked(3, -1, true);
    m_grid->setMinimumSize(300, 300);
    top->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPhotoInfoBulkCopyDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPhotoInfoBulkCopyDlg::reject);
    top->addWidget(buttons);
}

const QString& CPhotoInfoBulkCopyDlg::RegistryKey()
{
    static const QString key = QStringLiteral("SOFTWARE\\Duvudivi\\Rovezeru\\PhotoDetail");
    return key;
}

// Main and sub list keep separate values under the same key, so the ticks of one don't disturb the
// other.
QString CPhotoInfoBulkCopyDlg::valueName() const
{
    return m_useSubList ? QStringLiteral("MultiCopyTargetSub") : QStringLiteral("MultiCopyTargetMain");
}

void CPhotoInfoBulkCopyDlg::showEvent(QShowEvent* event)
{
    fill();
    QDialog::showEvent(event);
}

void CPhotoInfoBulkCopyDlg::fill()
{
    // A second show keeps the user's ticks. Without a list nothing is marked as filled, so a later
    // show can still do it.
    if (m_filled || !m_items) return;
    m_filled = true;
    m_grid->SetGridRows(int(m_items->size()));
    for (int n = 0; n < m_items->size(); ++n) {
        // Row 0 holds the headings, so item 0 goes into row 1.
        m_grid->SetCellText(1, n + 1, QString::number((*m_items)[n].itemId));
        m_grid->SetCellText(3, n + 1, (*m_items)[n].name);
    }
    loadCopyTargets();
}

void CPhotoInfoBulkCopyDlg::loadCopyTargets()
{
    ::RegistryKey key;
    if (!key.open(QStringLiteral("HKEY_CURRENT_USER"), RegistryKey(), false)) return;
    const auto value = key.query(valueName());
    if (!value || value->type == RegType::Dword) return;
    CCsvSplitter split;
    split.Split(value->text);
    for (int f = 0; f < split.GetFieldCount(); ++f) {
        QString id = split.GetField(f);
        // The length test keeps a lone quote from counting as both opening and closing one.
        if (id.size() >= 2 && id.startsWith(u'"') && id.endsWith(u'"')) id = id.mid(1, id.size() - 2);
        const int row = m_grid->SearchColumn(1, 0, -1, id, CGridControl::SearchExact);
        // A remembered id with no row in this list is passed over.
        if (row > 0) m_grid->SetCellChecked(2, row, true);
    }
}

void CPhotoInfoBulkCopyDlg::saveCopyTargets()
{
    QStringList ids;
    for (int row = 1; row <= m_grid->GridRows(); ++row)
        if (m_grid->IsCellChecked(2, row)) ids << m_grid->CellText(1, row);
    ::RegistryKey key;
    // Ticked rows 3 and 7 are stored as "3,7". If the key can't be opened, the choice still
    // reaches the list but isn't remembered.
    if (key.open(QStringLiteral("HKEY_CURRENT_USER"), RegistryKey(), true)) key.setString(valueName(), ids.join(u','));
}

void CPhotoInfoBulkCopyDlg::accept()
{
    if (m_items) {
        for (BulkCopyItem& item : *m_items) {
            const int row = m_grid->SearchColumn(1, 0, -1, QString::number(item.itemId), CGridControl::SearchExact);
            // Overwrites whatever target the caller passed in; an id not found in the grid counts
            // as unticked.
            item.target = row > 0 && m_grid->IsCellChecked(2, row) ? 1 : 0;
        }
        saveCopyTargets();
    }
    QDialog::accept();
}

#include "moc_photoinfobulkcopydlg.cpp"
