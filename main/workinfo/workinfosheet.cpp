/*
 * Runs the tabbed dialog in which the information of one work is entered. The standard's row
 * decides which pages exist: its flag word is read first, then the item tables are loaded into a
 * shared item store, then the flagged pages are made and filled from that store. Pages are
 * addressed by slot, tabs by position, and a list filled as the tabs are added translates between
 * the two. Leaving a tab or pressing OK tests page values; OK then writes all pages inside one
 * savepoint, so a failed save leaves nothing behind. Imported values go only into the controls and
 * reach the database through the same OK.
 */
#include "workinfosheet.h"
#include "waitcursor.h"

#include "daodatabasepool.h"
#include "daosavepoint.h"
#include "externalmediaconfirmdlg.h"
#include "fontsubstitution.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "facilitygridpage.h"
#include "facilitypage.h"
#include "locationfacilitypage.h"
#include "locationgridpage.h"
#include "locationrangepage.h"
#include "orderercontractorpage.h"
#include "programfolder.h"
#include "remarkspage.h"
#include "riverroutepage.h"
#include "standardlisttable.h"
#include "stringtable.h"
#include "workdetailpage.h"
#include "workinfostrings.h"
#include "worktitlepage.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace {

// Every tab of one width: the first one's plus 20 pixels, or the widest text's where the
// substituted font makes a text wider than that (a cut caption would be unreadable).
class FixedTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // With a first tab of 60 pixels the common width is 80; if another text needs 95, all tabs
    // become 95. The height is the first tab's.
    QSize tabSizeHint(int index) const override
    {
        const QSize first = QTabBar::tabSizeHint(0);
        if (index < 0) return first;
        int width = first.width() + 20;
        for (int i = 0; i < count(); ++i) width = qMax(width, QTabBar::tabSizeHint(i).width());
        return QSize(width, first.height());
    }
};

// One possible page: the flag bit that asks for it, its fixed index in m_pages, its caption and
// its maker. The slot is independent of the tab position, which depends on the pages that the
// standard leaves out.
struct PageRow {
    quint16 bit;
    int slot;
    int textId;
    std::function<CWorkInfoPage*(const WorkInfoContext*)> make;
};

// In the order of creation and of the tabs.
const QList<PageRow>& pageRows()
{
    // Reordering these rows reorders the tabs but not the saving, which goes by slot. The two rows
    // sharing a caption differ in bit and slot.
    static const QList<PageRow> rows = {
        {0x001, 0, IDS_TAB_WORK_TITLE, [](const WorkInfoContext* c) { return new CWorkTitlePage(c); }},
        {0x002, 1, IDS_TAB_WORK_DETAIL, [](const WorkInfoContext* c) { return new CWorkDetailPage(c); }},
        {0x004, 2, IDS_TAB_LOCATION_FACILITY, [](const WorkInfoContext* c) { return new CLocationFacilityPage(c); }},
        {0x008, 3, IDS_TAB_RIVER_ROUTE, [](const WorkInfoContext* c) { return new CRiverRoutePage(c); }},
        {0x200, 4, IDS_TAB_FACILITY, [](const WorkInfoContext* c) { return new CFacilityPage(c); }},
        {0x040, 7, IDS_TAB_LOCATION_RANGE, [](const WorkInfoContext* c) { return new CLocationRangePage(c); }},
        {0x080, 8, IDS_TAB_LOCATION, [](const WorkInfoContext* c) { return new CLocationGridPage(c); }},
        {0x100, 9, IDS_TAB_FACILITY, [](const WorkInfoContext* c) { return new CFacilityGridPage(c); }},
        {0x010, 5, IDS_TAB_ORDERER, [](const WorkInfoContext* c) { return new COrdererContractorPage(c); }},
        {0x020, 6, IDS_TAB_REMARKS, [](const WorkInfoContext* c) { return new CRemarksPage(c); }},
    };
    return rows;
}

// Slots in the order of saving (templates 134, 1123, 136, 1124, 225, 271, 273, 329, 138, 140)
// and of handing over imported values (without 329).
constexpr int kSaveOrder[] = {0, 1, 2, 3, 7, 8, 9, 4, 5, 6};
constexpr int kMediaOrder[] = {0, 1, 2, 3, 5, 6, 7, 8, 9};

}  // namespace

namespace {

// Owns its copy of the confirmed values, so it outlives the dialog that they were confirmed in.
class ConfirmedMediaEntries : public CExternalMediaEntries {
public:
    explicit ConfirmedMediaEntries(QList<ExternalMediaEntry> entries) : m_entries(std::move(entries)) {}
    int GetEntryCount() const override { return int(m_entries.size()); }
    int GetEntry(int n, qint32* itemId, QString* text) const override
    {
        // Entry numbers start at 1: with three entries, 1 reads m_entries[0] and 4 is refused. A
        // refusal leaves both outputs untouched.
        if (n < 1 || n > m_entries.size() || !itemId || !text) return 2;
        *itemId = m_entries[n - 1].itemId;
        *text = m_entries[n - 1].text;
        return 0;
    }

private:
    QList<ExternalMediaEntry> m_entries;
};

// Asks for a file, derives its kind and lets the user confirm the values. Null means that nothing
// is to be applied: the choice was cancelled, the file was refused with a message, or the
// confirmation did not end with OK.
std::unique_ptr<CExternalMediaEntries> importMediaFile(CWorkInfoSheet* sheet, qint16 referenceDataKind)
{
    const QString path = CWorkInfoSheet::ExternalMediaFileChooser()(sheet);
    if (path.isEmpty()) return nullptr;
    // Only the part after the last dot counts, in upper case, so "work.1.cfd" is taken as CFD.
    const QString extension = QFileInfo(path).suffix().toUpper();
    qint16 kind = -1;
    if (extension == QStringLiteral("CFD")) {
        kind = ExternalMedia::Cfd;
    } else if (extension == QStringLiteral("FD")) {
        kind = ExternalMedia::Fd;
    } else if (extension == QStringLiteral("XML")) {
        QByteArray bytes;
        CWaitCursor wait;
        // The kind stays -1 when the file cannot be read, so an unreadable file and an unsupported
        // version end in the same message.
        if (ExternalMedia::ReadBytes(path, &bytes)) kind = ExternalMedia::CheckCorinsXmlVersion(bytes);
        if (kind < 0) {
            MessageBoxEx(QStringLiteral("CORINSファイルの形式またはバージョンが対象外です。"), MB_OK | MB_ICONWARNING, {}, sheet);
            return nullptr;
        }
    } else {
        MessageBoxEx(QStringLiteral("不明なデータです。"), MB_OK | MB_ICONWARNING, {}, sheet);
        return nullptr;
    }
    const CItemDefinitionTable* definitions = sheet->context().definitions;
    // Gives the reader item names of the work-information category only; without definitions no
    // name is found.
    const auto names = [definitions](qint32 itemId, QString* name) {
        return definitions && definitions->GetItemName(itemId, CItemDefinitionTable::kWorkInformation, name) == 0;
    };
    QList<ExternalMediaEntry> taken;
    if (ReadExternalMedia(path, kind, referenceDataKind, names, &taken, sheet) != IDOK) return nullptr;
    return std::make_unique<ConfirmedMediaEntries>(std::move(taken));
}

}  // namespace

// Returns a reference to the one shared importer, so assigning to it replaces the import for later
// calls. The constructor enables the media button by whether it is set, and onExternalMedia tests
// it again.
CWorkInfoSheet::MediaImporter& CWorkInfoSheet::ExternalMediaImporter()
{
    static MediaImporter importer = importMediaFile;
    return importer;
}

// Replaceable in the same way, which lets an import run without the file dialog. An empty path
// counts as a cancelled choice.
CWorkInfoSheet::MediaFileChooser& CWorkInfoSheet::ExternalMediaFileChooser()
{
    static MediaFileChooser chooser = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            QStringLiteral("CORINSファイル CTVer.0120 (*.XML);;CORINSファイル (*.CFD);;"
                                                           "TECRISファイル (*.FD);;すべてのファイル (*.*)"));
    };
    return chooser;
}

// Builds only the frame: menu, empty tab bar and stack, buttons. No database is touched here;
// OnInitDialog does that and adds the pages.
CWorkInfoSheet::CWorkInfoSheet(const WorkInfoContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_tabs(new FixedTabBar), m_stack(new QStackedWidget),
      m_mediaButton(new QPushButton(QStringLiteral("外部メディア")))
{
    RegisterWorkInfoStrings();
    setWindowTitle(QStringLiteral("工事情報入力"));
    setFont(DialogFont());
    auto* menuBar = new QMenuBar(this);
    QMenu* link = menuBar->addMenu(QStringLiteral("ﾘﾝｸ(&L)"));
    link->addAction(QStringLiteral("国土地理院のﾎｰﾑﾍﾟｰｼﾞ(&K)"), this, [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.gsi.go.jp/"))); });

    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar);
    outer->setSpacing(0);
    outer->addWidget(m_tabs);
    m_stack->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(m_stack, 1);
    auto* buttons = new QHBoxLayout;
    // The legend of the required marks is hidden, as the dialog has it.
    for (const char* text : {"は必須入力項目", "は条件付必須入力項目"}) {
        auto* mark = new QLabel(QStringLiteral("●"));
        auto* legend = new QLabel(QString::fromUtf8(text));
        mark->hide();
        legend->hide();
        buttons->addWidget(mark);
        buttons->addWidget(legend);
    }
    buttons->addWidget(m_mediaButton);
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"));
    m_ok = ok;
    m_cancel = cancel;
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    m_mediaButton->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addSpacing(6);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CWorkInfoSheet::accept);
    connect(cancel, &QPushButton::clicked, this, &CWorkInfoSheet::reject);
    connect(m_mediaButton, &QPushButton::clicked, this, &CWorkInfoSheet::onExternalMedia);
    connect(m_tabs, &QTabBar::currentChanged, this, &CWorkInfoSheet::onTabChanged);
    m_mediaButton->setEnabled(bool(ExternalMediaImporter()));
    resize(MapDialogSize(font(), 415, 369));
}

CWorkInfoSheet::~CWorkInfoSheet()
{
    // The pages go before the store whose recordsets they read.
    for (CWorkInfoPage*& page : m_pages) {
        // The pages are child widgets that QWidget's destructor would delete only after the member
        // m_store is gone, hence the explicit delete. Deleting a child also takes it out of its
        // parent, so it is not deleted twice.
        delete page;
        page = nullptr;
    }
    m_store.CloseAll(0);
}

// Finds the row of the context's standard and takes its tab flags, date format and reference data
// kind. 0 when found; 2 when the list cannot be opened or has no such row, with the three members
// left at their cleared values.
int CWorkInfoSheet::ReadStandardFlags()
{
    m_tabFlags = 0;
    m_dateFormat.clear();
    m_referenceDataKind = 0;
    CStandardListTable table;
    table.SetFolder(ProgramFolder() + QStringLiteral("/XML/Tree/Template/"));
    if (table.OpenWithPublishers(dbOpenSnapshot, dbReadOnly) != 0) return 2;
    int result = 2;
    const int count = table.GetRecordCount();
    for (int i = 0; i < count; ++i) {
        StandardRecord record;
        if (table.ReadStandard(&record) != 0) break;
        if (record.StandardID == m_context.standardId) {
            m_tabFlags = record.ConstructionInfoDispTab;
            m_dateFormat = record.DateDataFormat;
            m_referenceDataKind = record.ReferenceDataKind;
            result = 0;
            break;
        }
        if (table.MoveNext() != 0) break;
    }
    table.CloseRecordset(1);
    return result;
}

// Collects each table name of the category 0 items once, in order of first appearance, and loads
// those tables. The list stays in m_tables because accept loads the same tables again after a
// rollback.
int CWorkInfoSheet::loadItemTables()
{
    m_tables.clear();
    if (const CItemDefinitionTable* defs = m_context.definitions)
        for (int n = 1; n <= defs->GetItemCount(); ++n) {
            ItemDefinition def;
            if (defs->GetItemAt(n, &def) != 0 || def.InformationCategory != 0) continue;
            if (!m_tables.contains(def.DBTableName)) m_tables.append(def.DBTableName);
        }
    return m_store.LoadAllItemTables(m_tables);
}

// Runs once; later calls return at the top. The order matters: the store needs its database before
// it loads tables, and the pages read the store while they are created. Failures do not show in
// the result but in m_standardFound, which DoModal tests, and m_tablesLoaded, which accept tests.
bool CWorkInfoSheet::OnInitDialog()
{
    if (m_initialised) return true;
    m_initialised = true;
    m_standardFound = ReadStandardFlags() == 0;
    m_store.AttachDatabase(GetPooledFolderDatabase(m_context.albumFolder, QStringLiteral("Construction.mdb")));
    m_tablesLoaded = loadItemTables() == 0;
    CreatePages();
    return true;
}

void CWorkInfoSheet::CreatePages()
{
    m_tabSlots.clear();
    // Adding the first tab makes it current and would signal onTabChanged while the pages are
    // still being made. The current tab is therefore set by hand at the end.
    const QSignalBlocker block(m_tabs);
    for (const PageRow& row : pageRows()) {
        // Flags of 0x205 select the bits 0x001, 0x004 and 0x200, giving three tabs with the slots
        // 0, 2 and 4.
        if (!(quint16(m_tabFlags) & row.bit)) continue;
        int textId = row.textId;
        // Bit 0x200 brings a facility page of its own, so the combined page takes the location
        // caption and is switched to location only below.
        if (row.slot == 2 && (quint16(m_tabFlags) & 0x200)) textId = IDS_TAB_LOCATION;
        CWorkInfoPage* page = row.make(&m_context);
        page->SetItemStore(&m_store);
        if (row.slot == 2 || row.slot == 8 || row.slot == 5) page->SetReferenceDataKind(m_referenceDataKind);
        if (row.slot == 1) page->SetStandardFormat(m_referenceDataKind, m_dateFormat);
        if (row.slot == 2) page->SetLocationOnly((quint16(m_tabFlags) & 0x200) ? 1 : 0);
        m_stack->addWidget(page);
        // Create builds and loads the page a single time, so the store and all settings have to be
        // handed over before it.
        page->Create();
        m_pages[size_t(row.slot)] = page;
        m_tabs->addTab(StringTable::text(textId));
        // Appended in step with addTab, so that position i in m_tabSlots belongs to tab i.
        m_tabSlots.append(row.slot);
    }
    // Enter in a field never presses a page's button: a 参照 or ▼ that became the default would
    // replace what was typed with a chooser's pick the user never asked for.
    for (QPushButton* button : m_stack->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Tab goes through the page's fields before the sheet's buttons.
    QWidget* lastField = nullptr;
    // The focus chain is a ring through the whole window; the walk ends on returning to the sheet,
    // and the last hit inside the stack is the final field.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (m_stack->isAncestorOf(w)) lastField = w;
    if (lastField) {
        setTabOrder(lastField, m_mediaButton);
        setTabOrder(m_mediaButton, m_ok);
        setTabOrder(m_ok, m_cancel);
    }
    if (!m_tabSlots.isEmpty()) {
        // Wide enough for every tab, so that none hides behind scroll buttons.
        const int needed = m_tabs->sizeHint().width() + 2 * layout()->contentsMargins().left() + 8;
        if (width() < needed) resize(needed, height());
        m_tabs->setCurrentIndex(0);
        m_stack->setCurrentWidget(m_pages[size_t(m_tabSlots.first())]);
        m_current = 0;
    }
}

// The tab bar has already moved when this runs. If the page being left refuses its values, the bar
// is set back with signals blocked, or the correction would call this method again; the stack was
// not switched yet.
void CWorkInfoSheet::onTabChanged(int index)
{
    if (index == m_current) return;
    CWorkInfoPage* leaving = GetPage(GetTabSlot(m_current));
    if (!leaving || leaving->CheckInput() != 0) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_current);
        return;
    }
    m_current = index;
    if (CWorkInfoPage* page = GetPage(GetTabSlot(index))) {
        m_stack->setCurrentWidget(page);
        focusFirstField(page);
    }
}

// Follows the tab order from the page to its first usable field. Visibility is asked relative to
// the page, so entries hidden for this standard are skipped even while the page itself is not on
// screen.
void CWorkInfoSheet::focusFirstField(CWorkInfoPage* page)
{
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    page->setFocus();
}

void CWorkInfoSheet::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // What the user types at once goes into the shown page's first field, not onto the tab bar.
    if (e->spontaneous()) return;
    if (CWorkInfoPage* page = GetPage(GetTabSlot(m_current))) focusFirstField(page);
}

// The tab bar signals onTabChanged before setCurrentIndex returns, so m_current already tells
// whether the page being left accepted its values. Selecting the tab already shown also gives
// true.
bool CWorkInfoSheet::SelectTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
    return m_current == tab;
}

// Opens the first tab whose page enters the named item and focuses its control. False when none
// does, with the shown tab unchanged. The pages must have been created.
bool CWorkInfoSheet::ShowItem(const QString& itemName)
{
    for (int tab = 0; tab < m_tabSlots.size(); ++tab) {
        CWorkInfoPage* page = GetPage(GetTabSlot(tab));
        QWidget* control = page ? page->ControlOfItem(itemName) : nullptr;
        if (!control) continue;
        // Nothing was typed yet: no page to test before leaving it.
        {
            // With signals blocked onTabChanged does not run, so the stack and m_current are
            // brought into step by hand below.
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(tab);
        }
        m_stack->setCurrentWidget(page);
        m_current = tab;
        control->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// Tests all pages, then saves them as one unit. The sheet closes only after a complete save; a
// refusal or a failure keeps it open with the entries still in the controls.
void CWorkInfoSheet::accept()
{
    // Every page's values are checked, the shown page first: values imported into a page never
    // shown are as much the work's as typed ones. A page that refuses is shown.
    QList<int> order;
    // With tab 2 shown out of four the order is 2, 0, 1, 3.
    if (m_current >= 0 && m_current < m_tabSlots.size()) order << m_current;
    for (int i = 0; i < m_tabSlots.size(); ++i)
        if (i != m_current) order << i;
    for (int i : order) {
        CWorkInfoPage* page = GetPage(GetTabSlot(i));
        if (!page) continue;
        if (i != m_current) {
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(i);
            m_stack->setCurrentWidget(page);
            m_current = i;
        }
        page->setFocus();
        // Nothing has been written at this point, and m_current already names the refusing page,
        // so the user can correct it and press OK again.
        if (page->CheckInput() != 0) return;
    }
    CDaoDatabase* database = GetPooledFolderDatabase(m_context.albumFolder, QStringLiteral("Construction.mdb"));
    // Without the work's database (or its item tables) the pages would write nothing at all.
    int failed = !m_tabSlots.isEmpty() && (!database || !m_tablesLoaded) ? 1 : 0;
    if (!failed) {
        // The pages write every value they show: only values that differ from the stored ones
        // make the session one with changes.
        CDaoDatabasePool* pool = GetApplicationDatabasePool();
        // An empty digest means there is nothing to compare with; the save then runs without the
        // unmarked guard and without the explicit change note below.
        const QByteArray before = database ? CDaoDatabasePool::ContentDigest(*database) : QByteArray();
        std::optional<CDaoDatabasePool::UnmarkedRows> unmarked;
        if (!before.isEmpty()) unmarked.emplace();
        CDaoSavepoint savepoint(database);
        // The loop goes on after a failed page, but a single failure is enough to undo the writes
        // of all of them.
        for (int slot : kSaveOrder)
            if (CWorkInfoPage* page = GetPage(slot))
                if (page->SaveValues() != 0) ++failed;
        // A savepoint that cannot be released counts as a failed save and is rolled back too.
        if (!failed && savepoint.Release() != 0) failed = 1;
        if (failed) {
            savepoint.Rollback();
            // The recordsets read the rows as they are again.
            m_store.LoadAllItemTables(m_tables);
        }
        // The guard ends only after the savepoint is settled, so it covers the rollback as well.
        // The digests then decide: saving unchanged values notes no change.
        unmarked.reset();
        if (!failed && pool && !before.isEmpty() && CDaoDatabasePool::ContentDigest(*database) != before) pool->NoteChange();
    }
    if (failed) {
        MessageBoxEx(QStringLiteral("工事情報を保存できませんでした。\n入力内容は保存されていません。"), MB_OK | MB_ICONERROR, {}, this);
        return;
    }
    QDialog::accept();
}

// Prepares the sheet before exec, because whether it can open at all depends on the standard's
// row. The message belongs to the parent window, as the sheet itself is not shown yet.
int CWorkInfoSheet::DoModal()
{
    OnInitDialog();
    // Without its standard's row the sheet would open with no page at all.
    if (!m_standardFound) {
        MessageBoxEx(QStringLiteral("工事の基準が選択されていないため、工事情報を入力できません。"), MB_OK | MB_ICONWARNING, QString(),
                     parentWidget());
        return QDialog::Rejected;
    }
    return exec();
}

// Hands one set of confirmed values to the pages in turn. They change controls only, so Cancel
// still discards an import. The entries live until the loop ends, and a page must not keep the
// pointer.
void CWorkInfoSheet::onExternalMedia()
{
    const MediaImporter& importer = ExternalMediaImporter();
    if (!importer) return;
    const std::unique_ptr<CExternalMediaEntries> media = importer(this, m_referenceDataKind);
    if (!media) return;
    for (int slot : kMediaOrder)
        if (CWorkInfoPage* page = GetPage(slot)) page->ApplyExternalMedia(media.get());
}

#include "moc_workinfosheet.cpp"
