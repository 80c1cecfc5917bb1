/*
 * Turns a QTableWidget into a sheet whose cells are addressed as column, then row, counted from
 * FirstCell(), with row 0 and column 0 standing for the headers when header cells are on. Cell
 * settings live in item data roles: the SetCell functions write them through setBlockData, which
 * also records whole-column and whole-sheet values as defaults for cells made later, and applyLook
 * turns the roles into Qt flags, colours and alignment. CGridDelegate opens and reads the editors
 * and shares the change flag with the grid. Moves by key or mouse click pass through askLeave, so
 * a listener can refuse them.
 */
#include "gridcontrol.h"

#include "compositionconfirm.h"
#include "halfwidthnumber.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QValidator>

namespace {
// The red sits in the lowest byte, as in a Windows COLORREF: 0x0080FF is red 255, green 128, blue
// 0.
QColor fromColorRef(quint32 ref) { return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF)); }
quint32 toColorRef(const QColor& c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }

// Digits are the ASCII ones alone for CharNumeric, so a point, a minus sign or a full-width digit
// is refused. The letter tests are Unicode's, so kana and kanji count as letters. An unlisted set
// lets every character through.
bool charFits(QChar ch, int charSet)
{
    switch (charSet) {
    case CGridControl::CharAlpha: return ch.isLetter();
    case CGridControl::CharAlphanumeric: return ch.isLetterOrNumber();
    case CGridControl::CharNumeric: return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    default: return true;
    }
}

QString applyCase(const QString& text, int charCase)
{
    if (charCase == CGridControl::CaseUpper) return text.toUpper();
    if (charCase == CGridControl::CaseLower) return text.toLower();
    return text;
}

// What an edit cell lets through: its character kind, case and length.
class CellValidator : public QValidator {
public:
    // validate() rewrites the input in its case before it tests the characters. It answers
    // Acceptable for an empty text and never Intermediate, so a character that does not fit is
    // refused as it is typed. The length is kept by the line's own maximum, set in createEditor.
    CellValidator(int charSet, int charCase, QObject* parent) : QValidator(parent), m_set(charSet), m_case(charCase) {}
    State validate(QString& input, int&) const override
    {
        input = applyCase(input, m_case);
        for (QChar ch : input)
            if (!charFits(ch, m_set)) return Invalid;
        return Acceptable;
    }

private:
    int m_set;
    int m_case;
};
}  // namespace

// Opens the editor a cell's type calls for, carries text between editor and model, and tells the
// grid's listeners when an edit begins and ends. For one edit the view calls createEditor,
// setEditorData, setModelData if the edit is committed, and destroyEditor; the open editor and its
// cell are remembered in between.
class CGridDelegate : public QStyledItemDelegate {
public:
    explicit CGridDelegate(CGridControl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = m_grid->toGridCol(index.column());
        const int row = m_grid->toGridRow(index.row());
        QWidget* editor = nullptr;
        if (m_grid->CellTypeAt(col, row) == CGridControl::CellCombo) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(m_grid->cellData(col, row, CGridControl::RoleComboEditable).toBool());
            // A typed text is the cell's text, never a new entry of the cell's list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(m_grid->cellData(col, row, CGridControl::RoleCombo).toStringList());
            if (QLineEdit* line = combo->lineEdit()) {
                // Typed text stays as typed: no completion from the list, and a typed text that
                // equals an entry is no pick from the list (the box would report it as chosen
                // when its line loses the focus, after the edit has ended).
                combo->setCompleter(nullptr);
                QObject::disconnect(line, &QLineEdit::editingFinished, combo, nullptr);
                // Enter in the box's own line reaches the delegate before the line takes it.
                line->installEventFilter(const_cast<CGridDelegate*>(this));
            }
            // activated is raised by the user's pick alone, so filling the box or setting its
            // index reports nothing. The cell's numbers are those at the time the editor opened.
            QObject::connect(combo, &QComboBox::activated, m_grid, [this, col, row] { emit m_grid->comboSelChanged(col, row); });
            editor = combo;
            MarkHalfWidthField(combo, rz::HalfWidthForm(m_grid->HalfWidthFormAt(col, row)));
        } else {
            auto* line = new QLineEdit(parent);
            const int maxLen = m_grid->CellMaxLength(col, row);
            if (maxLen > 0) line->setMaxLength(maxLen);
            // A cell keeps what is typed unless its case was set.
            const QVariant charCase = m_grid->cellData(col, row, CGridControl::RoleCharCase);
            line->setValidator(new CellValidator(m_grid->CellCharSet(col, row),
                                                 charCase.isValid() ? charCase.toInt() : int(CGridControl::CaseAsTyped), line));
            line->setFrame(false);
            MarkHalfWidthField(line, rz::HalfWidthForm(m_grid->HalfWidthFormAt(col, row)));
            editor = line;
        }
        Q_UNUSED(option);
        // Cleared before the opening is announced; setModelData sets it when the text changes and
        // destroyEditor hands it on with the closing.
        m_grid->m_editChanged = false;
        m_editor = editor;
        m_editCol = col;
        m_editRow = row;
        emit m_grid->editMode(col, row, 1, false);
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::destroyEditor(editor, index);
        // The base delegate deletes the editor later, from the event loop, so the pointer can
        // still be compared. An editor other than the remembered one closes without a signal.
        if (editor != m_editor) return;
        m_editor = nullptr;
        emit m_grid->editMode(m_editCol, m_editRow, 0, m_grid->m_editChanged);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int i = index.data(CGridControl::RoleComboIndex).isValid() ? index.data(CGridControl::RoleComboIndex).toInt() : -1;
            // The index goes in before the text, since choosing an entry overwrites the text of an
            // editable box. An unset index counts as -1, nothing chosen.
            combo->setCurrentIndex(i);
            if (combo->isEditable()) {
                combo->setEditText(text);
                // As in an edit cell: a key typed straight into the cell replaces its text.
                combo->lineEdit()->selectAll();
            }
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
    }

    // Stores the chosen index first, then the text, and raises cellChanged only for a changed
    // text. In an editable box the index is looked up from the text: with the entries A, B, C a
    // typed B stores 1, while a typed X stores -1 and stays as the cell's text.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString before = index.data(Qt::EditRole).toString();
        QString after;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The typed text is read before anything is written: each write to the model puts
            // the cell's stored text back into the open editor.
            after = combo->isEditable() ? combo->currentText() : combo->itemText(combo->currentIndex());
            const QStringList list = index.data(CGridControl::RoleCombo).toStringList();
            const int chosen = combo->isEditable() ? int(list.indexOf(after)) : combo->currentIndex();
            const QVariant was = index.data(CGridControl::RoleComboIndex);
            if ((was.isValid() ? was.toInt() : -1) != chosen) model->setData(index, chosen, CGridControl::RoleComboIndex);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            after = line->text();
        }
        if (after == before) return;
        model->setData(index, after, Qt::EditRole);
        m_grid->m_editChanged = true;
        emit m_grid->cellChanged(m_grid->toGridCol(index.column()), m_grid->toGridRow(index.row()));
    }

    // Only button cells are drawn here; their caption comes from RoleButton and not from the
    // cell's text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = m_grid->toGridCol(index.column());
        const int row = m_grid->toGridRow(index.row());
        if (m_grid->CellTypeAt(col, row) != CGridControl::CellButton) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = index.data(CGridControl::RoleButton).toString();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.fontMetrics = option.fontMetrics;
        button.palette = option.palette;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_grid);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Enter and Tab end the edit at once and then act as on the grid: the typed text is in
        // the cell before the grid's key handlers run, and Tab moves on without opening the next
        // cell's editor. (The base delegate commits Enter only later, from the event loop, after
        // those handlers have read the old text and moved on; its late commit then names an
        // editor the view no longer has.)
        if (event->type() == QEvent::KeyPress && m_editor && (object == m_editor || m_editor->isAncestorOf(qobject_cast<QWidget*>(object)))) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int k = key->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab) {
                auto* combo = qobject_cast<QComboBox*>(m_editor.data());
                // While the box's list is open the key is not taken over as the end of the edit.
                if (combo && combo->view() && combo->view()->isVisible()) return QStyledItemDelegate::eventFilter(object, event);
                QWidget* editor = m_editor;
                // The text must be stored before the editor is closed, and both before the grid
                // sees the key, which may move the current cell.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
                QCoreApplication::sendEvent(m_grid, &again);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    QWidget* editor() const { return m_editor; }

private:
    CGridControl* m_grid;
    // Mutable because the view opens and closes editors through const functions; the QPointer
    // turns null if the editor is deleted in another way.
    mutable QPointer<QWidget> m_editor;
    mutable int m_editCol = 0;
    mutable int m_editRow = 0;
};

CGridControl::CGridControl(bool headerCells, QWidget* parent) : QTableWidget(parent), m_headerCells(headerCells)
{
    setItemDelegate(new CGridDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    horizontalHeader()->setVisible(headerCells);
    verticalHeader()->setVisible(headerCells);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setWordWrap(false);
    // Qt's own minimum would otherwise hold low rows above the height asked for in
    // SetRowHeightPoints.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    SetScrollBars(ScrollBoth);
    // Remembers that whole rows were picked by their header, which SelectionBlock reports as
    // column -1; a press in a cell takes it back.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this] { m_rowSelection = true; });
    // Edits and ticks by the user come through here. applyLook blocks the model while it writes,
    // so this does not call itself again.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->tableWidget() == this) applyLook(item);
    });
}

CGridControl::~CGridControl() = default;

int CGridControl::GridCols() const { return columnCount(); }
int CGridControl::GridRows() const { return rowCount(); }

// A new column runs through every row, so each row is gone over for missing items; makeItems
// leaves the existing ones alone.
void CGridControl::SetGridCols(int count)
{
    const int old = columnCount();
    setColumnCount(qMax(0, count));
    if (columnCount() > old) makeItems(0, rowCount() - 1);
}

// Only the added rows need items: from 5 to 8 rows these are Qt rows 5 to 7.
void CGridControl::SetGridRows(int count)
{
    const int old = rowCount();
    setRowCount(qMax(0, count));
    if (rowCount() > old) makeItems(old, rowCount() - 1);
}

// Takes Qt row numbers, not grid numbers, and clips them to the table. Each gap gets an item
// through ensureCellItem, so the recorded defaults reach it.
void CGridControl::makeItems(int firstQtRow, int lastQtRow)
{
    for (int r = qMax(0, firstQtRow); r <= lastQtRow && r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (!item(r, c)) ensureCellItem(toGridCol(c), toGridRow(r));
}

bool CGridControl::fixedCell(int, int) const { return false; }
// fixedCell answers false here for each cell, so what is fixed are the header row and column.
// applyLook keeps a fixed cell from being edited or ticked.
bool CGridControl::isFixedCell(int col, int row) const
{
    return (m_headerCells && (col == 0 || row == 0)) || fixedCell(col, row);
}

// Finds without making: null for the corner, for numbers outside the table and where no item has
// been set. Row 0 and column 0 lead to the header items when header cells are on; for other cells
// FirstCell() is taken off to get Qt's numbers.
QTableWidgetItem* CGridControl::cellItem(int col, int row) const
{
    const int c = col - FirstCell();
    const int r = row - FirstCell();
    if (m_headerCells && row == 0 && col == 0) return nullptr;
    if (m_headerCells && row == 0) return c >= 0 && c < columnCount() ? horizontalHeaderItem(c) : nullptr;
    if (m_headerCells && col == 0) return r >= 0 && r < rowCount() ? verticalHeaderItem(r) : nullptr;
    if (c < 0 || r < 0 || c >= columnCount() || r >= rowCount()) return nullptr;
    return item(r, c);
}

// Makes the item a cell lacks and hands it to the table, which owns it from then on. Null comes
// back for the corner and for a cell outside the table, so callers must test the result.
QTableWidgetItem* CGridControl::ensureCellItem(int col, int row)
{
    if (QTableWidgetItem* existing = cellItem(col, row)) return existing;
    const int c = col - FirstCell();
    const int r = row - FirstCell();
    if (m_headerCells && row == 0 && col == 0) return nullptr;
    auto* made = new QTableWidgetItem;
    if (m_headerCells && row == 0) {
        if (c < 0 || c >= columnCount()) { delete made; return nullptr; }
        made->setData(RoleType, CellStatic);
        setHorizontalHeaderItem(c, made);
    } else if (m_headerCells && col == 0) {
        if (r < 0 || r >= rowCount()) { delete made; return nullptr; }
        made->setData(RoleType, CellStatic);
        made->setText(QString::number(row));
        setVerticalHeaderItem(r, made);
    } else {
        if (c < 0 || r < 0 || c >= columnCount() || r >= rowCount()) { delete made; return nullptr; }
        // The sheet's defaults go in first and the column's over them, so a column's own value
        // wins where both hold the same role.
        for (auto it = m_sheetDefaults.cbegin(); it != m_sheetDefaults.cend(); ++it) made->setData(it.key(), it.value());
        const auto colIt = m_columnDefaults.constFind(col);
        if (colIt != m_columnDefaults.cend())
            for (auto it = colIt->cbegin(); it != colIt->cend(); ++it) made->setData(it.key(), it.value());
        // Signals stay blocked so that the making of a cell is not reported as a change; the look
        // is applied below instead.
        QSignalBlocker block(this);
        setItem(r, c, made);
    }
    applyLook(made);
    return made;
}

// An existing item answers alone, even when it has no value for the role. Without one the answer
// is what ensureCellItem would put in: the row number as header text, CellStatic for a header,
// then the column's default before the sheet's.
QVariant CGridControl::cellData(int col, int row, int role) const
{
    if (const QTableWidgetItem* it = cellItem(col, row)) return it->data(role);
    if (m_headerCells && col == 0 && row > 0 && role == Qt::EditRole) return QString::number(row);  // default row header
    if (m_headerCells && (row == 0 || col == 0)) return role == RoleType ? QVariant(int(CellStatic)) : QVariant();
    const auto colIt = m_columnDefaults.constFind(col);
    if (colIt != m_columnDefaults.cend() && colIt->contains(role)) return colIt->value(role);
    return m_sheetDefaults.value(role);
}

// -1 stands for all data columns or rows; the headers are not among them. A value for a whole
// column or the whole sheet is also kept as a default, so cells added later get it: (3, -1) fills
// column 3 and records the value for it, (-1, 5) fills row 5 and records nothing.
void CGridControl::setBlockData(int col, int row, int role, const QVariant& value)
{
    const int firstCol = col == -1 ? FirstCell() : col;
    const int lastCol = col == -1 ? columnCount() - 1 + FirstCell() : col;
    const int firstRow = row == -1 ? FirstCell() : row;
    const int lastRow = row == -1 ? rowCount() - 1 + FirstCell() : row;
    if (row == -1 && col == -1) m_sheetDefaults[role] = value;
    else if (row == -1) m_columnDefaults[col][role] = value;
    // Values set by the program raise no itemChanged, which is why applyLook is called for each
    // item by hand.
    QSignalBlocker block(this);
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstCol; c <= lastCol; ++c)
            if (QTableWidgetItem* it = ensureCellItem(c, r)) {
                it->setData(role, value);
                applyLook(it);
            }
    viewport()->update();
}

// Derives the item's Qt flags, check box, colours and alignment from its roles and can run any
// number of times with the same result. It has to follow each write of a role it reads, since
// nothing else brings the look up to date.
void CGridControl::applyLook(QTableWidgetItem* it) const
{
    const bool header = it->tableWidget() == nullptr || it->row() < 0;
    const int col = header ? -1 : toGridCol(it->column());
    const int row = header ? -1 : toGridRow(it->row());
    const bool fixed = !header && isFixedCell(col, row);
    const int type = it->data(RoleType).isValid() ? it->data(RoleType).toInt() : int(CellEdit);
    const bool locked = it->data(RoleLocked).toBool();

    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool editableType = type == CellDate || type == CellEdit || type == CellFloat || type == CellInteger || type == CellCombo;
    // A lock or a fixed cell takes away editing and ticking, but the cell can still be selected.
    if (editableType && !locked && !fixed) flags |= Qt::ItemIsEditable;
    if (type == CellCheck && !locked && !fixed) flags |= Qt::ItemIsUserCheckable;
    // The item's own flags and looks are set without raising itemChanged again.
    QAbstractItemModel* m = model();
    const QSignalBlocker block(m);
    if (!header && it->flags() != flags) it->setFlags(flags);
    if (type == CellCheck) {
        // Qt draws a check box wherever this role holds a value, so a check cell needs one from
        // the start and any other type has it removed.
        if (!it->data(Qt::CheckStateRole).isValid()) it->setData(Qt::CheckStateRole, Qt::Unchecked);
    } else if (it->data(Qt::CheckStateRole).isValid()) {
        it->setData(Qt::CheckStateRole, QVariant());
    }
    if (it->data(RoleBack).isValid()) it->setBackground(fromColorRef(it->data(RoleBack).toUInt()));
    else if (fixed) it->setBackground(palette().button());
    else it->setBackground(QBrush());
    if (it->data(RoleFore).isValid()) it->setForeground(fromColorRef(it->data(RoleFore).toUInt()));
    else it->setForeground(QBrush());

    Qt::Alignment align = Qt::AlignLeft;
    const QVariant a = it->data(RoleAlign);
    // An alignment set for the cell comes first, then centring for headers and fixed cells, then
    // the right edge for numbers; the rest stands left.
    if (a.isValid()) align = a.toInt() == AlignRight ? Qt::AlignRight : a.toInt() == AlignCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    else if (header || fixed) align = Qt::AlignHCenter;
    else if (type == CellFloat || type == CellInteger) align = Qt::AlignRight;
    Qt::Alignment valign = Qt::AlignVCenter;
    const QVariant v = it->data(RoleVAlign);
    if (v.isValid()) valign = v.toInt() == VAlignTop ? Qt::AlignTop : v.toInt() == VAlignBottom ? Qt::AlignBottom : Qt::AlignVCenter;
    it->setTextAlignment(align | valign);
}

void CGridControl::refreshAllLooks()
{
    QSignalBlocker block(this);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) applyLook(it);
}

void CGridControl::SetCellText(int col, int row, const QString& text)
{
    setBlockData(col, row, Qt::EditRole, text);
}

QString CGridControl::CellText(int col, int row) const { return cellData(col, row, Qt::EditRole).toString(); }

void CGridControl::SetCellType(int col, int row, int type) { setBlockData(col, row, RoleType, type); }

int CGridControl::CellTypeAt(int col, int row) const
{
    const QVariant v = cellData(col, row, RoleType);
    return v.isValid() ? v.toInt() : int(CellEdit);
}

void CGridControl::SetCellLocked(int col, int row, bool locked) { setBlockData(col, row, RoleLocked, locked); }
bool CGridControl::IsCellLocked(int col, int row) const { return cellData(col, row, RoleLocked).toBool(); }

void CGridControl::SetCellBackColor(int col, int row, quint32 colorRef) { setBlockData(col, row, RoleBack, colorRef); }
// Without a colour of its own the cell answers with the palette's, button for fixed cells and base
// for the rest.
quint32 CGridControl::CellBackColor(int col, int row) const
{
    const QVariant v = cellData(col, row, RoleBack);
    if (v.isValid()) return v.toUInt();
    return toColorRef(isFixedCell(col, row) ? palette().button().color() : palette().base().color());
}

void CGridControl::SetCellForeColor(int col, int row, quint32 colorRef) { setBlockData(col, row, RoleFore, colorRef); }
quint32 CGridControl::CellForeColor(int col, int row) const
{
    const QVariant v = cellData(col, row, RoleFore);
    return v.isValid() ? v.toUInt() : toColorRef(palette().text().color());
}

// 0 means no limit: createEditor sets a maximum and AcceptsText tests the length only above 0, and
// a negative count is stored as 0.
void CGridControl::SetCellMaxLength(int col, int row, int chars) { setBlockData(col, row, RoleMaxLen, qMax(0, chars)); }
int CGridControl::CellMaxLength(int col, int row) const { return cellData(col, row, RoleMaxLen).toInt(); }
void CGridControl::SetCellCharSet(int col, int row, int charSet) { setBlockData(col, row, RoleCharSet, charSet); }
int CGridControl::CellCharSet(int col, int row) const { return cellData(col, row, RoleCharSet).toInt(); }
void CGridControl::SetCellHalfWidthForm(int col, int row, int form) { setBlockData(col, row, RoleHalfWidthForm, form); }
// Date and number types decide by themselves, and the form set for the cell is not read. For other
// types a digits-only cell left at AsTyped still gets Number, because charFits would refuse the
// full-width digits an input method commits.
int CGridControl::HalfWidthFormAt(int col, int row) const
{
    switch (CellTypeAt(col, row)) {
    case CellDate: return int(rz::HalfWidthForm::Date);
    case CellFloat: case CellInteger: return int(rz::HalfWidthForm::Number);
    default: break;
    }
    const int form = cellData(col, row, RoleHalfWidthForm).toInt();
    if (form == int(rz::HalfWidthForm::AsTyped) && CellCharSet(col, row) == CharNumeric) return int(rz::HalfWidthForm::Number);
    return form;
}
void CGridControl::SetCellCharCase(int col, int row, int charCase) { setBlockData(col, row, RoleCharCase, charCase); }
void CGridControl::SetCellAlignment(int col, int row, int align) { setBlockData(col, row, RoleAlign, align); }
void CGridControl::SetCellVAlignment(int col, int row, int valign) { setBlockData(col, row, RoleVAlign, valign); }
void CGridControl::SetCellWordWrap(int col, int row, bool on)
{
    // Wrapping is one switch for the whole table in Qt, so the first wrapping cell turns it on; on
    // = false changes the cell's role alone.
    setBlockData(col, row, RoleWrap, on);
    if (on) setWordWrap(true);
}
void CGridControl::SetCellButtonText(int col, int row, const QString& caption) { setBlockData(col, row, RoleButton, caption); }
QString CGridControl::CellButtonText(int col, int row) const { return cellData(col, row, RoleButton).toString(); }

// The type must be CellCheck before this is called: applyLook runs right after the write and
// removes the check state from any other type.
void CGridControl::SetCellChecked(int col, int row, bool on)
{
    setBlockData(col, row, Qt::CheckStateRole, on ? Qt::Checked : Qt::Unchecked);
}

bool CGridControl::IsCellChecked(int col, int row) const
{
    return cellData(col, row, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CGridControl::SetComboList(int col, int row, const QString& tabSeparated)
{
    // An empty string has to be tested for, as split would make one empty entry of it.
    setBlockData(col, row, RoleCombo, tabSeparated.isEmpty() ? QStringList() : tabSeparated.split(QLatin1Char('\t')));
}

QString CGridControl::ComboList(int col, int row) const { return cellData(col, row, RoleCombo).toStringList().join(QLatin1Char('\t')); }
int CGridControl::ComboCount(int col, int row) const { return int(cellData(col, row, RoleCombo).toStringList().size()); }

// The list must be set first, since the index is checked against it; with two entries an index of
// 2 becomes -1 and empties the text. For a whole column (row -1) the list is read from the
// column's defaults, where SetComboList put it.
void CGridControl::SetComboIndex(int col, int row, int index)
{
    const QStringList list = cellData(col, row, RoleCombo).toStringList();
    const int i = index >= 0 && index < list.size() ? index : -1;
    setBlockData(col, row, RoleComboIndex, i);
    setBlockData(col, row, Qt::EditRole, i >= 0 ? list[i] : QString());
}

int CGridControl::ComboIndex(int col, int row) const
{
    const QVariant v = cellData(col, row, RoleComboIndex);
    return v.isValid() ? v.toInt() : -1;
}

void CGridControl::SetComboEditable(int col, int row, bool on) { setBlockData(col, row, RoleComboEditable, on); }

// Keeps the chosen index on the same entry: with 3 chosen, removing 1 makes it 2, removing 3 makes
// it -1 and removing 5 leaves it. The cell's text stays in each case.
void CGridControl::RemoveComboItem(int col, int row, int index)
{
    QStringList list = cellData(col, row, RoleCombo).toStringList();
    if (index < 0 || index >= list.size()) return;
    const int current = ComboIndex(col, row);
    list.removeAt(index);
    setBlockData(col, row, RoleCombo, list);
    if (current == index) setBlockData(col, row, RoleComboIndex, -1);
    else if (current > index) setBlockData(col, row, RoleComboIndex, current - 1);
}

// Judges the given text by itself, without what the cell already holds, which fits a key or a
// commit that starts an edit and replaces the text.
bool CGridControl::AcceptsText(int col, int row, const QString& text) const
{
    const int maxLen = CellMaxLength(col, row);
    if (maxLen > 0 && text.size() > maxLen) return false;
    const int set = CellCharSet(col, row);
    for (QChar ch : text)
        if (!charFits(ch, set)) return false;
    return true;
}

// With -1 as col or row the second number is ignored and the whole extent is taken. dataOnly
// empties text, chosen index and tick but keeps type, lock and colours; otherwise the item is
// replaced by a new one made from the defaults.
void CGridControl::ClearBlock(int col, int row, int col2, int row2, bool dataOnly)
{
    const int c1 = col == -1 ? FirstCell() : qMin(col, col2);
    const int c2 = col == -1 ? columnCount() - 1 + FirstCell() : qMax(col, col2);
    const int r1 = row == -1 ? FirstCell() : qMin(row, row2);
    const int r2 = row == -1 ? rowCount() - 1 + FirstCell() : qMax(row, row2);
    QSignalBlocker block(this);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            if (r < FirstCell() || c < FirstCell()) continue;
            const int qr = r - FirstCell();
            const int qc = c - FirstCell();
            if (qr >= rowCount() || qc >= columnCount()) continue;
            if (dataOnly) {
                if (QTableWidgetItem* it = item(qr, qc)) {
                    it->setData(Qt::EditRole, QString());
                    it->setData(RoleComboIndex, QVariant());
                    if (it->data(Qt::CheckStateRole).isValid()) it->setData(Qt::CheckStateRole, Qt::Unchecked);
                }
            } else {
                // takeItem hands the item over to the caller, so it is deleted here.
                delete takeItem(qr, qc);
                ensureCellItem(c, r);
            }
        }
    viewport()->update();
}

// The number of rows stays the same: rows pushed past the end are lost. In a table of 10, two rows
// put in at Qt row 3 move the old rows 3 to 7 to 5 to 9, and the old 8 and 9 are cut off.
void CGridControl::InsertGridRows(int row, int count)
{
    const int old = rowCount();
    const int qr = row - FirstCell();
    if (count <= 0 || qr < 0 || qr > old) return;
    for (int i = 0; i < count; ++i) insertRow(qr);
    makeItems(qr, qr + count - 1);
    // Header items move along with their rows, so the numbers from here down are written again.
    for (int r = qr; r < rowCount(); ++r)
        if (QTableWidgetItem* h = verticalHeaderItem(r)) h->setText(QString::number(toGridRow(r)));
    setRowCount(old);
}

// The rows below move up and empty ones fill the end. Of 10 rows, taking two at Qt row 3 brings 5
// to 9 up to 3 to 7 and leaves 8 and 9 new. A count past the end stops there.
void CGridControl::DeleteGridRows(int row, int count)
{
    const int old = rowCount();
    const int qr = row - FirstCell();
    if (count <= 0 || qr < 0 || qr >= old) return;
    for (int i = 0; i < count && qr < rowCount(); ++i) removeRow(qr);
    setRowCount(old);
    makeItems(0, old - 1);
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* h = verticalHeaderItem(r)) h->setText(QString::number(toGridRow(r)));
}

// The clone carries all roles, so type, lock and colours go along with the text. Without a source
// item the target becomes a plain one.
void CGridControl::copyCell(int fromCol, int fromRow, int toCol, int toRow)
{
    const QTableWidgetItem* src = cellItem(fromCol, fromRow);
    const int qr = toRow - FirstCell();
    const int qc = toCol - FirstCell();
    if (qr < 0 || qc < 0 || qr >= rowCount() || qc >= columnCount()) return;
    QSignalBlocker block(this);
    setItem(qr, qc, src ? src->clone() : new QTableWidgetItem);
    applyLook(item(qr, qc));
}

// Clones every source row before it writes, so the ranges may overlap: rows 2 to 4 copied to 3
// give 3 to 5 the old 2 to 4. Where the source has no item the target cell keeps its own.
void CGridControl::CopyGridRows(int first, int last, int dest)
{
    if (first > last) std::swap(first, last);
    QList<QList<QTableWidgetItem*>> copies;
    for (int r = first; r <= last; ++r) {
        QList<QTableWidgetItem*> row;
        for (int c = FirstCell(); c < columnCount() + FirstCell(); ++c) {
            const QTableWidgetItem* src = cellItem(c, r);
            row.append(src ? src->clone() : nullptr);
        }
        copies.append(row);
    }
    QSignalBlocker block(this);
    for (int i = 0; i < copies.size(); ++i) {
        const int qr = dest + i - FirstCell();
        for (int c = 0; c < copies[i].size(); ++c) {
            QTableWidgetItem* it = copies[i][c];
            // A clone that finds no place in the table belongs to nobody and is freed.
            if (qr < 0 || qr >= rowCount() || !it) { delete it; continue; }
            setItem(qr, c, it);
            applyLook(it);
        }
    }
    viewport()->update();
}

// Overwrites the rows at dest and does not shift them. The source is cleared between cloning and
// writing: moving 2 to 4 to 3 leaves row 2 blank and 3 to 5 filled, while a later clearing would
// wipe 3 and 4 again.
void CGridControl::MoveGridRows(int first, int last, int dest)
{
    if (first > last) std::swap(first, last);
    QList<QList<QTableWidgetItem*>> moved;
    for (int r = first; r <= last; ++r) {
        QList<QTableWidgetItem*> row;
        for (int c = 0; c < columnCount(); ++c) {
            const QTableWidgetItem* src = cellItem(c + FirstCell(), r);
            row.append(src ? src->clone() : nullptr);
        }
        moved.append(row);
    }
    ClearBlock(-1, first, -1, last, false);
    QSignalBlocker block(this);
    for (int i = 0; i < moved.size(); ++i) {
        const int qr = dest + i - FirstCell();
        for (int c = 0; c < moved[i].size(); ++c) {
            QTableWidgetItem* it = moved[i][c];
            if (qr < 0 || qr >= rowCount() || !it) { delete it; continue; }
            setItem(qr, c, it);
            applyLook(it);
        }
    }
    viewport()->update();
}

// Works as MoveGridRows does, for a rectangle whose corners may come in any order; destCol and
// destRow name its new top left cell.
void CGridControl::MoveBlock(int col, int row, int col2, int row2, int destCol, int destRow)
{
    const int c1 = qMin(col, col2), c2 = qMax(col, col2), r1 = qMin(row, row2), r2 = qMax(row, row2);
    QList<QTableWidgetItem*> moved;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            const QTableWidgetItem* src = cellItem(c, r);
            moved.append(src ? src->clone() : nullptr);
        }
    ClearBlock(c1, r1, c2, r2, false);
    QSignalBlocker block(this);
    int i = 0;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c, ++i) {
            QTableWidgetItem* it = moved[i];
            const int qr = destRow + (r - r1) - FirstCell();
            const int qc = destCol + (c - c1) - FirstCell();
            if (qr < 0 || qc < 0 || qr >= rowCount() || qc >= columnCount() || !it) { delete it; continue; }
            setItem(qr, qc, it);
            applyLook(it);
        }
    viewport()->update();
}

// A block that would leave the table is refused whole. One cell by one counts as done without a
// call, as Qt has no span of that size.
bool CGridControl::AddSpan(int col, int row, int cols, int rows)
{
    const int qr = row - FirstCell();
    const int qc = col - FirstCell();
    if (qr < 0 || qc < 0 || cols < 1 || rows < 1 || qr + rows > rowCount() || qc + cols > columnCount()) return false;
    if (cols == 1 && rows == 1) return true;
    setSpan(qr, qc, rows, cols);
    return true;
}

// The search begins in the row after first, so a hit passed back in as first finds the next one:
// after a hit in row 4 it goes on at 5. A negative last means the end of the table. An empty text
// with SearchPrefix matches the first row looked at.
int CGridControl::SearchColumn(int col, int first, int last, const QString& text, int flags) const
{
    const int lastRow = last < 0 ? rowCount() - 1 + FirstCell() : qMin(last, rowCount() - 1 + FirstCell());
    const Qt::CaseSensitivity cs = (flags & SearchIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int r = qMax(first + 1, FirstCell()); r <= lastRow; ++r) {
        const QString cell = CellText(col, r);
        const bool hit = (flags & SearchPrefix) ? cell.startsWith(text, cs) : cell.compare(text, cs) == 0;
        if (hit) return r;
    }
    return -1;
}

// Gives the grid number of the last row with text, so empty rows above it are counted, and ticks
// or colours without text are not seen. 0 when no cell has text.
int CGridControl::DataRowCount() const
{
    for (int r = rowCount() - 1; r >= 0; --r)
        for (int c = 0; c < columnCount(); ++c)
            if (const QTableWidgetItem* it = item(r, c); it && !it->text().isEmpty()) return toGridRow(r);
    return 0;
}

int CGridControl::ActiveCol() const { return currentColumn() < 0 ? FirstCell() : toGridCol(currentColumn()); }
int CGridControl::ActiveRow() const { return currentRow() < 0 ? FirstCell() : toGridRow(currentRow()); }

// Moves without asking: leaveCell is not raised from here, so moveOnFrom calls askLeave itself
// first. A cell outside the table changes nothing.
void CGridControl::SetActiveGridCell(int col, int row)
{
    const int qr = row - FirstCell();
    const int qc = col - FirstCell();
    if (qr < 0 || qc < 0 || qr >= rowCount() || qc >= columnCount()) return;
    m_rowSelection = false;
    setCurrentCell(qr, qc);
}

int CGridControl::SelectionBlockCount() const { return int(selectedRanges().size()); }

// Columns come back as -1 only when whole rows were picked by the row header or SelectGridRows; a
// block dragged over all columns gives their numbers. Pointers not wanted may be null.
bool CGridControl::SelectionBlock(int index, int* col, int* row, int* col2, int* row2) const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (index < 0 || index >= ranges.size()) return false;
    const QTableWidgetSelectionRange& r = ranges[index];
    const bool wholeRows = m_rowSelection && r.leftColumn() == 0 && r.rightColumn() == columnCount() - 1;
    if (col) *col = wholeRows ? -1 : toGridCol(r.leftColumn());
    if (col2) *col2 = wholeRows ? -1 : toGridCol(r.rightColumn());
    if (row) *row = toGridRow(r.topRow());
    if (row2) *row2 = toGridRow(r.bottomRow());
    return true;
}

// The old selection goes even when the new range is empty. The rows may come in either order and
// are cut to the table.
void CGridControl::SelectGridRows(int first, int last)
{
    clearSelection();
    if (columnCount() == 0) return;
    const int r1 = qMax(0, qMin(first, last) - FirstCell());
    const int r2 = qMin(rowCount() - 1, qMax(first, last) - FirstCell());
    if (r1 > r2) return;
    setRangeSelected(QTableWidgetSelectionRange(r1, 0, r2, columnCount() - 1), true);
    m_rowSelection = true;
}

bool CGridControl::IsEditing() const { return state() == QAbstractItemView::EditingState; }

// Turning it off stores the text before closing, so setModelData has run by the time this returns.
// Turning it on without a current cell, or during an edit, does nothing.
void CGridControl::SetEditing(bool on)
{
    auto* d = static_cast<CGridDelegate*>(itemDelegate());
    if (on) {
        if (!IsEditing() && currentIndex().isValid()) QTableWidget::edit(currentIndex());
        return;
    }
    if (QWidget* editor = d->editor()) {
        // A word still being converted in the editor is the cell's.
        if (editor->isAncestorOf(QApplication::focusWidget()) || editor == QApplication::focusWidget()) ConfirmComposition();
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

namespace {
// At least 1, since widths are divided by it.
double charUnit(const QWidget* w) { return qMax(1, w->fontMetrics().averageCharWidth()); }
}  // namespace

// A width of 0 hides the column and a later one above 0 shows it again. Ten units with an average
// character of 7 pixels make 70. Column -1 calls this once for each data column; column 0 is the
// row header when header cells are on.
void CGridControl::SetColumnWidthUnits(int col, double units)
{
    const int px = qMax(0, qRound(units * charUnit(this)));
    if (m_headerCells && col == 0) {
        verticalHeader()->setVisible(px > 0);
        if (px > 0) verticalHeader()->setFixedWidth(px);
        return;
    }
    const int qc = col - FirstCell();
    if (col == -1) {
        for (int c = 0; c < columnCount(); ++c) SetColumnWidthUnits(toGridCol(c), units);
        return;
    }
    if (qc < 0 || qc >= columnCount()) return;
    setColumnHidden(qc, px == 0);
    if (px > 0) setColumnWidth(qc, px);
}

double CGridControl::ColumnWidthUnits(int col) const
{
    if (m_headerCells && col == 0) return verticalHeader()->isHidden() ? 0.0 : verticalHeader()->width() / charUnit(this);
    const int qc = col - FirstCell();
    if (qc < 0 || qc >= columnCount() || isColumnHidden(qc)) return 0.0;
    return columnWidth(qc) / charUnit(this);
}

// A point is 1/72 inch: 12 points at 96 dots per inch are 16 pixels. Row -1 also sets the default
// height, which rows added later take.
void CGridControl::SetRowHeightPoints(int row, double points)
{
    const int px = qMax(0, qRound(points * logicalDpiY() / 72.0));
    if (m_headerCells && row == 0) {
        horizontalHeader()->setVisible(px > 0);
        if (px > 0) horizontalHeader()->setFixedHeight(px);
        return;
    }
    if (row == -1) {
        verticalHeader()->setDefaultSectionSize(px);
        for (int r = 0; r < rowCount(); ++r) setRowHeight(r, px);
        return;
    }
    const int qr = row - FirstCell();
    if (qr < 0 || qr >= rowCount()) return;
    setRowHidden(qr, px == 0);
    if (px > 0) setRowHeight(qr, px);
}

double CGridControl::RowHeightPoints(int row) const
{
    if (m_headerCells && row == 0) return horizontalHeader()->isHidden() ? 0.0 : horizontalHeader()->height() * 72.0 / logicalDpiY();
    const int qr = row - FirstCell();
    if (qr < 0 || qr >= rowCount()) return verticalHeader()->defaultSectionSize() * 72.0 / logicalDpiY();
    return rowHeight(qr) * 72.0 / logicalDpiY();
}

// The result is in twips, 1440 to the inch: 300 pixels at 96 dots per inch are 4500. Only a scroll
// bar that is always shown is taken off; the grid's headers are counted in.
void CGridControl::ClientSizeTwips(int* width, int* height) const
{
    // From the grid's own rectangle, so that it is right before the first layout pass too.
    int w = contentsRect().width();
    int h = contentsRect().height();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) w -= bar;
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) h -= bar;
    if (width) *width = qMax(0, w) * 1440 / logicalDpiX();
    if (height) *height = qMax(0, h) * 1440 / logicalDpiY();
}

// At 96 dots per inch and a character of 8 pixels, 1440 twips are 96 pixels and so 12 units.
double CGridControl::TwipsToColumnUnits(int twips) const { return twips * logicalDpiX() / 1440.0 / charUnit(this); }
int CGridControl::ColumnUnitsToTwips(double units) const { return qRound(units * charUnit(this) * 1440.0 / logicalDpiX()); }
double CGridControl::TwipsToRowPoints(int twips) const { return twips / 20.0; }
int CGridControl::RowPointsToTwips(double points) const { return qRound(points * 20.0); }

void CGridControl::SetScrollBars(int mode)
{
    m_scrollBars = mode;
    setHorizontalScrollBarPolicy((mode & ScrollHorizontal) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The vertical bar is always shown when allowed, so the width from ClientSizeTwips does not
    // depend on the number of rows.
    setVerticalScrollBarPolicy((mode & ScrollVertical) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void CGridControl::SetRedraw(bool on)
{
    setUpdatesEnabled(on);
    if (on) viewport()->update();
}

// Gives the Windows virtual-key code, or 0 for a key with no entry, for which keyPressEvent raises
// no keyDown. Letters and digits have the same codes in both, and the function keys run on from
// 112, so F5 is 116.
int CGridControl::VirtualKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    return 0;
}

namespace {
// The bits add up: Shift with Ctrl gives 3.
int shiftState(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}
}  // namespace

// Lets listeners of leaveCell refuse a move. They get a pointer to a local variable, so they must
// be connected directly and answer before the emit returns. With no current cell there is nothing
// to leave and nobody is asked.
bool CGridControl::askLeave(int newCol, int newRow)
{
    if (!currentIndex().isValid()) return true;
    bool cancel = false;
    emit leaveCell(ActiveCol(), ActiveRow(), newCol, newRow, &cancel);
    return !cancel;
}

// Keys that move the current cell come through here. A refused move gives the present index back,
// so the view stays where it is.
QModelIndex CGridControl::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
    if (!next.isValid() || next == currentIndex()) return next;
    if (!askLeave(toGridCol(next.column()), toGridRow(next.row()))) return currentIndex();
    return next;
}

void CGridControl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // A click on another cell ends the edit first, so the edited cell is stored (and its change
    // handled) while it is still the active cell.
    if (at.isValid() && at != currentIndex() && IsEditing()) SetEditing(false);
    // A refused click ends here: the view never gets it, so current cell and selection stay.
    if (at.isValid() && at != currentIndex() && !askLeave(toGridCol(at.column()), toGridRow(at.row()))) {
        event->accept();
        return;
    }
    m_rowSelection = false;
    QTableWidget::mousePressEvent(event);
    if (!at.isValid()) return;
    const int col = toGridCol(at.column());
    const int row = toGridRow(at.row());
    emit cellClicked(col, row);
    if (CellTypeAt(col, row) == CellButton && !IsCellLocked(col, row)) emit buttonClicked(col, row);
}

void CGridControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The view goes first, so an editor opened by the double click is already there when the
    // signal is raised.
    QTableWidget::mouseDoubleClickEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid()) emit cellDoubleClicked(toGridCol(at.column()), toGridRow(at.row()));
}

// Listeners see the key before the grid acts and may change it through the pointer. 0 drops the
// key altogether; another code is what the Enter and Space tests below compare, while the view
// still gets the event as it came.
void CGridControl::keyPressEvent(QKeyEvent* event)
{
    int key = VirtualKeyOf(event->key());
    if (key) {
        emit keyDown(&key, shiftState(event->modifiers()));
        if (key == 0) {
            event->accept();
            return;
        }
    }
    // Enter on a cell that takes text moves on, as in a sheet: the next such cell of the row,
    // else the first of the next row. It never reaches the dialog, whose default button (a
    // chooser's 参照, say) would otherwise take it.
    if (key == 13 && currentIndex().isValid() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && takesText(ActiveCol(), ActiveRow())) {
        moveOnFrom(ActiveCol(), ActiveRow());
        event->accept();
        return;
    }
    if (key == 32 && currentIndex().isValid()) {
        const int col = ActiveCol(), row = ActiveRow();
        if (CellTypeAt(col, row) == CellButton && !IsCellLocked(col, row)) {
            emit buttonClicked(col, row);
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

// Decides where Enter may land: the cell must be in the table, visible, unlocked, not fixed and of
// a type with an editor. A grid without edit triggers has no such cell, so Enter goes its usual
// way there.
bool CGridControl::takesText(int col, int row) const
{
    const int qc = col - FirstCell(), qr = row - FirstCell();
    if (qc < 0 || qr < 0 || qc >= columnCount() || qr >= rowCount()) return false;
    if (editTriggers() == NoEditTriggers || isColumnHidden(qc) || columnWidth(qc) <= 0 || isRowHidden(qr)) return false;
    if (isFixedCell(col, row) || IsCellLocked(col, row)) return false;
    switch (CellTypeAt(col, row)) {
    case CellEdit: case CellCombo: case CellDate: case CellFloat: case CellInteger: return true;
    default: return false;
    }
}

// Stops at the first cell that takes text, even when the listener refuses the move; no further
// cell is tried. After the last such cell nothing happens and the current cell stays.
void CGridControl::moveOnFrom(int col, int row)
{
    const int firstCol = FirstCell(), lastCol = columnCount() - 1 + FirstCell(), lastRow = rowCount() - 1 + FirstCell();
    // The cells after this one in reading order: the rest of its row, then the rows below.
    for (int r = row; r <= lastRow; ++r)
        for (int c = r == row ? col + 1 : firstCol; c <= lastCol; ++c)
            if (takesText(c, r)) {
                if (askLeave(c, r)) SetActiveGridCell(c, r);
                return;
            }
}

// keyUp passes the code by value, so unlike keyDown it cannot hold the key back.
void CGridControl::keyReleaseEvent(QKeyEvent* event)
{
    if (const int key = VirtualKeyOf(event->key())) emit keyUp(key, shiftState(event->modifiers()));
    QTableWidget::keyReleaseEvent(event);
}

bool CGridControl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A typed character starts editing only when the cell takes it.
    if (trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && !AcceptsText(toGridCol(index.column()), toGridRow(index.row()), text)) return false;
    }
    if (trigger == EditKeyPressed || trigger == AnyKeyPressed) dropDelayedEdit(index);
    return QTableWidget::edit(index, trigger, event);
}

// With CurrentChanged among the edit triggers the call would open an editor, so it is left out
// then.
void CGridControl::dropDelayedEdit(const QModelIndex& index)
{
    // A click on the current cell opens its editor only once the double-click time has passed,
    // and until then the item view refuses every key that would open it: F2 or a key typed right
    // after such a click was lost, and the editor came up later on whatever cell was current by
    // then. A key opens the editor at once: the wait is given up (the view gives it up for a
    // change of the current cell, which opens no editor here).
    if (!(editTriggers() & CurrentChanged) && index.isValid()) QTableWidget::edit(index, CurrentChanged, nullptr);
}

// The order matters: the text is first brought to the cell's form, then tested, and only then is
// the editor opened and given the event. Tested as committed, a full-width １２ would be refused by
// a digits-only cell; as 12 it passes.
void CGridControl::inputMethodEvent(QInputMethodEvent* event)
{
    // Text committed by an input method into a selected cell starts its edit with that text, as
    // a typed key does (the item view opens the editor but drops the text).
    const QModelIndex index = currentIndex();
    if (!IsEditing() && index.isValid() && !event->commitString().isEmpty()) {
        // A number, date or code cell takes the method's full-width commit as its editor would.
        const auto form = rz::HalfWidthForm(HalfWidthFormAt(toGridCol(index.column()), toGridRow(index.row())));
        if (form != rz::HalfWidthForm::AsTyped)
            event->setCommitString(rz::halfWidthText(event->commitString(), form), event->replacementStart(), event->replacementLength());
        if (!AcceptsText(toGridCol(index.column()), toGridRow(index.row()), event->commitString())) {
            event->ignore();
            return;
        }
        dropDelayedEdit(index);
        if (QTableWidget::edit(index, AnyKeyPressed, nullptr)) {
            // The editor's own line takes the text (a list cell's box hands it to its line).
            QWidget* target = static_cast<CGridDelegate*>(itemDelegate())->editor();
            if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit()) target = combo->lineEdit();
            if (target) QCoreApplication::sendEvent(target, event);
            return;
        }
    }
    QTableWidget::inputMethodEvent(event);
}

// This replaces a default height set by SetRowHeightPoints for row -1, so such a height has to be
// set after the font.
void CGridControl::changeEvent(QEvent* event)
{
    // Rows keep the grid's one-line height when the font changes (the dialogs set theirs).
    if (event->type() == QEvent::FontChange) verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QTableWidget::changeEvent(event);
}

#include "moc_gridcontrol.cpp"
