/*
 * Shows the rows of one frame table in a grid and writes changed values back through a
 * CRowSettingSource. SetFrame turns a photo id into a frame and fills the combo, showTable loads
 * the chosen table, CommitRow checks an edit and logs it for undo, and writeBack stores the rows
 * that differ from what was read. These steps share m_frame, m_comboIndex and the hidden grid
 * columns. m_filling is raised while the code itself changes the combo or the cells, so that their
 * signals are not taken for user edits.
 */
#include "rowsettingpane.h"
#include "argtext.h"

#include "albumpagestore.h"
#include "inputchecker.h"
#include "layoutcache.h"
#include "messagebox.h"
#include "photodetaildlg.h"
#include "photoiteminputcheck.h"
#include "spreadsheetex.h"
#include "vidavudoc.h"

#include <QComboBox>
#include <QLabel>

namespace {
constexpr quint32 kRowPaneButtonFace = 0xF0F0F0;
constexpr quint32 kWindow = 0xFFFFFF;
enum { kColTitle = 1, kColValue = 2, kColAccepted = 3, kColRead = 4 };
}  // namespace

// --- The album source ----------------------------------------------------------------------

qint32 CAlbumRowSettingSource::FindFrame(qint32 photoId)
{
    qint32 frame = 0;
    // A failed lookup gives 0, which the pane treats as a photo without a frame.
    return m_store && m_store->FindXmlLink(photoId, frame) ? frame : 0;
}

int CAlbumRowSettingSource::TableCount(qint32 frame) { return m_store ? m_store->GetItemTableCount(frame) : 0; }
int CAlbumRowSettingSource::RowCount(qint32 frame, int table) { return m_store ? m_store->GetTableRowCount(frame, table) : 0; }

bool CAlbumRowSettingSource::CellData(qint32 frame, int table, int row, CTableCellData* cell)
{
    // The cache is asked by layout, so the frame is first turned into its layout through the
    // store; both pointers are needed.
    return m_store && m_cache && m_cache->GetCellData(m_store->GetItemLayout(frame), 1, table, row, *cell) != 0;
}

// Here 0 from the store means success, the reverse of the tests in CellText and SetCellText.
bool CAlbumRowSettingSource::OpenCells(qint32 frame, int table) { return m_store && m_store->OpenTableCells(frame, table) == 0; }

bool CAlbumRowSettingSource::CellText(qint32 frame, int table, int row, QString* text, bool* shared)
{
    qint16 linked = 0;
    // On failure *shared keeps the caller's value, so callers must test the result first.
    if (!m_store || !m_store->GetTableCellText(frame, table, row, *text, &linked)) return false;
    *shared = linked != 0;
    return true;
}

bool CAlbumRowSettingSource::SetCellText(qint32 frame, int table, int row, const QString& text)
{
    return m_store && m_store->SetTableCellText(frame, table, row, text, 0) != 0;
}

void CAlbumRowSettingSource::CloseCells()
{
    if (m_store) m_store->CloseTableCells();
}

// --- The pane --------------------------------------------------------------------------------

CRowSettingPane::CRowSettingPane(CPhotoDetailDlg* screen, QWidget* parent, std::unique_ptr<CRowSettingSource> source)
    : QDialog(parent), m_screen(screen), m_source(std::move(source)), m_rowCount(new QLabel(this)), m_combo(new QComboBox(this)),
      m_grid(new CSpreadSheetEx(this))
{
    RegisterPhotoItemStrings();
    // QDialog makes itself a window by default; this flag lets the pane sit inside its parent.
    setWindowFlags(Qt::Widget);
    // Without a screen or document the default source holds null pointers and answers 0 or false,
    // so the pane just stays empty.
    if (!m_source) {
        CVidavuDoc* doc = screen ? screen->GetDocument() : nullptr;
        m_source = std::make_unique<CAlbumRowSettingSource>(doc ? doc->GetPageStore() : nullptr, doc ? doc->GetLayoutCache() : nullptr);
    }
    m_rowCount->setText(QString());
    setUpGrid();
    connect(m_combo, &QComboBox::currentIndexChanged, this, &CRowSettingPane::onSelChange);
    // Connected after setUpGrid, so the header texts set there do not arrive here as edits.
    connect(m_grid, &CGridControl::cellChanged, this, [this](int col, int row) {
        if (col == kColValue && !m_filling) CommitRow(row);
    });
    resize(360, 400);
}

CRowSettingPane::~CRowSettingPane() = default;

void CRowSettingPane::setUpGrid()
{
    m_grid->SetMaxCols(4);
    m_grid->SetMaxRows(10);
    m_grid->SetColWidth(kColTitle, 10.0);
    m_grid->SetColWidth(kColValue, 26.2);
    m_grid->SetColWidth(kColAccepted, 0);
    m_grid->SetColWidth(kColRead, 0);
    m_grid->SetCellText(0, 0, QStringLiteral("No"));
    m_grid->SetCellText(kColTitle, 0, QStringLiteral("表示タイトル"));
    m_grid->SetCellText(kColValue, 0, QStringLiteral("設定値"));
    for (int c : {kColValue, kColAccepted, kColRead}) m_grid->SetCellMaxLength(c, -1, 255);
}

QString CRowSettingPane::RowCountText() const { return m_rowCount->text(); }

void CRowSettingPane::SetFrame(qint32 photoId)
{
    // Must run before m_photoId and m_frame change, because writeBack stores into m_frame and the
    // grid still holds the old photo's rows.
    if (m_photoId != 0 && photoId != m_photoId && HasChangedRows()) writeBack(m_comboIndex + 1);
    m_photoId = photoId;
    m_frame = m_source->FindFrame(photoId);
    m_filling = true;
    m_combo->clear();
    const int tables = m_frame ? m_source->TableCount(m_frame) : 0;
    // Tables count from 1 and combo entries from 0, so entry 0 is table 1; the +1 and -1 steps in
    // this class follow from that.
    for (int n = 1; n <= tables; ++n) m_combo->addItem(QStringLiteral("%1%2").arg(rz::argText(QStringLiteral("フレーム表")), rz::argText(n)));
    m_filling = false;
    // The combo selected its first entry by itself while it was filled, so setting index 0 again
    // sends no signal and the table is loaded by the direct showTable call.
    m_comboIndex = tables > 0 ? 0 : -1;
    m_combo->setCurrentIndex(m_comboIndex);
    showTable(m_comboIndex + 1);
}

// Loads table n without writing back pending edits, which is why ShowTableOf calls SaveChanges
// first.
void CRowSettingPane::SelectTable(int n)
{
    m_filling = true;
    m_combo->setCurrentIndex(n - 1);
    m_filling = false;
    m_comboIndex = n - 1;
    m_grid->SetProp30(true);
    showTable(n);
}

int CRowSettingPane::GetCurrentTable() const { return m_combo->currentIndex() + 1; }

void CRowSettingPane::SetComboIndex(int n)
{
    m_filling = true;
    m_combo->setCurrentIndex(n - 1);
    m_filling = false;
}

void CRowSettingPane::showTable(int n)
{
    m_filling = true;
    // No frame or table 0 gives zero rows, which empties the grid through the same path.
    const int rows = (m_frame && n > 0) ? m_source->RowCount(m_frame, n) : 0;
    m_rowCount->setText(QStringLiteral("%1 行").arg(rows));
    m_grid->clearSpans();
    m_grid->SetMaxRows(rows);
    m_grid->ClearBlock(-1, 1, -1, -1, false);
    for (int i = 1; i <= rows; ++i) {
        CTableCellData data;
        if (m_source->CellData(m_frame, n, i, &data)) {
            m_grid->SetCellText(kColTitle, i, data.shownTitle.isEmpty() ? data.title : data.shownTitle);
            // Converts millimetres to points: 10 / 25.4 * 72 is about 28.3. A height of zero or
            // less leaves the row as it is.
            if (data.rowHeight > 0) m_grid->SetRowHeight(i, data.rowHeight / 25.4 * 72);
        }
        m_grid->CGridControl::SetCellType(kColTitle, i, CGridControl::CellStatic);
        m_grid->SetCellLocked(kColTitle, i, true);
    }
    // Titles come from the layout and values from the opened cells, so when opening fails the
    // titles are still shown.
    if (rows > 0 && m_source->OpenCells(m_frame, n)) {
        for (int i = 1; i <= rows; ++i) {
            QString text;
            bool shared = false;
            if (!m_source->CellText(m_frame, n, i, &text, &shared)) continue;
            // A shared cell is shown grey and locked, so it cannot be edited here.
            const quint32 back = shared ? kRowPaneButtonFace : kWindow;
            m_grid->SetCellBackColor(kColTitle, i, back);
            m_grid->SetCellBackColor(kColValue, i, back);
            m_grid->SetCellLocked(kColValue, i, shared);
            // All three copies start equal, so a freshly loaded row does not count as changed.
            for (int c : {kColValue, kColAccepted, kColRead}) m_grid->SetCellText(c, i, text);
        }
        m_source->CloseCells();
    }
    resizeValueColumn();
    if (rows > 0) m_grid->SetActiveCell(kColValue, 1);
    m_filling = false;
}

bool CRowSettingPane::HasChangedRows() const
{
    for (int r = 1; r <= m_grid->GetMaxRows(); ++r)
        if (m_grid->CellText(kColValue, r) != m_grid->CellText(kColRead, r)) return true;
    return false;
}

void CRowSettingPane::writeBack(int n)
{
    // n must be the table whose rows the grid holds now, since the rows are matched by number
    // alone.
    if (!m_frame || n < 1 || !m_source->OpenCells(m_frame, n)) return;
    for (int r = 1; r <= m_grid->GetMaxRows(); ++r) {
        const QString text = m_grid->CellText(kColValue, r);
        if (text == m_grid->CellText(kColRead, r)) continue;
        // Only what the album took counts as read; a refused write stays a change.
        if (m_source->SetCellText(m_frame, n, r, text)) m_grid->SetCellText(kColRead, r, text);
    }
    m_source->CloseCells();
}

void CRowSettingPane::SaveChanges()
{
    if (HasChangedRows()) writeBack(GetCurrentTable());
}

void CRowSettingPane::onSelChange(int index)
{
    if (m_filling) return;
    // The combo has already moved when this signal arrives, so the old table comes from
    // m_comboIndex. Going from table 1 to table 3, index is 2 while m_comboIndex is still 0: table
    // 1 is written, then table 3 is shown.
    if (m_comboIndex >= 0 && HasChangedRows()) writeBack(m_comboIndex + 1);
    m_comboIndex = index;
    showTable(index + 1);
}

int CRowSettingPane::CommitRow(int row)
{
    if (row < 1 || row > m_grid->GetMaxRows()) return 0;
    QString text = m_grid->CellText(kColValue, row);
    const CInputChecker checker;
    if (checker.HasForbiddenChars(text)) {
        QString replaced = text;
        // The replacement is tried only after Yes. The edit is refused when the user declines, or
        // when the replacement reports failure and forbidden characters remain.
        if (MessageBoxId(IDS_FORBIDDEN_REPLACE, MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES ||
            (!checker.ReplaceForbiddenCharsInPlace(&replaced) && checker.HasForbiddenChars(replaced))) {
            // m_filling keeps this restoring change from coming back as another CommitRow.
            m_filling = true;
            m_grid->SetCellText(kColValue, row, m_grid->CellText(kColAccepted, row));
            m_filling = false;
            return 0;
        }
        text = replaced;
        m_filling = true;
        m_grid->SetCellText(kColValue, row, text);
        m_filling = false;
    }
    // Read before the accepted copy is overwritten below, as this is the value undo must bring
    // back.
    const QString old = m_grid->CellText(kColAccepted, row);
    if (m_screen) {
        PhotoEditEntry e;
        e.kind = kUndoTableRow;
        e.number = m_photoId;
        e.value = quint32(m_combo->currentIndex() + 1);
        // Commas separate the parts of an entry, so those in the value become carriage returns:
        // row 3 with old value "1,5" is logged as "3=1", a carriage return, then "5". UndoEntry
        // turns them back.
        e.text = QStringLiteral("%1=%2").arg(rz::argText(row), rz::argText(QString(old).replace(u',', u'\r')));
        m_screen->AddUndoEntry(e);
    }
    // Only the accepted copy is trimmed; the value cell keeps its spaces, and writeBack stores the
    // value cell.
    m_grid->SetCellText(kColAccepted, row, text.trimmed());
    return 1;
}

void CRowSettingPane::ShowTableOf(const PhotoEditEntry& entry)
{
    if (qint32(entry.number) != m_photoId) SetFrame(qint32(entry.number));
    const int table = int(entry.value);
    // A table number outside the combo leaves the shown table alone, and UndoEntry detects that by
    // comparing again.
    if (table < 1 || table > m_combo->count() || table == GetCurrentTable()) return;
    SaveChanges();
    SelectTable(table);
}

int CRowSettingPane::UndoEntry(const PhotoEditEntry& entry)
{
    if (entry.kind != kUndoTableRow) return 0;
    ShowTableOf(entry);
    // A table the frame no longer has: its values have nowhere to go.
    if (int(entry.value) != GetCurrentTable()) return 1;
    // Without this flag each restored value would pass through CommitRow and add a new undo entry.
    m_filling = true;
    for (const QString& part : entry.text.split(u',')) {
        // The first equals sign ends the row number, so "3=a=b" gives row 3 the value "a=b".
        const int eq = part.indexOf(u'=');
        if (eq < 0) continue;
        const int row = part.left(eq).toInt();
        if (row < 1 || row > m_grid->GetMaxRows()) continue;
        const QString value = part.mid(eq + 1).replace(u'\r', u',');
        // The read copy stays untouched, so an undo after saving counts as a change. With "A"
        // edited to "B" and saved, the read copy is "B"; undo shows "A", which the next write-back
        // stores.
        m_grid->SetCellText(kColValue, row, value);
        m_grid->SetCellText(kColAccepted, row, value);
    }
    m_filling = false;
    return 1;
}

void CRowSettingPane::resizeValueColumn()
{
    int width = 0, height = 0;
    m_grid->InvokeF0(&width, &height);
    double rowsHeight = 0;
    // Starts at row 0 so that the header's height counts too.
    for (int r = 0; r <= m_grid->GetMaxRows(); ++r) rowsHeight += m_grid->RowPointsToTwips(m_grid->GetRowHeight(r));
    m_grid->SetColWidth(kColValue, rowsHeight > height ? 24.7 : 26.7);
}

void CRowSettingPane::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QRect r = rect();
    const QSize label = m_rowCount->sizeHint();
    // Placed from the bottom up. With height 400, a label of 16 and a combo of 24, the label
    // starts at 376, the combo at 344, and the grid gets 336.
    m_rowCount->setGeometry(r.width() - label.width(), r.height() - 8 - label.height(), label.width(), label.height());
    const int comboHeight = m_combo->sizeHint().height();
    const int comboTop = m_rowCount->y() - 8 - comboHeight;
    m_combo->setGeometry(0, comboTop, r.width(), comboHeight);
    m_grid->setGeometry(0, 0, r.width(), qMax(0, comboTop - 8));
    resizeValueColumn();
}

void CRowSettingPane::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_grid->SetProp30(true);
}

void CRowSettingPane::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    m_grid->SetProp30(false);
    if (HasChangedRows()) writeBack(GetCurrentTable());
}

#include "moc_rowsettingpane.cpp"
