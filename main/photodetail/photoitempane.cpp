/*
 * Turns item definitions and stored values into grid rows and takes edits back out of them. The
 * grid cells, hidden columns included, are the working copy, and Rows() reads them back into
 * records. rebuild() overwrites that copy, so pending edits have to be saved before it runs. Typed
 * text, combo choices and dialog results pass through ValidateRow(); CommitRow() then records an
 * accepted value or puts the last accepted one back. The photo id and image index say whose values
 * the grid holds, so they change only after the old values are saved. InitialiseWith() supplies
 * the definitions, choice lists and folders that the rest reads.
 */
#include "photoitempane.h"
#include "argtext.h"

#include "codeselectdlg.h"
#include "constructionvaluedlg.h"
#include "datepickerdlg.h"
#include "daodatabasepool.h"
#include "daorecordsetex.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "photodetaildlg.h"
#include "photoiteminputcheck.h"
#include "photoitemsaver.h"
#include "spreadsheetex.h"
#include "stringtable.h"
#include "vidavudoc.h"
#include "workinfopage.h"
#include "workphotostore.h"
#include "appcontext.h"

#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QRegularExpression>
#include <QTimer>

using namespace PhotoItemRows;

namespace {
// One selector is shared by all panes. It starts as an empty function, and while it is empty
// OnButton uses selectWorkTypes; passing an empty function to SetCodeSelector therefore brings the
// default dialog back.
CPhotoItemPane::CodeSelector& codeSelector()
{
    static CPhotoItemPane::CodeSelector selector;
    return selector;
}

// The standard's work-type tree (the estimation system's 工種, 種別, 細別): the names of the
// chosen entry, one per level.
bool selectWorkTypes(const QStringList& preselected, QStringList* chosen, QWidget* parent)
{
    CCodeSelectDlg dlg(parent);
    dlg.SetSourceKind(4);
    dlg.SetTitles(LoadResString(IDS_CODE_SELECT_TITLE), LoadResString(IDS_CODE_SELECT_LABEL));
    dlg.SetSelectionList(preselected);
    // Both early returns leave *chosen untouched, so it holds names only when the result is true.
    if (dlg.DoModal() != CCodeSelectDlg::kResultChosen) return false;
    // 選択 with no entry chosen changes nothing.
    QStringList names;
    dlg.GetResultList(&names);
    if (names.isEmpty()) return false;
    *chosen = names;
    return true;
}
constexpr quint32 kButtonFace = 0xF0F0F0;
constexpr int kHelpHeight = 96;
}  // namespace

CPhotoItemPane::CPhotoItemPane(CPhotoDetailDlg* screen, QWidget* parent)
    : QDialog(parent), m_screen(screen), m_helpBox(new QGroupBox(QStringLiteral("機能タイトル"), this)), m_grid(new CSpreadSheetEx(this)),
      m_guide(new QLabel(m_helpBox)), m_timer(new QTimer(this))
{
    RegisterPhotoItemStrings();
    // QDialog makes itself a window by default; the plain widget flag keeps the pane embedded in
    // its parent.
    setWindowFlags(Qt::Widget);
    m_guide->setWordWrap(true);
    m_guide->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_timer->setSingleShot(true);
    // A single shot of 0 ms fires once control is back in the event loop, so a combo choice is
    // committed after the grid has finished handling the selection, not from inside its signal.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &CPhotoItemPane::onTimer);
    connect(m_grid, &CGridControl::leaveCell, this, &CPhotoItemPane::onLeaveCell);
    connect(m_grid, &CGridControl::keyDown, this, &CPhotoItemPane::onKeyDown);
    connect(m_grid, &CGridControl::keyUp, this, &CPhotoItemPane::onKeyUp);
    connect(m_grid, &CGridControl::buttonClicked, this, [this](int col, int row) {
        if (col == kColButton) OnButton(row);
    });
    // CommitRow rewrites the value cell itself when it normalises or restores the text. The
    // m_committing test ignores changes signalled during that time, which would otherwise start a
    // commit inside a commit.
    connect(m_grid, &CGridControl::cellChanged, this, [this](int col, int row) {
        if (col != kColValue || m_committing) return;
        // An edit ended by Enter is stored (and checked here) before the Enter step runs.
        if (!CommitRow(row)) {
            m_refusedRow = row;
            QTimer::singleShot(0, this, [this] { m_refusedRow = -1; });
        }
    });
    // While the timer is armed, further selection changes are dropped, so a burst of them leads to
    // one commit. That commit reads the cell when the timer fires and so takes the latest text.
    connect(m_grid, &CGridControl::comboSelChanged, this, [this](int col, int row) {
        if (col != kColValue || m_timerArmed) return;
        m_editRow = row;
        m_timerArmed = true;
        m_timer->start();
    });
    m_grid->installEventFilter(this);
    resize(360, 480);
}

CPhotoItemPane::~CPhotoItemPane() = default;

// The definitions come from the screen's store, or from the application context when the screen
// gives none. A folder named by the document wins over the definitions' own, but an empty one does
// not replace it.
bool CPhotoItemPane::OnInitDialog()
{
    const CItemDefinitionTable* defs = m_screen ? m_screen->GetWorkPhotoStore() : nullptr;
    if (!defs && GetAppContext()) defs = GetAppContext()->GetWorkPhotoStore();
    QString standardFolder = defs ? defs->GetStandardFolder() : QString();
    if (CVidavuDoc* doc = m_screen ? m_screen->GetDocument() : nullptr) {
        if (!doc->GetStandardFolder().isEmpty()) standardFolder = doc->GetStandardFolder();
        SetKnownStandard(doc->IsKnownStandard());
        SetThumbnailTextItem(doc->GetThumbnailTextMode());
        SetWriteDateToFile(doc->GetSortFileUpdateFlag() != 0);
    }
    InitialiseWith(defs, m_screen ? m_screen->GetAlbumFolder() : QString(), standardFolder);
    return true;
}

// The order matters: the choice lists, item lists and histories have to be there before rebuild(),
// because setValueCells fills the combos from them. The image index is set before setUpGrid(),
// which picks the photo or drawing layout by it. The definitions pointer is kept and read on later
// calls, so the table must outlive its use here.
void CPhotoItemPane::InitialiseWith(const CItemDefinitionTable* definitions, const QString& albumFolder, const QString& standardFolder)
{
    m_definitions = definitions;
    m_albumFolder = albumFolder;
    m_standardFolder = standardFolder;
    m_choices = ReadChoiceLists(standardFolder);
    if (definitions) {
        m_photoItems = BuildItemList(*definitions, kPhoto);
        m_drawingItems = BuildItemList(*definitions, kDrawing);
        m_drawingTitleItem = definitions->DrawingTitleItem();
    }
    layoutControls();
    m_imageIndex = 1;
    setUpGrid();
    LoadInputHistories();
    rebuild();
}

// --- Grid set-up ---------------------------------------------------------------------------

void CPhotoItemPane::setUpGrid()
{
    m_grid->SetProp2F(false);
    m_grid->clearSpans();
    m_grid->SetMaxCols(kColumnCount);
    m_grid->SetMaxRows(1);
    m_grid->SetColWidth(0, 0);
    const bool photo = isPhoto();
    m_grid->SetColWidth(kColName, 16.8);
    m_grid->SetColWidth(kColValue, photo ? 20.0 : 24.1);
    m_grid->SetColWidth(kColButton, photo ? 6.0 : 0);  // wide enough for "参照..." in our font
    // kColumnCount equals kColLoaded, so the inclusive loop reaches the last column. A new hidden
    // column has to stand after kColId and move kColumnCount along, or it will show.
    for (int c = kColId; c <= kColumnCount; ++c) m_grid->SetColWidth(c, 0);
    m_grid->SetCellText(kColName, 0, photo ? QStringLiteral("写真項目") : QStringLiteral("参考図項目"));
    m_grid->SetCellText(kColValue, 0, QStringLiteral("内容"));
    m_grid->SetCellText(kColButton, 0, QString());
    if (photo) m_grid->AddSpan(kColValue, 0, 2, 1);
    m_grid->SetActiveCell(kColValue, 1);
}

// Writes the records into the grid, record i going to row i + 1 because row 0 is the header. The
// hidden id, character kinds and byte limit have to be written before setValueCells, which reads
// them back from the cells to choose the editor. Rows() is the reverse of this method, so a field
// added here needs its counterpart there.
void CPhotoItemPane::fillRows(const QList<PhotoItemRow>& rows)
{
    m_grid->SetProp62(false);
    m_grid->clearSpans();
    m_grid->SetMaxRows(int(rows.size()));
    m_grid->ClearBlock(-1, 1, -1, -1, false);
    if (isPhoto()) m_grid->AddSpan(kColValue, 0, 2, 1);
    for (int i = 0; i < rows.size(); ++i) {
        const int g = i + 1;
        const PhotoItemRow& r = rows[i];
        setCell(kColName, g, r.name);
        m_grid->CGridControl::SetCellType(kColName, g, CGridControl::CellStatic);
        m_grid->SetCellLocked(kColName, g, true);
        m_grid->SetCellBackColor(kColName, g, kButtonFace);
        setCell(kColId, g, QString::number(r.itemId));
        // A negative necessity is stored as an empty cell, and Rows() turns the empty cell back
        // into -1.
        setCell(kColNecessary, g, r.necessary < 0 ? QString() : QString::number(r.necessary));
        setCell(kColMulti, g, QString::number(r.multi));
        setCell(kColPath, g, r.path);
        setCell(kColKind, g, QString::number(r.charKind));
        setCell(kColMaxBytes, g, QString::number(r.maxBytes));
        setCell(kColDefault, g, r.defaultValue);
        setValueCells(g);
        setCell(kColValue, g, r.value);
        setCell(kColCommitted, g, r.committed);
        setCell(kColLoaded, g, r.loaded);
    }
    // A multi-value item shows its name once over its rows.
    for (int i = 0; i < rows.size();) {
        // Steps from item to item, not from row to row. If an item starts at i = 4 and has three
        // values, the name cell of grid row 5 spans 3 rows and i goes on to 7.
        const int n = RowCountOf(rows, i);
        if (n > 1) m_grid->AddSpan(kColName, i + 1, 1, n);
        i += n;
    }
    recolour();
    resizeValueColumn();
    m_grid->SetProp62(true);
}

// Chooses the editor of a photo row in a fixed order: a combo if the standard lists choices, else
// a history combo for title and location, else a date cell, else plain text. Drawing rows stay
// plain text. The combos are editable, so text outside their list can be typed and is judged on
// commit.
void CPhotoItemPane::setValueCells(int g)
{
    const qint32 id = itemIdAt(g);
    const int kinds = cell(kColKind, g).toInt();
    const int maxBytes = cell(kColMaxBytes, g).toInt();
    int type = CGridControl::CellEdit;
    if (isPhoto()) {
        const QString choices = ChoicesOf(m_choices, id);
        PhotoItemRow probe;
        probe.itemId = id;
        probe.charKind = kinds;
        probe.maxBytes = maxBytes;
        if (!choices.isEmpty()) {
            type = CGridControl::CellCombo;
            m_grid->CGridControl::SetCellType(kColValue, g, type);
            m_grid->SetComboList(kColValue, g, choices);
        } else if (id == kTitle || id == kLocation) {
            type = CGridControl::CellCombo;
            m_grid->CGridControl::SetCellType(kColValue, g, type);
            m_grid->SetComboList(kColValue, g, id == kTitle ? m_titleHistory : m_locationHistory);
        } else if (IsDateCell(probe)) {
            type = CGridControl::CellDate;
        }
        if (type == CGridControl::CellCombo) m_grid->SetComboEditable(kColValue, g, true);
        if (id == kWorkType || id == kConstructionValues || id == kShootingDate) {
            m_grid->CGridControl::SetCellType(kColButton, g, CGridControl::CellButton);
            m_grid->SetCellButtonText(kColButton, g, id == kShootingDate ? QStringLiteral("▼...") : QStringLiteral("参照..."));
        } else {
            // A row without a button lets its value cell cover the button column as well.
            m_grid->AddSpan(kColValue, g, 2, 1);
        }
    }
    m_grid->CGridControl::SetCellType(kColValue, g, type);
    int set = 0, cs = 1;
    CharSetAndCase(kinds, &set, &cs);
    // The grid knows four character sets; the kinds with double-byte characters take any text
    // and the check on commit decides.
    m_grid->SetCellCharSet(kColValue, g, set >= 4 ? int(CGridControl::CharAny) : set);
    m_grid->SetCellCharCase(kColValue, g, cs);
    m_grid->SetCellMaxLength(kColValue, g, maxBytes);
    // The half-width form is worked out from a definition. When the table has none for the item,
    // this stand-alone one, with only the character kinds set, supplies it.
    ItemDefinition kind;
    kind.EnableInputCharKind = quint8(kinds);
    if (m_definitions)
        if (const ItemDefinition* d = m_definitions->FindItem(id, 1)) kind = *d;
    m_grid->SetCellHalfWidthForm(kColValue, g, int(kind.halfWidthForm()));
}

// Discards what the grid holds and fills it again for the current photo and image. SetPhoto,
// Reload and hideEvent save pending changes before they call it, and a new caller has to do the
// same. Without definitions the grid gets no rows; without a photo it gets rows but no stored
// values.
void CPhotoItemPane::rebuild()
{
    setUpGrid();
    QList<PhotoItemRow> rows = m_definitions ? MakeRows(*m_definitions, isPhoto() ? m_photoItems : m_drawingItems) : QList<PhotoItemRow>();
    if (m_photoId != 0 && m_definitions) {
        CPhotoItemSaver(m_definitions, m_albumFolder).LoadValues(m_photoId, m_imageIndex, &rows);
        for (PhotoItemRow& r : rows) {
            if (!r.dateCell || r.value.size() != 8) continue;
            // Shows a stored eight-digit date with its parts separated: 20230405 with the
            // separator "-" becomes 2023-04-05. The committed and loaded texts are changed along
            // with it, so that the new form alone does not make them differ from the value.
            r.value = QStringLiteral("%1%4%2%4%3").arg(r.value.left(4), r.value.mid(4, 2), r.value.mid(6, 2), m_dateSeparator.left(1));
            r.committed = r.loaded = r.value;
        }
    } else {
        EnsureMinimumRows(&rows);
    }
    fillRows(rows);
    m_removedRows.clear();
    m_addedRows.clear();
    if (m_grid->GetMaxRows() > 0 && m_photoId != 0 && isEnabled())
        showHelp(qMax(1, m_grid->GetActiveRow()));
    else
        showNotEditable();
}

// --- Photo changes -------------------------------------------------------------------------

void CPhotoItemPane::SetPhoto(qint32 photoId, int imageIndex)
{
    // Both steps need the old state. The histories sit in the combos of the photo's grid, which
    // rebuild() replaces, and SaveValues has to run while m_photoId and m_imageIndex still name
    // the values in the grid. To save and refill the same photo and image, Reload() is the call.
    if (m_photoId != 0 && m_imageIndex == 1 && imageIndex != 1) takeHistoriesFromGrid();
    if (m_photoId != 0 && (photoId != m_photoId || imageIndex != m_imageIndex) && HasChanges()) SaveValues();
    m_photoId = photoId;
    m_imageIndex = imageIndex;
    rebuild();
}

void CPhotoItemPane::Reload()
{
    m_grid->SetProp2F(false);
    if (m_photoId != 0 && HasChanges()) SaveValues();
    takeHistoriesFromGrid();
    rebuild();
}

void CPhotoItemPane::CommitAndClose()
{
    // Changes are saved and the histories taken from the grid before they are stored. m_closing
    // comes last; from then on hideEvent leaves the grid alone instead of saving and rebuilding it
    // during the close.
    if (m_photoId != 0 && HasChanges()) SaveValues();
    takeHistoriesFromGrid();
    StoreInputHistories();
    m_grid->SetProp30(false);
    m_closing = true;
}

void CPhotoItemPane::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_closing) m_grid->SetProp30(true);
}

void CPhotoItemPane::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (m_closing) return;
    m_grid->SetProp30(false);
    if (m_photoId != 0 && HasChanges()) {
        SaveValues();
        rebuild();
    }
}

// --- Help, colours, layout -----------------------------------------------------------------

QString CPhotoItemPane::HelpTitle() const { return m_helpBox->title(); }
QString CPhotoItemPane::HelpText() const { return m_guide->text(); }

void CPhotoItemPane::showHelp(int row)
{
    if (m_photoId == 0 || row < 1 || row > m_grid->GetMaxRows()) {
        showNotEditable();
        return;
    }
    // The title is read from the item's first row, where the name cell spanning a multi-value item
    // begins, so its second and later rows show the same title.
    m_helpBox->setTitle(cell(kColName, firstRowOf(itemIdAt(row))));
    m_guide->setText(GuideText(m_standardFolder, itemIdAt(row)));
}

void CPhotoItemPane::showNotEditable()
{
    m_helpBox->setTitle(LoadResString(isPhoto() ? IDS_PHOTO_INFO : IDS_DRAWING_INFO));
    m_guide->setText(LoadResString(IDS_NOT_EDITABLE));
}

void CPhotoItemPane::recolour()
{
    // Passes the present name colours to Colours() together with the rows and sets the result,
    // entry i belonging to grid row i + 1. m_frequentOn is refreshed here too, so code that
    // changes a value without calling recolour() leaves that flag stale.
    const QList<PhotoItemRow> rows = Rows();
    QList<quint32> current;
    for (int i = 0; i < rows.size(); ++i) current << m_grid->CellForeColor(kColName, i + 1);
    const QList<quint32> colours = Colours(rows, m_definitions ? m_definitions->GetPhotoCheckSettings() : nullptr, current);
    for (int i = 0; i < colours.size(); ++i) m_grid->SetCellForeColor(kColName, i + 1, colours[i]);
    const int r = FirstRowOf(rows, kFrequentSubmission);
    m_frequentOn = r >= 0 && rows[r].value.trimmed() == QLatin1String("1");
}

void CPhotoItemPane::resizeValueColumn()
{
    int width = 0, height = 0;
    m_grid->InvokeF0(&width, &height);
    double rowsHeight = 0;
    for (int r = 0; r <= m_grid->GetMaxRows(); ++r) rowsHeight += m_grid->RowPointsToTwips(m_grid->GetRowHeight(r));
    const double base = isPhoto() ? 20.0 : 24.1;
    // The content column takes what the pane's width leaves, never less than its own width.
    float units = 0;
    m_grid->Invoke10E(width, &units);
    // For a photo at a width of 60 units this gives 60 - 16.8 - 6 - 2 = 35.2, which exceeds the
    // base of 20 and is used. If the rows, header included, are taller than the height read above,
    // 2 more units come off and the column gets 33.2.
    const double rest = units - m_grid->GetColWidth(kColName) - m_grid->GetColWidth(kColButton) - 2;
    m_grid->SetColWidth(kColValue, qMax(base, rest) - (rowsHeight > height ? 2 : 0));
}

void CPhotoItemPane::layoutControls()
{
    const QRect r = rect();
    // The help box takes its full 96 pixels only if that is at most half of the pane. At a height
    // of 480 it gets 96 and the grid 383; at 100 it gets 50 and the grid 49.
    const int helpHeight = qMin(kHelpHeight, r.height() / 2);
    m_helpBox->setGeometry(0, r.height() - helpHeight, r.width(), helpHeight);
    m_guide->setGeometry(16, 32, qMax(0, r.width() - 32), qMax(0, helpHeight - 48));
    m_grid->setGeometry(0, 0, r.width(), qMax(0, r.height() - helpHeight - 1));
    resizeValueColumn();
}

void CPhotoItemPane::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

bool CPhotoItemPane::eventFilter(QObject* watched, QEvent* event)
{
    // Left and right never move between the columns outside editing.
    if (watched == m_grid && event->type() == QEvent::KeyPress && !m_grid->IsEditing()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true ends the event here. During editing the keys are let through, since the
        // caret needs them.
        if (key == Qt::Key_Left || key == Qt::Key_Right) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Grid events ----------------------------------------------------------------------------

void CPhotoItemPane::onLeaveCell(int col, int row, int, int newRow, bool*)
{
    if (newRow > 0) showHelp(newRow);
    if (col != kColValue || row < 1) return;
    // Text that is blank but not empty becomes truly empty, so that pushHistory, which skips only
    // empty values, does not list it.
    if (IsBlank(cell(kColValue, row)) && !cell(kColValue, row).isEmpty()) setValue(row, QString());
    const qint32 id = itemIdAt(row);
    if (id == kTitle || id == kLocation) pushHistory(row);
}

void CPhotoItemPane::onKeyDown(int* key, int)
{
    if (!key) return;
    if (*key == 13) {
        *key = 0;
        PressEnter();
        return;
    }
    const int row = m_grid->GetActiveRow();
    if (row >= 1) *key = CPhotoItemInputCheck::FilterKey(itemIdAt(row), *key, ChoicesOf(m_choices, itemIdAt(row)));
    // Takes the row away from a combo commit still waiting for the timer: onTimer commits only
    // when m_editRow is at least 1.
    m_editRow = -1;
}

void CPhotoItemPane::onKeyUp(int key, int)
{
    if (key == 46 && m_grid->GetActiveRow() >= 1) CommitRow(m_grid->GetActiveRow());
}

void CPhotoItemPane::onTimer()
{
    // The flag drops before the commit, so a combo change arriving while a message of the check is
    // open can arm the timer again.
    m_timerArmed = false;
    if (m_editRow >= 1) CommitRow(m_editRow);
}

void CPhotoItemPane::PressEnter()
{
    const int row = m_grid->GetActiveRow();
    if (row < 1 || row > m_grid->GetMaxRows()) return;
    // The value the Enter ended was refused: the row keeps the focus, as a refused commit does.
    if (row == m_refusedRow) {
        m_refusedRow = -1;
        return;
    }
    // The early returns stand above this line because SetProp62(true) at the end has to undo it. A
    // return added further down must do that as well.
    m_grid->SetProp62(false);
    m_grid->SetProp2F(false);
    bool emptied = false;
    if (IsBlank(cell(kColValue, row)) && !cell(kColValue, row).isEmpty()) {
        setValue(row, QString());
        emptied = true;
    }
    if (CommitRow(row)) {
        const qint32 id = itemIdAt(row);
        if (id == kTitle || id == kLocation) pushHistory(row);
        // The next row is worked out before a value row may be added, and the row count is read
        // after it. On row 12 of 12, next is 13: if AddValueRow has raised the count, the focus
        // goes to row 13, otherwise it wraps to row 1.
        int next = row + 1;
        if (cell(kColMulti, row).toInt() != 0 && lastRowOf(row) == row && !cell(kColValue, row).isEmpty() && !emptied) {
            AddValueRow(row);
            resizeValueColumn();
        }
        if (next > m_grid->GetMaxRows()) next = 1;
        m_grid->SetActiveCell(kColValue, next);
        showHelp(next);
        recolour();
    }
    m_grid->SetProp62(true);
}

// --- Commit and checks ----------------------------------------------------------------------

int CPhotoItemPane::CommitRow(int row)
{
    // Returns 0 for a refused value, for a row outside the grid and for a call made during another
    // commit. A refused value is replaced by the last accepted one. The flag spans the message
    // boxes of the check, so any exit added below has to clear it, or no later commit would run.
    if (m_committing || row < 1 || row > m_grid->GetMaxRows()) return 0;
    m_committing = true;
    const int ok = ValidateRow(row, 1);
    if (ok)
        RecordChange(row);
    else
        setValue(row, cell(kColCommitted, row));
    recolour();
    m_committing = false;
    return ok;
}

// Checks the shown text and returns 1 or 0; with ask 0 it shows no message. On success the cell
// may be rewritten in normalised form. On failure the cell keeps the refused text, and the caller
// has to restore it, as CommitRow and SetWorkTypes do. Recording the change and updating the
// committed column are left to the caller too.
int CPhotoItemPane::ValidateRow(int row, int ask)
{
    m_grid->SetActiveCell(kColValue, row);
    m_editRow = row;
    QString value = shownValue(row);
    const CPhotoItemInputCheck check(m_knownStandard);
    const CPhotoItemInputCheck::Rule rule{itemIdAt(row), cell(kColKind, row).toInt(), cell(kColMaxBytes, row).toInt()};
    const ItemDefinition* d = m_definitions ? m_definitions->FindItem(rule.itemId, 1) : nullptr;
    DbDateTime date;
    // A date is read in the forms the work information reads (typed with the method on too) and
    // shown as the pane shows dates; one that names no day is refused by its form.
    if (((d && d->DataType == 8) || (rule.charKind & 0x20)) && !value.trimmed().isEmpty()) {
        if (!ParseDateText(value, m_dateSeparator.left(1), &date)) {
            if (ask) MessageBoxEx(DateFormMessage(d ? d->ItemName.trimmed() : QString(), value.trimmed()), MB_OK | MB_ICONWARNING, {}, this);
            return 0;
        }
        value = dateTextOfRow(row, date.year, date.month, date.day);
    }
    // Validate gets the text by pointer and may alter it, so the steps below work on its result,
    // not on the cell.
    if (!check.Validate(rule, &value, ask != 0, this)) return 0;
    // A date item takes only dates that exist (the character kinds let 2023-02-31 through).
    if (d && d->DataType == 8 && !CPhotoItemSaver::ParseDate(value, &date)) {
        if (ask) MessageBoxEx(CPhotoItemInputCheck::KindMessage(0x20), MB_OK, {}, this);
        return 0;
    }
    if (value != shownValue(row)) setValue(row, value);
    return 1;
}

// --- Buttons --------------------------------------------------------------------------------

void CPhotoItemPane::OnButton(int row)
{
    if (row < 1 || m_photoId == 0) return;
    const qint32 id = itemIdAt(row);
    if (id == kConstructionValues) {
        CConstructionValueDlg dlg(this);
        dlg.SetText(cell(kColValue, row));
        dlg.SetMaxLength(cell(kColMaxBytes, row).toInt());
        const QPoint centre = mapToGlobal(rect().center());
        // Centres a 393 by 273 dialog on the pane: a centre of (1000, 500) gives the top left
        // corner (804, 364). If it would pass the right or bottom edge of the screen's usable
        // area, it is moved back to that edge.
        QRect placed(centre.x() - 393 / 2, centre.y() - 273 / 2, 393, 273);
        if (const QScreen* s = screen()) {
            const QRect work = s->availableGeometry();
            if (placed.right() > work.right()) placed.moveRight(work.right());
            if (placed.bottom() > work.bottom()) placed.moveBottom(work.bottom());
        }
        dlg.SetPosition(placed.x(), placed.y());
        if (dlg.DoModal() == 1) SetConstructionValues(row, dlg.GetText());
    } else if (id == kShootingDate) {
        DatePickerDlg picker(this);
        // Any separator is accepted by keeping only the digits: 2023-04-05 becomes 20230405 and
        // opens the picker on that day. Text without exactly eight digits, such as 2023-4-5 or an
        // empty cell, opens it on today.
        const QString digits = QString(cell(kColValue, row)).remove(QRegularExpression(QStringLiteral("[^0-9]")));
        const QDate today = QDate::currentDate();
        if (digits.size() == 8)
            picker.SetDate(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
        else
            picker.SetDate(today.year(), today.month(), today.day());
        const QPoint topRight = m_grid->mapToGlobal(QPoint(m_grid->width() - 240, m_grid->height() / 2));
        picker.SetPosition(topRight.x(), topRight.y());
        if (picker.exec() == QDialog::Accepted) {
            int y = 0, m = 0, d = 0;
            picker.GetDate(&y, &m, &d);
            SetDateOfRow(row, y, m, d);
        }
    } else if (id == kWorkType) {
        QStringList preselected;
        for (qint32 level : {kWorkType, kKind, kSubKind}) {
            const int r = firstRowOf(level);
            const QString v = r >= 1 ? cell(kColValue, r) : QString();
            // The list is positional, one name per level. Stopping at the first empty level keeps
            // a lower name from sliding up into the place of a missing one.
            if (v.isEmpty()) break;
            preselected << v;
        }
        QStringList chosen;
        const CodeSelector select = codeSelector() ? codeSelector() : CodeSelector(&selectWorkTypes);
        if (select(preselected, &chosen, this)) SetWorkTypes(chosen);
    }
    m_grid->SetActiveCell(kColValue, row);
}

void CPhotoItemPane::SetCodeSelector(CodeSelector selector) { codeSelector() = std::move(selector); }

QString CPhotoItemPane::dateTextOfRow(int row, int year, int month, int day) const
{
    // The parts are padded with zeros, so 5 April 2023 reads 2023-04-05 where they are shown apart
    // and 20230405 elsewhere. Only the first character of the separator is used.
    const QString digits[] = {rz::argText(year, 4, 10, QLatin1Char('0')), rz::argText(month, 2, 10, QLatin1Char('0')),
                              rz::argText(day, 2, 10, QLatin1Char('0'))};
    // A date cell, or an item of the date kind, shows its parts apart (the kind needs them so).
    const bool apart = m_grid->CellTypeAt(kColValue, row) == CGridControl::CellDate || (cell(kColKind, row).toInt() & 0x20);
    if (!apart) return digits[0] + digits[1] + digits[2];
    const QString sep = m_dateSeparator.isEmpty() ? QStringLiteral("/") : m_dateSeparator.left(1);
    return digits[0] + sep + digits[1] + sep + digits[2];
}

void CPhotoItemPane::SetDateOfRow(int row, int year, int month, int day)
{
    setValue(row, dateTextOfRow(row, year, month, day));
    CommitRow(row);
}

void CPhotoItemPane::SetConstructionValues(int row, const QString& text)
{
    setValue(row, text);
    // The dialog's text is checked like a typed one before it is taken.
    CommitRow(row);
}

// Sets up to three levels and records them as one undo entry. A name missing from the list reads
// as empty, so choosing only the top level clears the two below it. Each level is checked by
// itself: a refused one goes back to its committed value and the others still go on.
void CPhotoItemPane::SetWorkTypes(const QStringList& names)
{
    QString undo;
    for (int level = 0; level < 3; ++level) {
        const int row = firstRowOf(kClassItems[2 + level]);
        if (row < 1) continue;
        const QString old = cell(kColCommitted, row);
        setValue(row, names.value(level));
        if (!ValidateRow(row, 1)) {
            setValue(row, old);
            continue;
        }
        if (cell(kColValue, row) != old) {
            // Entries have the form key=old value and are separated by commas, so a comma inside
            // an old value is written as a carriage return. Two changed levels give "k1=a,k2=b"
            // once the last comma is cut. The key is taken before the committed cell is
            // overwritten.
            undo += QStringLiteral("%1=%2,").arg(rowKey(row), QString(old).replace(u',', u'\r'));
            setCell(kColCommitted, row, cell(kColValue, row));
            markChanged();
        }
    }
    while (undo.endsWith(u',')) undo.chop(1);
    if (!undo.isEmpty()) addUndo(m_imageIndex == 1 ? kUndoPhotoValues : kUndoDrawingValues, undo);
    recolour();
}

// --- Histories ------------------------------------------------------------------------------

void CPhotoItemPane::pushHistory(int row)
{
    const QString value = cell(kColValue, row);
    if (value.isEmpty()) return;
    // The history is one tab-separated string with the newest entry first. With A, B, C in the
    // list, entering B gives B, A, C; a value already present moves to the front instead of
    // appearing twice. Callers pass only title and location rows, because every id other than the
    // title ends up in the location history.
    QStringList list = m_grid->ComboList(kColValue, row).split(u'\t', Qt::SkipEmptyParts);
    list.removeAll(value);
    list.prepend(value);
    while (list.size() > CPhotoItemSaver::kHistoryEntries) list.removeLast();
    const QString joined = list.join(u'\t');
    const qint32 id = itemIdAt(row);
    for (int r = 1; r <= m_grid->GetMaxRows(); ++r)
        if (itemIdAt(r) == id) m_grid->SetComboList(kColValue, r, joined);
    (id == kTitle ? m_titleHistory : m_locationHistory) = joined;
}

void CPhotoItemPane::takeHistoriesFromGrid()
{
    if (!isPhoto()) return;
    // An item that has no row in this grid keeps the history already held in the member.
    if (const int r = firstRowOf(kTitle); r >= 1) m_titleHistory = m_grid->ComboList(kColValue, r);
    if (const int r = firstRowOf(kLocation); r >= 1) m_locationHistory = m_grid->ComboList(kColValue, r);
}

// Loads the title history and then the location history; a non-zero result of the first is
// returned and the second is not read. The guard object acts for as long as it lives, so it has to
// stay a named local above both calls.
int CPhotoItemPane::LoadInputHistories()
{
    // Its table may be made here: no change of the work either.
    const CDaoDatabasePool::UnmarkedRows history;
    const int rc = CPhotoItemSaver::LoadInputHistory(m_albumFolder, kTitle, &m_titleHistory);
    return rc == 0 ? CPhotoItemSaver::LoadInputHistory(m_albumFolder, kLocation, &m_locationHistory) : rc;
}

int CPhotoItemPane::StoreInputHistories()
{
    // What was typed before is a help to typing, no change of the work.
    const CDaoDatabasePool::UnmarkedRows history;
    const int rc = CPhotoItemSaver::StoreInputHistory(m_albumFolder, kTitle, m_titleHistory);
    return rc == 0 ? CPhotoItemSaver::StoreInputHistory(m_albumFolder, kLocation, m_locationHistory) : rc;
}

// --- Cells ----------------------------------------------------------------------------------

QString CPhotoItemPane::cell(int col, int row) const { return m_grid->CellText(col, row); }
void CPhotoItemPane::setCell(int col, int row, const QString& text) { m_grid->SetCellText(col, row, text); }
void CPhotoItemPane::setValue(int row, const QString& text) { m_grid->SetCellText(kColValue, row, text); }
QString CPhotoItemPane::shownValue(int row) const { return cell(kColValue, row); }
// A cell that holds no number reads as item id 0.
qint32 CPhotoItemPane::itemIdAt(int row) const { return cell(kColId, row).toInt(); }

int CPhotoItemPane::firstRowOf(qint32 itemId) const
{
    for (int r = 1; r <= m_grid->GetMaxRows(); ++r)
        if (itemIdAt(r) == itemId) return r;
    return -1;
}

int CPhotoItemPane::RowOfItem(qint32 itemId) const { return firstRowOf(itemId); }

// Relies on the rows of one item standing next to each other: if rows 5 to 7 share an id, each of
// them gives 7. Rows of the same item further down would not be found.
int CPhotoItemPane::lastRowOf(int row) const
{
    const qint32 id = itemIdAt(row);
    int last = row;
    while (last + 1 <= m_grid->GetMaxRows() && itemIdAt(last + 1) == id) ++last;
    return last;
}

// Grid rows count from 1 and the list from 0. The whole list is rebuilt for each key, so the key
// follows the cells as they are now.
QString CPhotoItemPane::rowKey(int row) const { return CPhotoItemSaver::RowKey(Rows(), row - 1, m_imageIndex); }

QList<PhotoItemRow> CPhotoItemPane::Rows() const
{
    QList<PhotoItemRow> rows;
    for (int g = 1; g <= m_grid->GetMaxRows(); ++g) {
        PhotoItemRow r;
        r.name = cell(kColName, g);
        r.itemId = itemIdAt(g);
        const QString necessary = cell(kColNecessary, g);
        r.necessary = necessary.isEmpty() ? -1 : necessary.toInt();
        r.multi = cell(kColMulti, g).toInt();
        r.path = cell(kColPath, g);
        r.charKind = cell(kColKind, g).toInt();
        r.maxBytes = cell(kColMaxBytes, g).toInt();
        r.value = cell(kColValue, g);
        r.committed = cell(kColCommitted, g);
        r.defaultValue = cell(kColDefault, g);
        r.loaded = cell(kColLoaded, g);
        r.dateCell = m_grid->CellTypeAt(kColValue, g) == CGridControl::CellDate;
        // The data type has no column of its own and is looked up again each time; without a
        // definition the record keeps its default.
        if (const ItemDefinition* d = m_definitions ? m_definitions->FindItem(r.itemId, 1) : nullptr) r.dataType = d->DataType;
        rows.append(r);
    }
    return rows;
}

void CPhotoItemPane::addUndo(int kind, const QString& text)
{
    // Without a screen there is no undo log, and the entry is dropped.
    if (!m_screen) return;
    PhotoEditEntry e;
    e.kind = kind;
    e.number = m_photoId;
    e.value = quint32(m_imageIndex);
    e.text = text;
    m_screen->AddUndoEntry(e);
}

void CPhotoItemPane::markChanged()
{
    if (m_photoId == 0) return;
    m_changedPhotos.insert(m_photoId);
    // The screen shows the value as made; its row is written only when the row is left. A run
    // that ends before then has lost a change, and the next start says so.
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool()) pool->NoteChange();
}

#include "moc_photoitempane.cpp"
