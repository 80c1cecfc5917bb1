/*
 * Two dialogs that edit which item each text row is linked to. The list dialog owns the rows, the
 * items and the lines built from them; InitDialog must load these before it is shown, which
 * DoModal takes care of. The rule dialog works on its own copies, and on OK it has the list check
 * the line, replaces it there and hands the updated rows back. The layout cache is written only in
 * the list's accept, so cancelling either dialog leaves the layout as it was.
 */
#include "xmllinkdlgs.h"

#include "albumpagestore.h"
#include "appcontext.h"
#include "fontsubstitution.h"
#include "layoutcache.h"
#include "messagebox.h"
#include "photopicturestrings.h"
#include "registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QTreeWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pads the number to two places, so 3 is written with a leading space and lines up with 12.
QString rowText(int row) { return QString::asprintf("%2d", row) + QStringLiteral("行目"); }
// The rows of a line: "%2d～%2d行目", as a line of the list has them.
QString rowText(int first, int last) { return QString::asprintf("%2d", first) + QStringLiteral("～") + rowText(last); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// One line

CTextLinkRuleDlg::CTextLinkRuleDlg(const QList<TextLinkItem>& items, const QList<CRowXmlLink>& rows, const TextLinkLine* old,
                                   CTextLinkListDlg* list)
    : QDialog(list), m_items(items), m_rows(rows), m_changing(old != nullptr), m_old(old ? *old : TextLinkLine{}), m_list(list)
{
    setWindowTitle(QStringLiteral("XML連携設定"));
    m_names = new QComboBox(this);
    m_first = new QComboBox(this);
    m_last = new QComboBox(this);
    m_itemCombo = new QComboBox(this);
    auto* group = new QGroupBox(QStringLiteral("設定項目"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("テキスト名"), group), 0, 0);
    grid->addWidget(m_names, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("開始行"), group), 0, 1);
    grid->addWidget(m_first, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("～"), group), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("終了行"), group), 0, 3);
    grid->addWidget(m_last, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("リンク項目"), group), 0, 4);
    grid->addWidget(m_itemCombo, 1, 4);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextLinkRuleDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTextLinkRuleDlg::reject);
    auto* top = new QHBoxLayout(this);
    top->addWidget(group, 1);
    top->addWidget(buttons);

    // Each name once for every run of rows that carries it.
    QString previous;
    for (int k = 0; k < m_rows.size(); ++k) {
        // Compares with the row before only, so the captions A, A, B, A give the entries A, B, A.
        if (k == 0 || m_rows[k].caption != previous) m_names->addItem(m_rows[k].caption);
        previous = m_rows[k].caption;
    }
    for (const TextLinkItem& i : m_items) m_itemCombo->addItem(i.name);
    if (m_changing) {
        // findText gives -1 for a name that no longer exists; the first entry is taken then.
        m_names->setCurrentIndex(std::max(0, m_names->findText(m_old.textName)));
        m_itemCombo->setCurrentIndex(std::max(0, m_itemCombo->findText(m_old.itemName)));
    }
    // Called directly because the signal is connected only at the end. Connecting last also keeps
    // the selections made above from refilling the row combos.
    FillRows(m_names->currentText());
    // Must follow FillRows, which clears both row combos and selects their first entries.
    if (m_changing) SelectRows(m_old.first, m_old.last);
    connect(m_names, &QComboBox::currentIndexChanged, this, [this] { FillRows(m_names->currentText()); });
}

void CTextLinkRuleDlg::FillRows(const QString& name)
{
    m_first->clear();
    m_last->clear();
    // Takes every row with this caption, even from separate runs. The row number goes along as
    // item data, which accept and SelectRows use instead of the shown text.
    for (const CRowXmlLink& r : m_rows)
        if (r.caption == name) {
            m_first->addItem(rowText(r.rowNo), int(r.rowNo));
            m_last->addItem(rowText(r.rowNo), int(r.rowNo));
        }
    m_first->setCurrentIndex(m_first->count() ? 0 : -1);
    m_last->setCurrentIndex(m_last->count() ? 0 : -1);
}

void CTextLinkRuleDlg::SelectRows(int first, int last)
{
    // A row that is not among the entries falls back to the first one.
    m_first->setCurrentIndex(std::max(0, m_first->findData(first)));
    m_last->setCurrentIndex(std::max(0, m_last->findData(last)));
}

void CTextLinkRuleDlg::accept()
{
    TextLinkLine line{m_names->currentText(), m_first->currentData().toInt(), m_last->currentData().toInt(), m_itemCombo->currentText()};
    // Equal first and last rows are allowed and make a line of one row; a reversed range keeps the
    // dialog open.
    if (line.last < line.first) {
        MessageBoxId(IDS_LINK_BAD_ROWS, MB_OK, {}, this);
        return;
    }
    // Both checks return true when the line is refused, after showing their message, so the user
    // can correct it here.
    if (m_changing ? m_list->CheckChangedLine(line, m_old) : m_list->CheckNewLine(line)) return;
    m_list->ReplaceLine(m_changing ? &m_old : nullptr, line);
    // Works on this dialog's copy of the rows; the list sees the result only through SetRows, so
    // Cancel needs no undoing.
    ApplyTextLinkLine(m_rows, m_items, line);
    m_list->SetRows(m_rows);
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// The list

CTextLinkListDlg::CTextLinkListDlg(CLayoutCache* cache, CAlbumPageStore* store, ItemSource items, QWidget* parent)
    : QDialog(parent), m_cache(cache), m_store(store), m_itemSource(std::move(items))
{
    RegisterPhotoPictureStrings();
    setWindowTitle(QStringLiteral("XML連携設定"));
    // One column per field of a line, so names of any width line up.
    m_list = new QTreeWidget(this);
    m_list->setFont(MakeSubstitutedFont(QStringLiteral("ＭＳ ゴシック"), 9));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("テキスト名"), QStringLiteral("行"), QStringLiteral("リンク項目")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionsMovable(false);
    m_add = new QPushButton(QStringLiteral("追加"), this);
    m_change = new QPushButton(QStringLiteral("修正"), this);
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    m_pasteNames = new QCheckBox(QStringLiteral("フォルダ名貼り付け時、項目名も一緒に貼り付け"), this);
    // Hidden, yet it still carries its setting: InitDialog loads the state and accept saves it
    // again.
    m_pasteNames->hide();
    // In a QDialog, push buttons are auto-default and may react to Enter; turning this off keeps
    // Enter from adding, changing or deleting a line.
    for (QPushButton* b : {m_add, m_change, m_delete}) b->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &CTextLinkListDlg::Add);
    connect(m_change, &QPushButton::clicked, this, &CTextLinkListDlg::Change);
    connect(m_delete, &QPushButton::clicked, this, &CTextLinkListDlg::Delete);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextLinkListDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTextLinkListDlg::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(m_add);
    row->addWidget(m_change);
    row->addWidget(m_delete);
    row->addStretch(1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addWidget(m_list, 1);
    top->addWidget(m_pasteNames);
    top->addWidget(buttons);
    resize(520, 560);
}

int CTextLinkListDlg::LineCount() const { return m_list->topLevelItemCount(); }

int CTextLinkListDlg::CurrentLine() const { return m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1; }

// A number outside the list finds no item, which clears the current line.
void CTextLinkListDlg::SelectLine(int line) { m_list->setCurrentItem(m_list->topLevelItem(line)); }

QString CTextLinkListDlg::LineText(int line, int column) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(line);
    return item ? item->text(column) : QString();
}

QPushButton* CTextLinkListDlg::button(int id) const
{
    return id == 1204 ? m_add : id == 1205 ? m_change : id == 1206 ? m_delete : nullptr;
}

void CTextLinkListDlg::SetXmlId(qint32 xmlId)
{
    qint32 frame = 0;
    // When no frame is found m_layout keeps its value, such as one given by SetLayoutCode.
    if (xmlId != 0 && m_store && m_store->FindXmlLink(xmlId, frame) && frame) m_layout = m_store->GetItemLayout(frame);
}

bool CTextLinkListDlg::InitDialog()
{
    if (m_cache && m_layout) m_cache->GetXmlLinkedRows(m_layout, m_rows);
    QList<TextLinkItem> base;
    // Without an item source the list of items is simply empty, which is not a failure.
    const int failure = m_itemSource ? m_itemSource(&base) : 0;
    if (failure) {
        MessageBoxId(failure, MB_OK, {}, this);
        return false;
    }
    // The expansion needs the layout's frame count; without a cache or layout it is 0.
    m_items = ExpandTextLinkItems(base, m_cache && m_layout ? m_cache->GetFrameCrdCount(m_layout) : 0);
    // Needs both the rows and the expanded items, so it comes after them.
    m_lines = BuildTextLinkLines(m_rows, m_items);
    RefreshList(0);
    // Any stored number except 0 checks the box, and accept then writes it back as 1.
    m_pasteNames->setChecked(GetProfileSetting(AppProfileName(), QStringLiteral("Settings"), QStringLiteral("FolderPaseteMode"),
                                               QStringLiteral("0")).toInt() != 0);
    return true;
}

// A failed InitDialog gives 0, the same as QDialog::Rejected, so callers see it as a cancel.
int CTextLinkListDlg::DoModal() { return InitDialog() ? exec() : 0; }

void CTextLinkListDlg::RefreshList(int select)
{
    m_list->clear();
    for (const TextLinkLine& l : std::as_const(m_lines)) {
        auto* item = new QTreeWidgetItem(m_list, {l.textName, rowText(l.first, l.last), l.itemName});
        item->setToolTip(0, FormatTextLinkLine(l));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    const bool any = !m_lines.isEmpty();
    // Buttons follow the data: without text rows nothing can be linked, so all three are disabled.
    m_change->setEnabled(any && !m_rows.isEmpty());
    m_delete->setEnabled(any && !m_rows.isEmpty());
    m_add->setEnabled(!m_rows.isEmpty());
    if (any) SelectLine(std::clamp(select, 0, int(m_lines.size()) - 1));
    else m_add->setFocus();
}

// Virtual, so a derived class can run the rule dialog in another way than exec().
int CTextLinkListDlg::RunRuleDialog(CTextLinkRuleDlg& dlg) { return dlg.exec(); }

void CTextLinkListDlg::Add()
{
    CTextLinkRuleDlg dlg(m_items, m_rows, nullptr, this);
    // The result is not needed: on OK the rule dialog has already stored its line and rows here,
    // and after Cancel the refresh shows the same lines again.
    RunRuleDialog(dlg);
    RefreshList(0);
}

void CTextLinkListDlg::Change()
{
    const int row = CurrentLine();
    // CurrentLine is -1 when nothing is selected, and then there is nothing to change.
    if (row < 0 || row >= m_lines.size()) return;
    const TextLinkLine old = m_lines[row];
    CTextLinkRuleDlg dlg(m_items, m_rows, &old, this);
    RunRuleDialog(dlg);
    RefreshList(0);
}

void CTextLinkListDlg::Delete()
{
    const int row = CurrentLine();
    if (row < 0 || row >= m_lines.size()) return;
    if (MessageBoxId(IDS_LINK_DELETE_CONFIRM, MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES) return;
    // The links are removed from the rows while m_lines[row] still names the deleted line; after
    // removeAt that index belongs to the next one.
    RemoveTextLinkLine(m_rows, m_lines[row]);
    m_lines.removeAt(row);
    RefreshList(row < m_lines.size() ? row : row - 1);
}

bool CTextLinkListDlg::CheckNewLine(const TextLinkLine& line)
{
    const int message = CheckNewTextLinkLine(m_lines, line);
    if (message) MessageBoxId(message, MB_OK, {}, this);
    return message != 0;
}

bool CTextLinkListDlg::CheckChangedLine(const TextLinkLine& line, const TextLinkLine& old)
{
    // The old line is passed along so the check can tell the line being changed from the others.
    const int message = CheckChangedTextLinkLine(m_lines, line, old);
    if (message) MessageBoxId(message, MB_OK, {}, this);
    return message != 0;
}

void CTextLinkListDlg::ReplaceLine(const TextLinkLine* old, const TextLinkLine& line)
{
    // Without an old line, or when it is not found, the new one is appended at the end.
    const int at = old ? int(m_lines.indexOf(*old)) : -1;
    if (at >= 0) m_lines[at] = line;
    else m_lines.push_back(line);
}

bool CTextLinkListDlg::AnyChanged() const
{
    // Relies on the changed flag of each row, not on a comparison with the rows first loaded.
    for (const CRowXmlLink& r : m_rows)
        if (r.changed) return true;
    return false;
}

void CTextLinkListDlg::accept()
{
    // The layout is written only when a row changed, while the check box setting below is saved on
    // every OK.
    if (AnyChanged() && m_cache && m_layout) m_cache->SetRowXmlLink(m_layout, m_rows);
    SaveProfileSetting(AppProfileName(), QStringLiteral("Settings"), QStringLiteral("FolderPaseteMode"),
                       m_pasteNames->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QDialog::accept();
}

void CTextLinkListDlg::reject()
{
    // Esc also arrives here through QDialog. Any answer but Yes keeps the dialog and its changes;
    // without changes it closes at once.
    if (AnyChanged() && MessageBoxId(IDS_LINK_DISCARD_CONFIRM, MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES) return;
    QDialog::reject();
}

#include "moc_xmllinkdlgs.cpp"
