/*
 * Fills a tree from a shipped code table or INI file and turns the chosen entry into two parallel
 * lists, codes and names, from the top level down. DoModal() runs InitDialog(), which fills the
 * tree through fillFromTable() or fillFromIni(), and accept() then climbs from the selected item
 * to the root. Tree items carry a number that keys m_codes and m_parentCodes, so the tree and both
 * maps have to be filled together. The selection list is input and output: it preselects an entry
 * on filling and is replaced on accepting. LookupCodes() uses the same selection list and code
 * system but asks the tables directly, without the tree.
 */
#include "codeselectdlg.h"
#include "argtext.h"

#include "addresscodetable.h"
#include "categorycodetable.h"
#include "daotable.h"
#include "messagebox.h"
#include "orderfromcodetable.h"
#include "profileini.h"
#include "programfolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <type_traits>

namespace {

// Holds the one runner shared by all dialogs; it is created empty on first use, and while it is
// empty DoModal() runs the real modal loop.
CCodeSelectDlg::Runner& runner()
{
    static CCodeSelectDlg::Runner r;
    return r;
}

QString templateFolder() { return ProgramFolder() + QStringLiteral("/XML/Tree/Template/"); }

// Shown for orderer rows without a name, which would otherwise be an invisible line in the tree.
// accept() compares with this same text to give an empty name back, so both places must use this
// constant.
const QString kBlankName = QStringLiteral("(空欄)");

// The shipped code files are read only and outside the album: each is opened on a connection of
// its own, not taken into the album's pool (which cannot hold more than a few files at once).
// The file's error text, or empty when it opened.
QString openShipped(CDaoTable& table, const QString& file)
{
    // Folder and file are both set from templateFolder(), so the table object does not depend on
    // the album's own folder.
    table.SetFolder(templateFolder());
    switch (table.OpenDatabase(templateFolder() + file, false, true)) {
    case DAO_OK: return {};
    case DAO_FILE_NOT_FOUND: return QStringLiteral("%1 がありません。").arg(QDir::toNativeSeparators(templateFolder() + file));
    default: return QStringLiteral("%1 を開けません（壊れているか、データベースではありません）。").arg(QDir::toNativeSeparators(templateFolder() + file));
    }
}

// The estimation system tree: nodes only, its names serve as codes.
class CEstimationTreeTable : public CCodeTable {
public:
    static QString fileName() { return QStringLiteral("国土交通省新土木工事積算体系.mdb"); }
    int OpenAll()
    {
        // LevelCode comes first in the sort because fillFromTable() looks up the parent item while
        // adding a row: a child read before its parent would find none and land at the top level.
        return OpenQuery(fileName(), dbOpenSnapshot,
                         QStringLiteral("SELECT * FROM TBL_PHOTO_MNG_TREE_CATEGORY ORDER BY LevelCode, ParentFolderNo, ViewOder"),
                         dbReadOnly);
    }
    int ReadNode(CodeNodeFields* node)
    {
        // The record's fields are touched only after CheckRead() has passed; its error code goes
        // back unchanged.
        if (int rc = CheckRead(node); rc != DAO_OK) return rc;
        return readNode(node);
    }
};

// One row of a code table as the tree takes it.
struct TreeRow {
    CodeNodeFields node;
    QString code;
    // Filled for orderers only. When it is not empty it holds the code above this row, and
    // accept() and the preselection use it instead of walking the parent items.
    QString parentCode;
};

// Reads every row of the source kind's table (the shipped file), top level first; false with
// *error when it cannot be read.
template <typename Table, typename Record>
bool readRows(Table& table, const QString& file, qint16 system, QList<TreeRow>* rows, QString* error)
{
    // The assignment also clears an error left from an earlier fill, so on success *error ends up
    // empty.
    if (*error = openShipped(table, file); !error->isEmpty()) return false;
    if (table.OpenAll(dbOpenSnapshot, dbReadOnly) != DAO_OK) {
        *error = QStringLiteral("%1 のコード表を読めません。").arg(file);
        table.CloseDatabase();
        return false;
    }
    const int count = table.GetRecordCount();
    bool ok = true;
    // Stops after the first row that cannot be read. The rows gathered so far stay in the list,
    // but the caller drops them because the result is false. The message counts rows from 1, hence
    // i + 1.
    for (int i = 0; i < count && ok; ++i, table.MoveNext()) {
        Record r;
        ok = table.ReadCode(&r) == DAO_OK;
        if (!ok) *error = QStringLiteral("%1 の %2 行目を読めません。").arg(file, rz::argText(i + 1));
        TreeRow row{r, {}, {}};
        // The record type picks the code columns at compile time, since the three record types
        // have different members. The arrays are indexed directly by the code system, which is in
        // range because SetCodeSystem() refuses values outside 0 to 3.
        if constexpr (std::is_same_v<Record, AddressCodeRecord>) {
            const QString* codes[] = {&r.CorinsCode, &r.TecrisCode, &r.LasdecCode, &r.Lasdec2016Code};
            row.code = *codes[system];
        } else if constexpr (std::is_same_v<Record, OrderFromCodeRecord>) {
            // Systems 0 and 2 share the CORINS columns here. Code and parent code must come from
            // the same system, so the two arrays keep the same order.
            const QString* codes[] = {&r.CorinsCode, &r.TecrisCode, &r.CorinsCode, &r.Corins2016Code};
            const QString* parents[] = {&r.CorinsParentCode, &r.TecrisParentCode, &r.CorinsParentCode, &r.Corins2016ParentCode};
            row.code = *codes[system];
            row.parentCode = *parents[system];
        } else {
            // Categories have two code columns: system 1 takes the TECRIS one, and 0, 2 and 3 the
            // CORINS one.
            row.code = system == 1 ? r.TecrisCode : r.CorinsCode;
        }
        rows->append(row);
    }
    table.CloseRecordset(1);
    return ok;
}

// "code,name" with double quotes honoured; fewer than two fields gives an empty list.
QStringList splitIniValue(const QString& value)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (QChar c : value) {
        if (c == u'"') quoted = !quoted;
        else if (c == u',' && !quoted) {
            fields << field;
            field.clear();
        } else field += c;
    }
    fields << field;
    return fields.size() >= 2 ? fields : QStringList();
}

}  // namespace

void CCodeSelectDlg::SetRunnerForTesting(Runner r) { runner() = std::move(r); }

CCodeSelectDlg::CCodeSelectDlg(QWidget* parent)
    : QDialog(parent), m_tree(new QTreeWidget(this)), m_prompt(new QLabel(QStringLiteral("基準を選択してください。"), this))
{
    setWindowTitle(QStringLiteral("工種／工法型式選択画面"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setColumnCount(1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* choose = buttons->addButton(QStringLiteral("選択"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    choose->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCodeSelectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCodeSelectDlg::reject);
    // A double click chooses only an entry without children; on a branch it is left to the tree,
    // which opens or closes it.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->childCount() == 0) accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
    resize(450, 450);
}

CCodeSelectDlg::~CCodeSelectDlg() = default;

// Kinds 5 and 6 are accepted although InitDialog() has no tree for them, because LookupCodes()
// serves them.
int CCodeSelectDlg::SetSourceKind(int kind)
{
    if (kind < 1 || kind > 8) return 2;
    m_kind = kind;
    return 0;
}

int CCodeSelectDlg::SetStandardFolder(const QString& folder)
{
    if (folder.isNull()) return 2;
    m_standardFolder = folder;
    return 0;
}

int CCodeSelectDlg::SetTitles(const QString& caption, const QString& prompt)
{
    if (!caption.isNull()) m_caption = caption;
    if (!prompt.isNull()) m_promptText = prompt;
    return 0;
}

int CCodeSelectDlg::SetInitialName(const QString& name)
{
    m_initialName = name;
    return 0;
}

int CCodeSelectDlg::SetSelectionList(const QStringList& codes)
{
    m_selection = codes;
    return 0;
}

int CCodeSelectDlg::SetCodeSystem(qint16 system)
{
    if (system < 0 || system > 3) return 2;
    m_codeSystem = system;
    return 0;
}

int CCodeSelectDlg::GetSelectionList(QStringList* out) const
{
    if (!out) return 2;
    if (!m_selection.isEmpty()) *out = m_selection;
    return 0;
}

int CCodeSelectDlg::GetResultList(QStringList* out) const
{
    if (!out) return 2;
    if (!m_result.isEmpty()) *out = m_result;
    return 0;
}

// Without a parent the item goes to the top level. The number kept under Qt::UserRole is the key
// by which accept() finds the item's code again.
QTreeWidgetItem* CCodeSelectDlg::addItem(QTreeWidgetItem* parent, const QString& text, qint32 data)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, data);
    return item;
}

// Clears the tree and both maps first, so it can be called again for another kind. The wait cursor
// is restored before the result is tested, so a failure does not leave it on. Kinds without a tree
// keep rc at 2, with titles unchanged.
int CCodeSelectDlg::InitDialog()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_tree->clear();
    m_codes.clear();
    m_parentCodes.clear();
    int rc = 2;
    if (m_kind >= 1 && m_kind <= 4) rc = fillFromTable();
    else if (m_kind == 7 || m_kind == 8) rc = fillFromIni();
    QApplication::restoreOverrideCursor();
    if (rc != 0) return rc;
    if (!m_caption.isEmpty()) setWindowTitle(m_caption);
    if (!m_promptText.isEmpty()) m_prompt->setText(m_promptText);
    return 0;
}

// Reads all rows first and builds the tree only when every one was readable, so a damaged table
// never shows half a list. While adding rows it also looks for the entry to preselect, from the
// initial name or from the selection list's codes.
int CCodeSelectDlg::fillFromTable()
{
    QList<TreeRow> rows;
    bool read = false;
    switch (m_kind) {
    case 1: {
        CCategoryCodeTable t;
        read = readRows<CCategoryCodeTable, CategoryCodeRecord>(t, QStringLiteral("Category.mdb"), m_codeSystem, &rows, &m_openError);
        break;
    }
    case 2: {
        CAddressCodeTable t;
        read = readRows<CAddressCodeTable, AddressCodeRecord>(t, QStringLiteral("Address.mdb"), m_codeSystem, &rows, &m_openError);
        break;
    }
    case 3: {
        COrderFromCodeTable t;
        read = readRows<COrderFromCodeTable, OrderFromCodeRecord>(t, QStringLiteral("OrderFrom.mdb"), m_codeSystem, &rows, &m_openError);
        break;
    }
    default: {
        CEstimationTreeTable t;
        m_openError = openShipped(t, CEstimationTreeTable::fileName());
        read = m_openError.isEmpty() && t.OpenAll() == DAO_OK;
        if (m_openError.isEmpty() && !read) m_openError = QStringLiteral("%1 のコード表を読めません。").arg(CEstimationTreeTable::fileName());
        // The record count is asked for only when the query opened; otherwise the loop has zero
        // rounds and the close calls below still run.
        for (int i = 0, n = read ? t.GetRecordCount() : 0; i < n && read; ++i, t.MoveNext()) {
            TreeRow row;
            read = t.ReadNode(&row.node) == DAO_OK;
            if (!read) m_openError = QStringLiteral("%1 の %2 行目を読めません。").arg(CEstimationTreeTable::fileName(), rz::argText(i + 1));
            // This tree has no code column, so the name takes that role, both for the preselection
            // below and in accept().
            row.code = row.node.Name;
            rows.append(row);
        }
        t.CloseRecordset(1);
        t.CloseDatabase();
        break;
    }
    }
    if (!read) return 2;

    // Maps folder numbers to items already added. It relies on parents being read before their
    // children; a row whose parent number is not found becomes a top-level entry.
    QHash<qint32, QTreeWidgetItem*> items;
    QTreeWidgetItem* preselected = nullptr;
    const QString joined = m_selection.join(QString());
    bool finalMatch = false;
    for (const TreeRow& row : std::as_const(rows)) {
        const CodeNodeFields& n = row.node;
        // A row marked NoCode has nothing to return in the chosen code system, so it is left out.
        // Kind 4 is exempt because its codes are names.
        if (m_kind != 4 && row.code == QLatin1String("NoCode")) continue;
        QTreeWidgetItem* parent = items.value(n.ParentFolderNo);
        const QString text = m_kind == 3 && n.Name.isEmpty() ? kBlankName : n.Name;
        QTreeWidgetItem* item = addItem(parent, text, n.FolderNo);
        items.insert(n.FolderNo, item);
        if (m_kind != 4) m_codes.insert(n.FolderNo, row.code);
        if (m_kind == 3 && !row.parentCode.isEmpty()) m_parentCodes.insert(n.FolderNo, row.parentCode);

        // A later row with the same name replaces an earlier one, and a match by codes below can
        // replace both.
        if (!m_initialName.isEmpty() && m_initialName == n.Name) preselected = item;
        const int at = n.LevelCode - 1;
        // A code below the top level counts only under the item matched so far, because the same
        // sub-code can occur under several parents. With the selection 13, 101, the level 1 row 13
        // is preselected first; a level 2 row 101 then matches only if its parent is that item.
        const bool pathOk = n.LevelCode < 2 || (preselected && items.value(n.ParentFolderNo) == preselected);
        if (m_kind != 3) {
            if (at >= 0 && at < m_selection.size() && m_selection[at] == row.code && pathOk) preselected = item;
        } else if (!finalMatch && !m_selection.isEmpty()) {
            if (!row.parentCode.isEmpty()) {
                // Orderers are compared by the joined text, so it does not matter how the caller
                // split the code: the selections 01, 02, 03 and 0102, 03 both match a row with
                // parent code 0102 and code 03. The first full match is final.
                if (row.parentCode + row.code == joined) {
                    preselected = item;
                    finalMatch = true;
                }
            } else if (at >= 0 && at < m_selection.size() && m_selection[at] == row.code && pathOk) {
                preselected = item;
                // A match above the last wanted level is provisional, so deeper rows may still
                // refine it; one at the last level ends the search.
                finalMatch = n.LevelCode == m_selection.size();
            }
        }
    }
    if (preselected) {
        m_tree->setCurrentItem(preselected);
        m_tree->scrollToItem(preselected);
    }
    return 0;
}

// Builds a two-level tree. Section FIELD lists the top entries under the keys 1 to Count, and each
// top entry's code names the section of its children: code 02 of kind 7 leads to FACILITY_02. A
// missing Count reads as 0, which gives an empty branch or tree and not an error.
int CCodeSelectDlg::fillFromIni()
{
    const QString name = m_kind == 7 ? QStringLiteral("FacilityCode.ini") : QStringLiteral("OrderCodeMAFF.ini");
    QString path = templateFolder() + name;
    if (!m_standardFolder.isEmpty()) {
        const QString own = m_standardFolder + QLatin1Char('/') + name;
        if (QFileInfo::exists(own)) path = own;
    }
    const ProfileIni ini(path);
    const QString prefix = m_kind == 7 ? QStringLiteral("FACILITY_") : QStringLiteral("ORDER_");
    QTreeWidgetItem* root = m_tree->invisibleRootItem();
    // The invisible root stands for "nothing matched yet". A top entry can match only while it is
    // still set, and a child only while its own parent is the match, so the first match wins on
    // both levels.
    QTreeWidgetItem* preselected = root;
    // INI entries have no folder number, so a running number serves as the key into m_codes. It
    // goes up once for each item added, across both levels, so that no two items share a key.
    qint32 number = 1;
    const int count = ini.intValue(QStringLiteral("FIELD"), QStringLiteral("Count"), 0);
    for (int i = 1; i <= count; ++i) {
        const QStringList top = splitIniValue(ini.value(QStringLiteral("FIELD"), QString::number(i)));
        if (top.isEmpty()) continue;
        QTreeWidgetItem* item = addItem(nullptr, top[1], number);
        m_codes.insert(number, top[0]);
        if (preselected == root && !m_selection.isEmpty() && m_selection[0] == top[0]) preselected = item;
        ++number;
        const QString section = prefix + top[0];
        const int subCount = ini.intValue(section, QStringLiteral("Count"), 0);
        for (int j = 1; j <= subCount; ++j) {
            const QStringList sub = splitIniValue(ini.value(section, QString::number(j)));
            if (sub.isEmpty()) continue;
            QTreeWidgetItem* child = addItem(item, sub[1], number);
            m_codes.insert(number, sub[0]);
            if (preselected == item && m_selection.size() > 1 && m_selection[1] == sub[0]) preselected = child;
            ++number;
        }
    }
    if (preselected != root) {
        m_tree->setCurrentItem(preselected);
        m_tree->scrollToItem(preselected);
    }
    return 0;
}

// A failed fill ends the call before any window opens.
int CCodeSelectDlg::DoModal()
{
    const int rc = InitDialog();
    if (rc != 0) {
        // The user pressed 参照: a list that cannot be shown says why.
        if (!m_openError.isEmpty())
            MessageBoxEx(QStringLiteral("コード一覧を表示できません。\n%1").arg(m_openError), MB_OK | MB_ICONEXCLAMATION, {}, parentWidget());
        return rc;
    }
    // A runner that returns without calling accept() or reject() leaves this value, so the call
    // counts as cancelled.
    setResult(kResultCancelled);
    if (runner()) {
        runner()(*this);
        return result();
    }
    return exec();
}

// Rebuilds both lists by climbing from the selected item to the top, putting each level in front.
// The names cover the whole path. The codes stop early at an item with a stored parent code, since
// that code already stands for the levels above: code 03 with parent code 0102 gives the selection
// 0102, 03 beside three names.
void CCodeSelectDlg::accept()
{
    m_selection.clear();
    m_result.clear();
    bool collecting = true;
    // The chosen entry is the selected one: the tree makes its first row current (not selected)
    // as soon as it takes the focus, which chooses nothing.
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    for (QTreeWidgetItem* item = selected.value(0); item; item = item->parent()) {
        m_result.prepend(item->text(0) == kBlankName ? QString() : item->text(0));
        if (!collecting) continue;
        const qint32 data = item->data(0, Qt::UserRole).toInt();
        // Falls back to the item's text when no code is stored, which is how the estimation tree
        // returns names as codes.
        m_selection.prepend(m_codes.value(data, item->text(0)));
        if (m_parentCodes.contains(data)) {
            m_selection.prepend(m_parentCodes.value(data));
            collecting = false;
        }
    }
    // The result values are the reverse of QDialog's own: 0 means chosen here but Rejected in Qt.
    // Test the result against the kResult constants, not against QDialog::Accepted.
    done(kResultChosen);
}

void CCodeSelectDlg::reject() { done(kResultCancelled); }

// Starts by clearing the result list, so after a failure GetResultList() leaves the caller's list
// as it was. Codes absent from the selection list read as empty text. Each branch opens its own
// table and returns 2 when that fails.
int CCodeSelectDlg::LookupCodes()
{
    m_result.clear();
    switch (m_kind) {
    case 2: {
        CAddressCodeTable t;
        if (!openShipped(t, QStringLiteral("Address.mdb")).isEmpty()) return 2;
        AddressCodeQuery q;
        q.codeKind = m_codeSystem;
        // A municipality code means nothing without its prefecture, so with an empty first code
        // neither is passed on.
        if (!m_selection.value(0).isEmpty()) {
            q.prefectureCode = m_selection.value(0);
            q.municipalityCode = m_selection.value(1);
        }
        const int rc = t.LookupNames(&q);
        t.CloseDatabase();
        if (rc == 0) m_result = {q.prefectureName, q.municipalityName};
        return rc;
    }
    case 3: {
        COrderFromCodeTable t;
        if (!openShipped(t, QStringLiteral("OrderFrom.mdb")).isEmpty()) return 2;
        OrderFromCodeQuery q;
        q.codeKind = m_codeSystem;
        // Takes at most four codes and stops at the first empty one: 1, empty, 3 passes on only
        // the 1.
        for (int i = 0; i < 4 && !m_selection.value(i).isEmpty(); ++i) q.codes[i] = m_selection.value(i);
        const int rc = t.LookupNames(&q);
        t.CloseDatabase();
        if (rc == 0) m_result = {q.names[0], q.names[1], q.names[2], q.names[3]};
        return rc;
    }
    case 5:
    case 6: {
        CCategoryCodeTable t;
        if (!openShipped(t, QStringLiteral("Category.mdb")).isEmpty()) return 2;
        if (m_kind == 5) {
            QString name;
            if (!m_selection.value(0).isEmpty() && t.GetTopName(m_codeSystem, m_selection.value(0).toInt(), &name) == DAO_OK)
                m_result << name;
        } else {
            // With a top code, only the name of the sub-entry is returned. With an empty one the
            // sub-code is looked up by itself and two names come back, top first, so the length of
            // the result depends on the input.
            const QString top = m_selection.value(0);
            const qint32 code = m_selection.value(1).toInt();
            if (!top.isEmpty()) {
                QString name;
                if (t.GetSubName(m_codeSystem, top, code, &name) == DAO_OK) m_result << name;
            } else {
                QString topName, subName;
                if (t.GetNamesOfSubCode(m_codeSystem, code, &topName, &subName) == DAO_OK) m_result << topName << subName;
            }
        }
        t.CloseDatabase();
        // No name found counts as a failure, whichever of the calls above was made.
        return m_result.isEmpty() ? 2 : 0;
    }
    default: return 2;
    }
}

#include "moc_codeselectdlg.cpp"
