/*
 * Edits the texts of one page's header table in a modal grid and writes them back after OK. Run
 * calls LoadRows, shows CHeaderTableDlg and, once it is accepted, passes texts() to WriteRows. The
 * grid's items hold the texts; startEditing lays m_edit over the current cell, and storeEditing
 * brings its text back when the focus leaves, an arrow key runs out of lines or OK is pressed.
 * eventFilter steers both widgets by m_state and m_composing. m_sharedChanged decides whether
 * texts shared by the album also go to the other pages.
 */
#include "headertableinput.h"

#include "compositionconfirm.h"
#include "messagebox.h"
#include "plaintextedit.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>

namespace {
// Both the label shown and the value isSharedRow compares with, so the two must stay the same
// string.
const QString kNotShared = QStringLiteral("共有なし");
constexpr int kTextColumn = 2;
// A line break inside a cell travels through the clipboard as two bytes of value 1, so that a
// row of the copied text stays one row.
const QString kClipBreak = QStringLiteral("\x01\x01");

// Any value other than 1 or 2 reads as not shared.
QString attributeName(qint16 shared)
{
    return shared == 1 ? QStringLiteral("ページ共通") : shared == 2 ? QStringLiteral("アルバム共通") : kNotShared;
}

// Where the caret stands among the edit box's shown lines.
bool caretOnFirstLine(const QPlainTextEdit* edit)
{
    const QTextCursor c = edit->textCursor();
    // A block is a whole paragraph, which wrapping may show as several lines. The block test alone
    // would let Up leave the box from the second shown line of a long first paragraph, so the
    // layout's line number is tested too.
    if (c.block() != edit->document()->firstBlock()) return false;
    const QTextLayout* layout = c.block().layout();
    return !layout || layout->lineCount() == 0 || layout->lineForTextPosition(c.positionInBlock()).lineNumber() <= 0;
}
// The grid takes the input method: typing onto a cell starts its edit box (the view's own
// answer follows its edit triggers, which are off: the dialog opens the box itself).
class HeaderGrid : public QTableWidget {
public:
    HeaderGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {}
    // The items are not editable, so the view's own answer could switch the input method off; a
    // fixed yes for Qt::ImEnabled keeps compositions arriving at gridInputMethod.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnabled) return true;
        return QTableWidget::inputMethodQuery(query);
    }
};

bool caretOnLastLine(const QPlainTextEdit* edit)
{
    const QTextCursor c = edit->textCursor();
    if (c.block() != edit->document()->lastBlock()) return false;
    const QTextLayout* layout = c.block().layout();
    if (!layout || layout->lineCount() == 0) return true;
    const QTextLine line = layout->lineForTextPosition(c.positionInBlock());
    // A caret position without a valid line counts as the last line, so Down can still leave the
    // box.
    return !line.isValid() || line.lineNumber() >= layout->lineCount() - 1;
}
}  // namespace

CHeaderTableDlg::CHeaderTableDlg(const QList<HeaderTableRow>& rows, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ヘッダー情報入力"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(640, 450);
    m_grid = new HeaderGrid(int(rows.size()), 4, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("タイトル"), QStringLiteral("出力情報"), QString()});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnHidden(3, true);
    m_grid->setWordWrap(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keeps the selection one block, which lets copySelection and pasteClipboard work from the
    // first range alone.
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setAttribute(Qt::WA_InputMethodEnabled);
    // Whole twips per pixel, 15 at 96 dpi. A cell of 8 mm then becomes 10 mm, about 567 twips, and
    // a row of 37 pixels, as the division drops the rest.
    const int twipsPerPixelY = 1440 / qMax(1, logicalDpiY());
    for (int i = 0; i < rows.size(); ++i) {
        const HeaderTableRow& r = rows[i];
        QString text = r.text;
        // The items hold LF breaks because the edit box gives its text back with LF. With CR LF
        // left in, storeEditing would take an untouched text of several lines for a changed one.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(c == 0 ? r.attribute : c == 1 ? r.title : text);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // The attribute and title columns are fixed: only the texts can be chosen.
            item->setFlags(c == kTextColumn ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
            if (c < kTextColumn) item->setBackground(palette().button());
            m_grid->setItem(i, c, item);
        }
        // The cell's height plus 2 mm, in twips as the layout measures it.
        m_grid->setRowHeight(i, qMax(8, int((r.rowHeight + 2.0) * 567 * 0.1) / qMax(1, twipsPerPixelY)));
    }
    if (!rows.isEmpty()) m_grid->setCurrentCell(0, kTextColumn);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column != kTextColumn) return;
        m_grid->setCurrentCell(row, column);
        startEditing(m_grid->item(row, column)->text(), true);
    });

    m_edit = new CPlainTextEdit(this);
    // Tab moves the focus on instead of entering a tab, and that focus change stores the text
    // through eventFilter.
    m_edit->setTabChangesFocus(true);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->hide();
    m_edit->installEventFilter(this);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    // Neither button becomes the default, so Enter pressed in the grid does not close the dialog.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &CHeaderTableDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    m_status->showMessage(QStringLiteral("出力情報を入力して下さい。"));
    // There is no layout object: resizeEvent places the grid, the buttons and the status bar by
    // hand, so they must all exist before it runs.
    resize(640, 450);
}

// Judged by the label in the first column, so a row shared by pages and one shared by the album
// both count.
bool CHeaderTableDlg::isSharedRow(int row) const
{
    const QTableWidgetItem* attribute = m_grid->item(row, 0);
    return attribute && attribute->text() != kNotShared;
}

void CHeaderTableDlg::setCellText(int row, const QString& text)
{
    if (QTableWidgetItem* item = m_grid->item(row, kTextColumn)) item->setText(text);
}

// Opens the box on the current row with the given text, which need not be the cell's: a double
// click passes the cell's text, a typed key only its character, a composition nothing. The item
// keeps its old text until storeEditing. Without a current row there is no item and nothing opens.
void CHeaderTableDlg::startEditing(const QString& text, bool selectAll, bool takeFocus)
{
    const int row = m_grid->currentRow();
    QTableWidgetItem* item = m_grid->item(row, kTextColumn);
    if (!item) return;
    // Scrolling comes first, since the rectangle taken next is where the cell stands now; a row
    // out of view would put the box outside the grid.
    m_grid->scrollToItem(item);
    const QRect cell = m_grid->visualItemRect(item);
    // The rectangle is in viewport coordinates, while the box is a child of the dialog, so the
    // corner is mapped. The box is then made one pixel larger on each side to cover the cell's
    // edges.
    const QPoint topLeft = m_grid->viewport()->mapTo(this, cell.topLeft());
    m_edit->setGeometry(topLeft.x() - 1, topLeft.y() - 1, cell.width() + 2, cell.height() + 2);
    m_edit->setPlainText(text);
    QTextCursor c = m_edit->textCursor();
    if (selectAll) c.select(QTextCursor::Document);
    else c.movePosition(QTextCursor::End);
    m_edit->setTextCursor(c);
    // The row is remembered because the grid's current cell may have moved by the time
    // storeEditing writes the text back.
    m_editRow = row;
    m_state = Editing;
    m_endedByArrow = false;
    m_composing = !takeFocus;
    m_edit->show();
    m_edit->raise();
    if (takeFocus) m_edit->setFocus(Qt::OtherFocusReason);
}

void CHeaderTableDlg::endComposing()
{
    if (!m_composing) return;
    // Cleared before the focus moves: setFocus sends a FocusOut to the grid, and with the flag
    // still set eventFilter would confirm the composition and call this method again.
    m_composing = false;
    if (m_grid->hasFocus()) m_edit->setFocus(Qt::OtherFocusReason);
    else endEditing();
}

// Passes the grid's input method events on to the box and answers true when it has used one. The
// first preedit text opens the box without focus, later events update it there, and an event with
// no preedit text left ends the composition, so the box takes the focus. A text committed without
// any preedit goes through all three steps in one call.
bool CHeaderTableDlg::gridInputMethod(QInputMethodEvent* event)
{
    if (m_state == NotEditing) {
        if (event->preeditString().isEmpty() && event->commitString().isEmpty()) return false;
        // A composition starts the editing in an empty box.
        startEditing(QString(), false, false);
    }
    // Reached without a composition when the box already has its own focus or when startEditing
    // found no item; the event then takes the grid's normal way.
    if (!m_composing) return false;
    QCoreApplication::sendEvent(m_edit, event);
    if (event->preeditString().isEmpty()) endComposing();
    return true;
}

void CHeaderTableDlg::answerForEditBox(QInputMethodQueryEvent* query)
{
    // The input method places its candidates at the box's caret.
    QInputMethodQueryEvent box(query->queries());
    QCoreApplication::sendEvent(m_edit, &box);
    // The box answers in its own coordinates but the input method asked the grid, so rectangles
    // are shifted. With the box at (200, 100) in the grid, a caret at (5, 3) is reported at (205,
    // 103).
    const QPoint offset = m_edit->mapTo(this, QPoint()) - m_grid->mapTo(this, QPoint());
    // Each set bit of the query is one property; its answer is copied over singly, and bits not
    // asked for are skipped.
    for (uint i = 0; i < 32; ++i) {
        const auto q = Qt::InputMethodQuery(int(query->queries() & (1u << i)));
        if (!q) continue;
        QVariant v = box.value(q);
        if (v.typeId() == QMetaType::QRectF) v = v.toRectF().translated(offset);
        else if (v.typeId() == QMetaType::QRect) v = v.toRect().translated(offset);
        query->setValue(q, v);
    }
    query->accept();
}

void CHeaderTableDlg::storeEditing()
{
    QTableWidgetItem* item = m_grid->item(m_editRow, kTextColumn);
    if (!item) return;
    const QString text = m_edit->toPlainText();
    // The comparison has to come before setText, which makes the two texts equal. The flag is only
    // ever raised, so typing the old text again later does not take it back.
    if (text != item->text() && isSharedRow(m_editRow)) m_sharedChanged = true;
    item->setText(text);
}

void CHeaderTableDlg::endEditing()
{
    m_composing = false;
    if (m_state != Editing) return;
    storeEditing();
    // The state changes before the box is hidden, because hiding a focused box sends a FocusOut
    // that calls this method again; the second call then returns at the state test and stores
    // nothing twice.
    m_state = NotEditing;
    m_edit->hide();
}

// Sees the events of the box and the grid before they do; answering true keeps an event from them.
bool CHeaderTableDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) return true;  // neither the editing nor the dialog ends
            const bool up = key->key() == Qt::Key_Up && caretOnFirstLine(m_edit);
            const bool down = key->key() == Qt::Key_Down && caretOnLastLine(m_edit);
            // An arrow leaves the box only from its outermost shown line; elsewhere it moves the
            // caret as usual. In a text of one line both Up and Down leave at once.
            if (m_state == Editing && (up || down)) {
                storeEditing();
                // Set before hide so that the FocusOut it may send takes the branch for arrows
                // below: the text is already stored, and the focus must go back to the grid rather
                // than to the next widget.
                m_state = EndedByArrow;
                m_endedByArrow = true;
                m_edit->hide();
                if (m_state == EndedByArrow) {  // hiding did not move the focus: hand it over here
                    m_grid->setFocus(Qt::OtherFocusReason);
                    m_state = NotEditing;
                    m_endedByArrow = false;
                }
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Another window coming up (a menu, a message) does not end the editing.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
            if (m_state == EndedByArrow) {
                m_grid->raise();
                m_grid->setFocus(Qt::OtherFocusReason);
                m_state = NotEditing;
                m_endedByArrow = false;
            } else {
                endEditing();
            }
        }
        return false;
    }
    if (watched == m_grid) {
        if (event->type() == QEvent::KeyPress) return gridKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod) return gridInputMethod(static_cast<QInputMethodEvent*>(event));
        // While the grid holds the focus for a composition, its answers must describe the box,
        // where the text is shown.
        if (event->type() == QEvent::InputMethodQuery && m_composing) {
            answerForEditBox(static_cast<QInputMethodQueryEvent*>(event));
            return true;
        }
        if (m_composing && (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut)) {
            if (event->type() == QEvent::FocusOut) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
                // The word still shown goes into the box (a method may drop it from the field
                // at the move of the focus and commit it later, wherever the focus is then).
                ConfirmComposition();
                endComposing();  // the focus went elsewhere: the box's text is the cell's
                return false;
            }
            // A key the input method let through goes on in the box.
            endComposing();
            if (m_state == Editing) QCoreApplication::sendEvent(m_edit, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Handles a key pressed on the grid while it has the focus. True means the key is used up; false
// leaves it to the table, which moves the current cell on arrows.
bool CHeaderTableDlg::gridKey(QKeyEvent* e)
{
    // The keypad flag is dropped so that it cannot spoil the exact comparison with the control
    // modifier.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Eisu_toggle:
        return true;
    // Clears the text in every selected row, or in the current row when nothing is selected.
    // Backspace below clears the current row alone.
    case Qt::Key_Delete:
        for (const QTableWidgetSelectionRange& range : m_grid->selectedRanges())
            for (int r = range.topRow(); r <= range.bottomRow(); ++r) setCellText(r, QString());
        if (m_grid->selectedRanges().isEmpty()) setCellText(m_grid->currentRow(), QString());
        return true;
    case Qt::Key_Backspace:
        setCellText(m_grid->currentRow(), QString());
        return true;
    case Qt::Key_C:
        if (mods == Qt::ControlModifier) {
            copySelection();
            return true;
        }
        break;
    case Qt::Key_V:
        if (mods == Qt::ControlModifier) {
            pasteClipboard();
            return true;
        }
        break;
    default:
        break;
    }
    // Only a printable first character opens the box. Tab and Enter carry control characters below
    // the space, and Delete's 0x7F is shut out as well, so these keep their normal effect.
    const QString text = e->text();
    if (!(mods & Qt::ControlModifier) && !text.isEmpty() && text.at(0) >= QLatin1Char(' ') && text.at(0) != QChar(0x7F) &&
        m_grid->currentRow() >= 0) {
        // The typed character starts the editing as the whole text, the caret after it.
        m_grid->setCurrentCell(m_grid->currentRow(), kTextColumn);
        startEditing(text, false);
        return true;
    }
    return false;
}

void CHeaderTableDlg::copySelection()
{
    QTableWidgetSelectionRange range;
    const QList<QTableWidgetSelectionRange> ranges = m_grid->selectedRanges();
    if (!ranges.isEmpty()) range = ranges.first();
    else if (m_grid->currentRow() >= 0) range = {m_grid->currentRow(), kTextColumn, m_grid->currentRow(), kTextColumn};
    else return;
    // Rows are joined by CR and columns by tabs. Two selected cells holding "A", a break, "B" and
    // then "C" give A, two bytes of value 1, B, CR, C, which pasteClipboard splits into the same
    // two rows.
    QStringList lines;
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        QStringList fields;
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) {
            QString text = m_grid->item(r, c) ? m_grid->item(r, c)->text() : QString();
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            fields << text.replace(QLatin1Char('\n'), kClipBreak);
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\r')));
}

void CHeaderTableDlg::pasteClipboard()
{
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty() || m_grid->rowCount() == 0) return;
    // A text copied from a spreadsheet ends with a line break that closes its last row.
    static const QRegularExpression trailingBreak(QStringLiteral("(\r\n|\r|\n)$"));
    text.remove(trailingBreak);
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    // A split gives at least one entry even for an empty text, so j is at least 1 and the division
    // below has no zero divisor. A clipboard holding just a line break therefore clears the cell.
    QStringList lines = text.split(breaks);
    QTableWidgetSelectionRange range;
    const QList<QTableWidgetSelectionRange> ranges = m_grid->selectedRanges();
    if (!ranges.isEmpty()) range = ranges.first();
    else range = {m_grid->currentRow(), kTextColumn, m_grid->currentRow(), kTextColumn};
    const int b = range.topRow(), d = range.bottomRow(), c = range.leftColumn();
    const int last = m_grid->rowCount() - 1;
    int j = int(lines.size());
    int until = 0;  // the last row filled
    if (b + j - 1 < d) {
        // A text shorter than the selection is repeated to fill it.
        const int f = (d - b + 1) / j;
        QStringList repeated;
        for (int k = 0; k < f; ++k) repeated += lines;
        lines = repeated;
        j *= f;
        until = qMin(b + j - 1, last);
    } else if (b == d) {
        // With one row selected the lines run on downwards past the selection, and those beyond
        // the grid's last row are dropped. A larger selection that the text fills or exceeds is
        // the limit itself.
        until = qMin(b + j - 1, last);
    } else {
        until = d;
    }
    const bool oneRow = b == d;
    const QString before = m_grid->item(b, kTextColumn) ? m_grid->item(b, kTextColumn)->text() : QString();
    if (c <= kTextColumn)
        for (int r = b; r <= until; ++r) {
            // With the selection starting in the text column the first field is taken, so "A",
            // tab, "B" writes A. A line with too few fields yields an empty text and clears the
            // cell.
            QStringList fields = lines[r - b].split(QLatin1Char('\t'));
            // Fields left of the text column fall on the fixed columns, which take nothing.
            const QString field = fields.value(kTextColumn - c);
            setCellText(r, QString(field).replace(kClipBreak, QStringLiteral("\n")));
        }
    // Setting the current cell resets the selection, so the filled rows are selected after it.
    m_grid->setCurrentCell(b, kTextColumn);
    m_grid->setRangeSelected({b, kTextColumn, until, kTextColumn}, true);
    if (oneRow && isSharedRow(b) && m_grid->item(b, kTextColumn)->text() != before) m_sharedChanged = true;
}

void CHeaderTableDlg::keyPressEvent(QKeyEvent* e)
{
    // Esc never closes the dialog: typed texts are not lost by a stray key.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

QStringList CHeaderTableDlg::texts() const
{
    QStringList out;
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        QString text = m_grid->item(i, kTextColumn) ? m_grid->item(i, kTextColumn)->text() : QString();
        // Existing CR LF pairs are reduced first; otherwise the next step would turn them into CR
        // CR LF. A cell without an item still adds an empty text, so entry i stays the text of
        // cell i + 1.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        out << text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return out;
}

void CHeaderTableDlg::accept()
{
    // The order matters: the word being composed must reach the box before endEditing copies the
    // box into the cell, and both must happen before the caller reads texts().
    ConfirmComposition();
    endEditing();
    QDialog::accept();
}

void CHeaderTableDlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    const int w = width(), h = height();
    const int statusHeight = m_status->sizeHint().height();
    m_status->setGeometry(0, h - statusHeight, w, statusHeight);
    // Leaves 20 pixels at the left, top and right, and 60 below for the buttons and the status
    // bar.
    const QRect grid(20, 20, qMax(40, w - 40), qMax(40, h - 80));
    m_grid->setGeometry(grid);
    const int twipsPerPixel = qMax(1, 1440 / qMax(1, logicalDpiX()));
    // The columns are sized in twips scaled by the grid's width. At 640 pixels and 96 dpi the grid
    // is 600 wide, x is 0.9375, the first two columns get 1350 and 2025 twips, or 90 and 135
    // pixels, and the text column 367, which leaves a few pixels spare.
    const double x = grid.width() / 640.0;
    const int first = int(x * 1440), second = int(x * 2160);
    m_grid->setColumnWidth(0, first / twipsPerPixel);
    m_grid->setColumnWidth(1, second / twipsPerPixel);
    m_grid->setColumnWidth(2, qMax(20, (grid.width() * twipsPerPixel - first - second - 110) / twipsPerPixel));
    const QSize button = m_ok->sizeHint();
    // OK starts two and a half button widths from the grid's right edge and Cancel one, leaving
    // half a button between them.
    m_ok->setGeometry(grid.right() + 1 - int(2.5 * button.width()), grid.bottom() + 11, button.width(), button.height());
    m_cancel->setGeometry(grid.right() + 1 - button.width(), grid.bottom() + 11, button.width(), button.height());
}

QList<HeaderTableRow> CHeaderTableInput::LoadRows(CVidavuDoc& doc, int page, int table)
{
    QList<HeaderTableRow> rows;
    CLayoutCache* cache = doc.GetLayoutCache();
    if (!cache) return rows;
    const qint32 layout = doc.GetPageIndex()->GetPageLayout(page);
    const int count = cache->GetHeaderCellCount(layout, table);
    // Cells are numbered from 1 while the returned list starts at 0; WriteRows relies on the same
    // shift. Without a layout cache the list is empty.
    for (int i = 1; i <= count; ++i) {
        CTableCellData cell;
        cache->GetHeaderCellData(layout, 1, table, i, cell);
        HeaderTableRow r;
        r.shared = cell.shared;
        r.attribute = attributeName(cell.shared);
        r.title = cell.title;
        r.rowHeight = cell.rowHeight;
        cache->GetPageHeaderCellText(page, table, i, r.text);
        // A page added after the album's value was typed shows that value, so OK keeps it.
        if (r.text.isEmpty() && r.shared == 2)
            for (int p = 1; p <= doc.GetPageIndex()->GetPageCount() && r.text.isEmpty(); ++p)
                if (p != page) cache->GetPageHeaderCellText(p, table, i, r.text);
        rows.append(r);
    }
    return rows;
}

void CHeaderTableInput::WriteRows(CLayoutCache& cache, CAlbumPageIndex& index, int page, int table, const QStringList& texts,
                                  bool sharedChanged, const QList<qint16>& shares)
{
    if (texts.isEmpty()) return;
    // A page whose layout has the cell gets its text row when it lacks one; another page only
    // has an existing row written.
    const auto write = [&](int p, int cell, const QString& text) {
        if (cache.GetHeaderCellCount(index.GetPageLayout(p), table) >= cell) cache.StorePageHeaderCellText(p, table, cell, text);
        else cache.SetPageHeaderCellText(p, table, cell, text);
    };
    // A cell whose share value is not in the list counts as 0 and stays with its page.
    if (sharedChanged) {
        MessageBoxEx(QStringLiteral("アルバム共通データが変更されます。\nよろしいですか？"), MB_OK);
        // Only the album's cells go to the other pages: a 測点 typed for one page is that
        // page's alone.
        for (int p = 1; p <= index.GetPageCount(); ++p)
            if (p != page)
                for (int i = 0; i < texts.size(); ++i)
                    if (shares.value(i) == 2) write(p, i + 1, texts[i]);
    }
    // The page itself gets every text, whatever its share value and whether or not anything shared
    // was changed.
    for (int i = 0; i < texts.size(); ++i) write(page, i + 1, texts[i]);
}

int CHeaderTableInput::Run(CVidavuDoc& doc, int page, int table, QWidget* parent)
{
    const QList<HeaderTableRow> rows = LoadRows(doc, page, table);
    CHeaderTableDlg dlg(rows, parent);
    const int result = dlg.exec();
    if (result == QDialog::Accepted && doc.GetLayoutCache())
    {
        // Taken from the rows the dialog was built with, so the share values and the texts have
        // the same order and length.
        QList<qint16> shares;
        for (const HeaderTableRow& r : rows) shares << r.shared;
        WriteRows(*doc.GetLayoutCache(), *doc.GetPageIndex(), page, table, dlg.texts(), dlg.sharedRowChanged(), shares);
    }
    return result;
}

#include "moc_headertableinput.cpp"
