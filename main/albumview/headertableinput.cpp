#include "headertableinput.h"

#include "messagebox.h"
#include "vidavudoc.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kNotShared = QStringLiteral("共有なし");
QString attributeName(qint16 shared)
{
    return shared == 1 ? QStringLiteral("ページ共通") : shared == 2 ? QStringLiteral("アルバム共通") : kNotShared;
}
}  // namespace

CHeaderTableDlg::CHeaderTableDlg(const QList<HeaderTableRow>& rows, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ヘッダー情報入力"));
    setSizeGripEnabled(true);
    setMinimumSize(640, 450);
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(int(rows.size()), 3, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("タイトル"), QStringLiteral("出力情報")});
    m_grid->verticalHeader()->hide();
    m_grid->setWordWrap(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 96);
    m_grid->setColumnWidth(1, 144);
    const int dpiY = logicalDpiY();
    for (int i = 0; i < rows.size(); ++i) {
        const HeaderTableRow& r = rows[i];
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(c == 0 ? r.attribute : c == 1 ? r.title : r.text);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            if (c < 2) item->setFlags(Qt::ItemIsEnabled);
            m_grid->setItem(i, c, item);
        }
        // The cell's height plus 2 mm.
        m_grid->setRowHeight(i, qMax(12, int((r.rowHeight + 2.0) / 25.4 * dpiY)));
    }
    if (!rows.isEmpty()) m_grid->setCurrentCell(0, 2);
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const QTableWidgetItem* attribute = m_grid->item(item->row(), 0);
        if (item->column() == 2 && attribute && attribute->text() != kNotShared) m_sharedChanged = true;
    });
    layout->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    auto* status = new QStatusBar(this);
    status->showMessage(QStringLiteral("出力情報を入力して下さい。"));
    layout->addWidget(status);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(640, 450);
}

QStringList CHeaderTableDlg::texts() const
{
    QStringList out;
    for (int i = 0; i < m_grid->rowCount(); ++i) out << (m_grid->item(i, 2) ? m_grid->item(i, 2)->text() : QString());
    return out;
}

void CHeaderTableDlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    const double x = m_grid->width() / 640.0;
    m_grid->setColumnWidth(0, int(x * 96));
    m_grid->setColumnWidth(1, int(x * 144));
}

QList<HeaderTableRow> CHeaderTableInput::LoadRows(CVidavuDoc& doc, int page, int table)
{
    QList<HeaderTableRow> rows;
    CLayoutCache* cache = doc.GetLayoutCache();
    if (!cache) return rows;
    const qint32 layout = doc.GetPageIndex()->GetPageLayout(page);
    const int count = cache->GetHeaderCellCount(layout, table);
    for (int i = 1; i <= count; ++i) {
        CTableCellData cell;
        cache->GetHeaderCellData(layout, 1, table, i, cell);
        HeaderTableRow r;
        r.shared = cell.shared;
        r.attribute = attributeName(cell.shared);
        r.title = cell.title;
        r.rowHeight = cell.rowHeight;
        cache->GetPageHeaderCellText(page, table, i, r.text);
        rows.append(r);
    }
    return rows;
}

void CHeaderTableInput::WriteRows(CLayoutCache& cache, int pageCount, int page, int table, const QList<HeaderTableRow>& rows,
                                  const QStringList& texts, bool sharedChanged)
{
    if (texts.isEmpty()) return;
    if (sharedChanged) {
        MessageBoxEx(QStringLiteral("アルバム共通データが変更されます。\nよろしいですか？"), MB_OK);
        for (int p = 1; p <= pageCount; ++p)
            for (int i = 0; i < texts.size() && i < rows.size(); ++i)
                if (p == page || rows[i].shared != 0) cache.SetPageHeaderCellText(p, table, i + 1, texts[i]);
        return;
    }
    for (int i = 0; i < texts.size(); ++i) cache.SetPageHeaderCellText(page, table, i + 1, texts[i]);
}

int CHeaderTableInput::Run(CVidavuDoc& doc, int page, int table, QWidget* parent)
{
    const QList<HeaderTableRow> rows = LoadRows(doc, page, table);
    CHeaderTableDlg dlg(rows, parent);
    const int result = dlg.exec();
    if (result == QDialog::Accepted && doc.GetLayoutCache())
        WriteRows(*doc.GetLayoutCache(), doc.GetPageCount(), page, table, rows, dlg.texts(), dlg.sharedRowChanged());
    return result;
}
