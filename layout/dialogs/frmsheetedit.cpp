#include "frmsheetedit.h"

#include "messagebox.h"

#include <QDialogButtonBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

frmSheetEdit::frmSheetEdit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("表設定"));
    auto* v = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("タイトル"), QStringLiteral("高さ"), QStringLiteral("表示タイトル"), QStringLiteral("共有")});
    v->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &frmSheetEdit::cancel);
    setRowNum(5);
}

void frmSheetEdit::setSheetWidth(double mm)
{
    m_width = std::min(mm, m_widthMax);
    if (m_width < m_titleWidth) m_width = m_titleWidth + 1;
}

void frmSheetEdit::setSheetWidth_Max(double mm)
{
    m_widthMax = std::trunc(mm);
    if (m_width > m_widthMax) m_width = m_widthMax;
    if (m_width < m_titleWidth + 1) m_width = m_titleWidth + 1;
}

void frmSheetEdit::setSheetHeight_Max(double mm)
{
    m_heightMax = std::trunc(mm);
    if (m_height > m_heightMax) m_height = m_heightMax;
}

void frmSheetEdit::setTitleWidth(double mm)
{
    m_titleWidth = mm;
    if (m_width < m_titleWidth) m_width = m_titleWidth + 1;
}

void frmSheetEdit::setRowNum(int rows)
{
    m_rows.resize(size_t(std::max(0, rows)));
    m_grid->setRowCount(RowNum());
    recomputeHeight();
}

double frmSheetEdit::RowHeight(int row) const { return has(row) ? m_rows[size_t(row - 1)].height : 0; }
void frmSheetEdit::setRowHeight(int row, double twips)
{
    if (!has(row)) return;
    m_rows[size_t(row - 1)].height = twips;
    recomputeHeight();
}
QString frmSheetEdit::Title(int row) const { return has(row) ? m_rows[size_t(row - 1)].title : QString(); }
void frmSheetEdit::setTitle(int row, const QString& text)
{
    if (!has(row)) return;
    m_rows[size_t(row - 1)].title = text;
    m_grid->setItem(row - 1, 0, new QTableWidgetItem(text));
}
QString frmSheetEdit::DspTitle(int row) const { return has(row) ? m_rows[size_t(row - 1)].dspTitle : QString(); }
void frmSheetEdit::setDspTitle(int row, const QString& text)
{
    if (!has(row)) return;
    m_rows[size_t(row - 1)].dspTitle = text;
    m_grid->setItem(row - 1, 2, new QTableWidgetItem(text));
}
qint16 frmSheetEdit::Share(int row) const { return has(row) ? m_rows[size_t(row - 1)].share : 0; }
void frmSheetEdit::setShare(int row, qint16 share)
{
    if (has(row)) m_rows[size_t(row - 1)].share = share;
}

void frmSheetEdit::recomputeHeight()
{
    double twips = 0;
    for (const Row& r : m_rows) twips += r.height;
    m_height = std::trunc(twips / 56.7);
}

bool frmSheetEdit::ok()
{
    for (const Row& r : m_rows)
        if (r.title.isEmpty()) {
            MessageBoxEx(QStringLiteral("タイトルを入力してください。"), MB_OK | MB_ICONEXCLAMATION, windowTitle(), this);
            return false;
        }
    if (m_height > m_heightMax) {
        MessageBoxEx(QStringLiteral("表の高さがフレームを超えています。"), MB_OK | MB_ICONEXCLAMATION, windowTitle(), this);
        return false;
    }
    m_status = 1;
    hide();
    return true;
}

void frmSheetEdit::cancel()
{
    m_status = 2;
    hide();
}
