/*
 * Maps the dialogs' cell calls onto CGridControl, mostly for the current cell in m_col and m_row.
 * Text and value share one path: GetValue() and SetValue() handle combo cells by index and hand
 * other types to GetText() and SetText(). Combo lists travel as one tab-separated string that is
 * split and joined here.
 */
#include "spreadsheet.h"

CSpreadSheet::CSpreadSheet(QWidget* parent) : CGridControl(true, parent) {}

QString CSpreadSheet::GetText() const
{
    if (CellTypeAt(m_col, m_row) == CellCheck) return IsCellChecked(m_col, m_row) ? QStringLiteral("1") : QStringLiteral("0");
    return CellText(m_col, m_row);
}

void CSpreadSheet::SetText(const QString& text)
{
    switch (CellTypeAt(m_col, m_row)) {
    // Only "1", with or without surrounding spaces, checks the cell; "2" or an empty text unchecks
    // it.
    case CellCheck: SetCellChecked(m_col, m_row, text.trimmed() == QLatin1String("1")); return;
    case CellCombo: {
        const QStringList list = ComboList(m_col, m_row).split(QLatin1Char('\t'));
        // The match is exact and takes the first duplicate: with the list "A", "B", text "B"
        // selects index 1, while "C" is stored as cell text.
        const int i = list.indexOf(text);
        if (i >= 0) SetComboIndex(m_col, m_row, i);
        else SetCellText(m_col, m_row, text);
        return;
    }
    default: SetCellText(m_col, m_row, text);
    }
}

QString CSpreadSheet::GetValue() const
{
    if (CellTypeAt(m_col, m_row) == CellCombo) {
        const int i = ComboIndex(m_col, m_row);
        return i < 0 ? QString() : QString::number(i);
    }
    return GetText();
}

void CSpreadSheet::SetValue(const QString& value)
{
    if (CellTypeAt(m_col, m_row) == CellCombo) {
        bool ok = false;
        const int i = value.toInt(&ok);
        // Anything that is not an integer clears the choice with -1, so the "" that GetValue()
        // returns for no choice can be written back.
        SetComboIndex(m_col, m_row, ok ? i : -1);
        return;
    }
    SetText(value);
}

QString CSpreadSheet::GetProp95() const
{
    const QStringList list = ComboList(m_col, m_row).split(QLatin1Char('\t'));
    return m_comboItem >= 0 && m_comboItem < list.size() ? list[m_comboItem] : QString();
}

void CSpreadSheet::SetProp95(const QString& text)
{
    const QString current = ComboList(m_col, m_row);
    QStringList list = current.isEmpty() ? QStringList() : current.split(QLatin1Char('\t'));
    // A negative index writes nothing; one past the end pads the list with empty items. Setting
    // item 2 to "C" in the list "A" gives "A", "", "C".
    if (m_comboItem < 0) return;
    while (list.size() <= m_comboItem) list.append(QString());
    list[m_comboItem] = text;
    SetComboList(m_col, m_row, list.join(QLatin1Char('\t')));
}

void CSpreadSheet::Invoke10E(int twips, float* units) const
{
    if (units) *units = float(TwipsToColumnUnits(twips));
}

void CSpreadSheet::Invoke102(int kind, float value, int* twips) const
{
    // Kind 0 converts a column width; any other kind is taken as a row height in points.
    if (twips) *twips = kind == 0 ? ColumnUnitsToTwips(value) : RowPointsToTwips(value);
}

void CSpreadSheet::Invoke10F(int, int twips, float* points) const
{
    if (points) *points = float(TwipsToRowPoints(twips));
}

bool CSpreadSheet::GetTextAt(int col, int row, QVariant* text) const
{
    // The upper bounds are inclusive because index 0 is the header: with 5 columns, 0 to 5 are
    // valid. The -1 that addresses a whole column or row is refused here.
    if (col < 0 || row < 0 || col > GridCols() || row > GridRows()) return false;
    if (text) *text = CellText(col, row);
    return true;
}

void CSpreadSheet::SetTextAt(int col, int row, const QVariant& text) { SetCellText(col, row, text.toString()); }

bool CSpreadSheet::GetSelection(int index, QVariant* col, QVariant* row, QVariant* col2, QVariant* row2) const
{
    int c = 0, r = 0, c2 = 0, r2 = 0;
    // The outputs are written only when the block exists, and a null pointer skips that value.
    if (!SelectionBlock(index, &c, &r, &c2, &r2)) return false;
    if (col) *col = c;
    if (row) *row = r;
    if (col2) *col2 = c2;
    if (row2) *row2 = r2;
    return true;
}

#include "moc_spreadsheet.cpp"
