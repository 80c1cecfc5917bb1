/*
 * Keeps a list of facility entries read from the item store and edits one of them at a time
 * through a single set of controls. LoadEntries and readItem fill the list, ShowEntry copies an
 * entry into the controls, StoreEntry copies the controls back, and SaveEntries writes the list
 * through writeItem. The number in the number box decides which entry the controls belong to, so
 * the shown values must be taken back before that number changes. Entry numbers count from 1 and
 * leave out deleted entries, while list indexes do not; FindEntryIndex and GetEntryNumber convert
 * between them. Changes of entry end in UpdateNavigationButtons, which also recolours the labels.
 */
#include "facilitypage.h"

#include "codeselectdlg.h"
#include "constructionitemstore.h"
#include "cp932.h"
#include "daoresult.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {
constexpr int kAdd = 1359;
constexpr int kDelete = 1360;
constexpr int kPrevious = 1361;
constexpr int kNext = 1362;
constexpr int kNumber = 1363;
constexpr int kCount = 1364;
constexpr int kCode = 1366;
constexpr int kCodeButton = 1367;
constexpr int kName = 1061;
constexpr int kGeodetic = 1369;
constexpr int kLatitude = 1372;   // degrees; minutes 1374, seconds 1376
constexpr int kLongitude = 1379;  // degrees; minutes 1381, seconds 1383
constexpr int kZone = 1386;
constexpr int kX = 1388;
constexpr int kY = 1390;
// An item id, not a control id. Only its definition is used: UpdateColourFlags reads Necessary
// from it to decide whether empty fields count as missing.
constexpr qint32 kWholeFacility = 12200;
// Text fields hold at most 259 code page 932 bytes.
constexpr int kFieldBytes = 259;

// The labels whose colours follow the fields, each with its field.
const QList<int> kColouredLabels = {1060, 1365, 1368, 1371, 1378, 1385, 1387, 1389};
// Labels that may stay uncoloured when one of the coordinate forms is complete.
const QList<int> kCoordinateLabels = {1371, 1378, 1385, 1387, 1389};

// The C library's atoi: leading blanks, a sign, the digits up to the first other character.
qint32 atoiText(const QString& text)
{
    // Text without leading digits gives 0, so an empty number box reads as 0, which names no
    // entry. "-12a" gives -12.
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    // The index moves past either sign, but only a minus sets the flag.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    qint64 v = 0;
    // The value is held at 0x7FFFFFFF after each digit, so a long run of digits stays at that
    // limit instead of overflowing, and the negation below still fits.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = qMin<qint64>(v * 10 + (text[i].unicode() - u'0'), 0x7FFFFFFF);
    return qint32(negative ? -v : v);
}

// Half-width blanks removed at both ends.
QString trimHalfWidthBlanks(const QString& text)
{
    // The second loop stops at from, so text made only of blanks gives an empty string rather than
    // a negative length.
    int from = 0, to = int(text.size());
    while (from < to && text[from] == u' ') ++from;
    while (to > from && text[to - 1] == u' ') --to;
    return text.mid(from, to - from);
}

// The number box: opening its list first asks the page.
class NumberBox : public QComboBox {
public:
    // Returning false keeps the list closed. Without a function the box opens like a plain
    // QComboBox.
    std::function<bool()> beforeDropDown;
    void showPopup() override
    {
        if (beforeDropDown && !beforeDropDown()) return;
        QComboBox::showPopup();
    }
};
}  // namespace

// The sign comes from the degrees alone; minutes and seconds are added as they are and are
// expected without a sign. -35, 40, 50 becomes 350000 + 4000 + 50 = 354050 and is then negated.
qint32 CFacilityPage::StoredAngle(qint16 degrees, qint16 minutes, qint16 seconds)
{
    const qint32 v = qAbs(qint32(degrees)) * 10000 + qint32(minutes) * 100 + qint32(seconds);
    return degrees < 0 ? -v : v;
}

// Undoes StoredAngle. The division truncates towards zero and keeps the sign, while the remainders
// are taken from the absolute value: -354050 gives -35, then 4050 / 100 = 40 and 354050 % 100 =
// 50. Only the degrees can come out negative.
void CFacilityPage::AngleParts(qint32 stored, qint16* degrees, qint16* minutes, qint16* seconds)
{
    const qint32 a = qAbs(stored);
    *degrees = qint16(stored / 10000);
    *minutes = qint16((a % 10000) / 100);
    *seconds = qint16(a % 100);
}

CFacilityPage::CFacilityPage(const WorkInfoContext* context, QWidget* parent) : CItemBoundPage(context, parent)
{
    auto* outer = new QVBoxLayout(this);

    auto* nav = new QHBoxLayout;
    // Auto-default is switched off so that Enter pressed in a field of the dialog does not click
    // one of these buttons.
    const auto button = [&](int id, const char* text) {
        auto* b = put(id, new QPushButton(QString::fromUtf8(text)));
        b->setAutoDefault(false);
        nav->addWidget(b);
        return b;
    };
    auto* add = button(kAdd, "追加");
    auto* del = button(kDelete, "削除");
    nav->addSpacing(12);
    auto* previous = button(kPrevious, "＜");
    // The NumberBox pointer is kept beside m_number because beforeDropDown, set further down, does
    // not exist on QComboBox.
    auto* numberBox = new NumberBox;
    m_number = put(kNumber, numberBox);
    m_number->setEditable(true);
    // A typed number only selects an entry, so it must not become a new list row. The completer is
    // removed as well, since it could extend a typed "1" to "10" and so name another entry.
    m_number->setInsertPolicy(QComboBox::NoInsert);
    m_number->setCompleter(nullptr);
    m_number->setObjectName(QString::number(kNumber));
    m_number->setMinimumWidth(64);
    nav->addWidget(m_number);
    nav->addWidget(new QLabel(QStringLiteral("／")));
    nav->addWidget(put(kCount, new QLabel(QStringLiteral("1"))));
    auto* next = button(kNext, "＞");
    nav->addStretch(1);
    outer->addLayout(nav);

    auto* form = new QGridLayout;
    form->addWidget(put(1365, new QLabel(QStringLiteral("施設コード"))), 0, 0);
    auto* code = put(kCode, new QLineEdit);
    code->setObjectName(QString::number(kCode));
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(code, 1);
    auto* lookup = put(kCodeButton, new QPushButton(QStringLiteral("参照")));
    lookup->setAutoDefault(false);
    codeRow->addWidget(lookup);
    form->addLayout(codeRow, 0, 1);
    form->addWidget(put(1060, new QLabel(QStringLiteral("施設名称"))), 1, 0);
    auto* name = put(kName, new QLineEdit);
    name->setObjectName(QString::number(kName));
    form->addWidget(name, 1, 1);
    form->addWidget(put(1368, new QLabel(QStringLiteral("測地系"))), 2, 0);
    auto* geodetic = put(kGeodetic, new QComboBox);
    // The order matters: FacilityEntry::geodetic holds the index into this list, and ShowEntry and
    // StoreEntry use it directly.
    geodetic->addItems({QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02")});
    geodetic->setObjectName(QString::number(kGeodetic));
    auto* geoRow = new QHBoxLayout;
    geoRow->addWidget(geodetic);
    geoRow->addWidget(put(1370, new QLabel(QStringLiteral("「00」日本測地系  「01」世界測地系  「02」世界測地系2011"))), 1);
    form->addLayout(geoRow, 2, 1);
    form->setColumnStretch(1, 1);
    outer->addLayout(form);

    auto* angles = new QGroupBox(QStringLiteral("緯度経度"));
    auto* ag = new QGridLayout(angles);
    const char* units[] = {"度", "分", "秒"};
    // Row 0 is the latitude, row 1 the longitude. Edit boxes and unit labels alternate in both ids
    // and columns: for the latitude, k = 2 puts box 1376 in column 5 and its unit label 1377 in
    // column 6. ShowEntry, StoreEntry and CheckInput rely on the same step of 2 between boxes.
    for (int r = 0; r < 2; ++r) {
        const int label = r == 0 ? 1371 : 1378;
        const int first = r == 0 ? kLatitude : kLongitude;
        ag->addWidget(put(label, new QLabel(QString::fromUtf8(r == 0 ? "施設情報緯度" : "施設情報経度"))), r, 0);
        for (int k = 0; k < 3; ++k) {
            auto* edit = put(first + 2 * k, new QLineEdit);
            edit->setObjectName(QString::number(first + 2 * k));
            edit->setMaximumWidth(k == 0 ? 64 : 40);
            ag->addWidget(edit, r, 1 + 2 * k);
            ag->addWidget(put(first + 2 * k + 1, new QLabel(QString::fromUtf8(units[k]))), r, 2 + 2 * k);
        }
    }
    // Column 7 holds nothing and takes the spare width, so the narrow boxes stay next to their
    // units.
    ag->setColumnStretch(7, 1);
    outer->addWidget(angles);

    auto* plane = new QGroupBox(QStringLiteral("平面直角座標"));
    auto* pg = new QGridLayout(plane);
    const struct {
        int label, edit;
        const char* text;
    } planeRows[] = {{1385, kZone, "施設情報平面直角座標系番号"}, {1387, kX, "施設情報平面直角座標X座標"}, {1389, kY, "施設情報平面直角座標Y座標"}};
    int row = 0;
    for (const auto& p : planeRows) {
        pg->addWidget(put(p.label, new QLabel(QString::fromUtf8(p.text))), row, 0);
        auto* edit = put(p.edit, new QLineEdit);
        edit->setObjectName(QString::number(p.edit));
        pg->addWidget(edit, row++, 1);
    }
    pg->setColumnStretch(1, 1);
    outer->addWidget(plane);
    outer->addStretch(1);

    addGuidanceArea(outer);

    // Each entry ties an item id to its controls and labels. An angle is one item spread over
    // three boxes, which is why 1440 and 1441 list three controls each.
    addEntry({{1438}, {kCode}, {1365}});
    addEntry({{1052}, {kName}, {1060}});
    addEntry({{1439}, {kGeodetic}, {1368, 1370}});
    addEntry({{1440}, {kLatitude, kLatitude + 2, kLatitude + 4}, {1371, 1373, 1375, 1377}});
    addEntry({{1441}, {kLongitude, kLongitude + 2, kLongitude + 4}, {1378, 1380, 1382, 1384}});
    addEntry({{1442}, {kZone}, {1385}});
    addEntry({{1443}, {kX}, {1387}});
    addEntry({{1444}, {kY}, {1389}});
    setGuidanceKey(kCode, 1438);
    setGuidanceKey(kName, 1052);
    setGuidanceKey(kGeodetic, 1439);
    // Each angle box has its own guidance key although the three share one item: the latitude uses
    // 14401 to 14403, the longitude 14411 to 14413.
    for (int k = 0; k < 3; ++k) {
        setGuidanceKey(kLatitude + 2 * k, 14401 + k);
        setGuidanceKey(kLongitude + 2 * k, 14411 + k);
    }
    setGuidanceKey(kZone, 1442);
    setGuidanceKey(kX, 1443);
    setGuidanceKey(kY, 1444);

    connect(add, &QPushButton::clicked, this, &CFacilityPage::OnAddEntry);
    connect(del, &QPushButton::clicked, this, &CFacilityPage::OnDeleteEntry);
    connect(previous, &QPushButton::clicked, this, &CFacilityPage::OnPreviousEntry);
    connect(next, &QPushButton::clicked, this, &CFacilityPage::OnNextEntry);
    connect(lookup, &QPushButton::clicked, this, &CFacilityPage::OnFacilityCodeLookup);
    numberBox->beforeDropDown = [this] { return OnNumberDropDown(); };
    // activated and textEdited come only from the user's actions, so numbers set by the code do
    // not run these handlers. lineEdit() exists only because the box was made editable above.
    connect(m_number, &QComboBox::activated, this, &CFacilityPage::OnNumberCloseUp);
    connect(m_number->lineEdit(), &QLineEdit::textEdited, this, [this] { OnNumberEditChange(); });
    m_number->installEventFilter(this);
}

// The order is fixed: LoadEntries looks up the item definitions that BindItemControls provides,
// and InitEntries shows what LoadEntries put in the list.
void CFacilityPage::OnInitDialog()
{
    BindItemControls();
    LoadEntries();
    InitEntries();
}

// Adds the definition of kWholeFacility, which has no control and so is not among the addEntry
// items. If it cannot be found, the result stays that of the base class, and UpdateColourFlags
// treats the facility as required.
int CFacilityPage::BindItemControls()
{
    const int rc = CItemBoundPage::BindItemControls();
    ItemDefinition whole;
    if (m_context && m_context->definitions &&
        m_context->definitions->FindItem(kWholeFacility, CItemDefinitionTable::kWorkInformation, &whole) == 0)
        m_definitions.insert(kWholeFacility, whole);
    return rc;
}

// ---- entries and the item store ----------------------------------------------------------

int CFacilityPage::readItem(const ItemDefinition& def, qint32 rowKey, FacilityEntry* entry)
{
    // The item's own table is put on the facility's row (its first row for an item with a
    // second key): the items need not share the table of the facility code.
    ItemValueRecord rec = itemRecord(def);
    int rc = DAO_OK;
    // With two keys the row key is set before the search. With one key the rows are walked from
    // the first until the key matches; running out becomes DAO_READ_FAILED, which LoadEntries
    // takes as an empty field. An item without keys uses the row found first.
    if (def.Level >= 2) {
        rec.Keys[0] = rowKey;
        rc = m_store->FindItemRow(&rec);
    } else {
        rc = m_store->FindItemRow(&rec);
        if (def.Level == 1 && rc == DAO_OK) {
            while (rc == DAO_OK && rec.Keys[0] != rowKey) rc = m_store->FindItemRowNext(&rec);
            if (rc != DAO_OK) rc = DAO_READ_FAILED;
        }
    }
    if (rc != DAO_OK) return rc;
    qint16 v16 = 0;
    qint32 v32 = 0;
    QString text;
    // The buffer must match the stored type: 16-bit for type 3, 32-bit for type 4, text for 10 and
    // 12. Other types count as having no value.
    switch (def.DataType) {
    case 3: rec.ValueBuffer = &v16; break;
    case 4: rec.ValueBuffer = &v32; break;
    case 10:
    case 12:
        rec.ValueBuffer = &text;
        rec.BufferSize = kFieldBytes;
        break;
    default: return DAO_VALUE_NULL;
    }
    rc = m_store->GetItemValue(&rec);
    if (rc != DAO_OK) return rc;
    // Both a number and a text are prepared whatever the stored type, so the cases below take the
    // form their field needs. An angle stored as the text "354050" is split just like a numeric
    // one.
    const bool isText = def.DataType == 10 || def.DataType == 12;
    const qint32 number = def.DataType == 3 ? v16 : isText ? atoiText(text) : v32;
    if (!isText) text = QString::number(number);
    switch (def.ItemID) {
    case 1438: entry->code = text; break;
    case 1052: entry->name = text; break;
    case 1439: entry->geodetic = quint8(number & 0xFF); break;
    case 1440:
    case 1441: {
        const bool latitude = def.ItemID == 1440;
        qint16* parts = latitude ? entry->latitude : entry->longitude;
        AngleParts(number, &parts[0], &parts[1], &parts[2]);
        (latitude ? entry->latitudeGiven : entry->longitudeGiven) = 1;
        break;
    }
    case 1442: entry->zone = text; break;
    case 1443: entry->x = text; break;
    case 1444: entry->y = text; break;
    default: break;
    }
    return DAO_OK;
}

int CFacilityPage::LoadEntries()
{
    // Without a store or a definition of the facility code the list stays empty and the result is
    // still 0; InitEntries then supplies a blank entry.
    m_list.clear();
    const ItemDefinition* codeDef = definition(1438);
    if (!m_store || !codeDef) return 0;
    const ItemValueRecord rec = itemRecord(*codeDef);
    const int count = m_store->CountItemRows(&rec);
    for (int b = 1; b <= count; ++b) {
        // The rows of the facility code item decide which facilities exist; the row key found here
        // is then used to read all the other items. A key of 0 or less ends the loading early.
        const qint32 rowKey = m_store->FindItemRowByKey(codeDef->SubIndexItem[0], &rec, b);
        if (rowKey <= 0) break;
        FacilityEntry entry;
        entry.state = FacilityEntry::kHoldsData;
        entry.rowKey = rowKey;
        for (qint32 id : {1438, 1052, 1439, 1440, 1441, 1442, 1443, 1444}) {
            const ItemDefinition* def = definition(id);
            if (!def) continue;
            const int rc = readItem(*def, rowKey, &entry);
            // No row or no value leaves the field empty.
            if (rc != DAO_OK && rc != DAO_READ_FAILED && rc != DAO_VALUE_NULL) return 2;
        }
        m_list.append(entry);
    }
    return 0;
}

// Makes sure there is at least one entry, so the controls always have one to belong to. The count
// is refreshed first because ShowEntryNumber looks its number up in the rebuilt list.
void CFacilityPage::InitEntries()
{
    if (m_list.isEmpty()) m_list.append(FacilityEntry());
    RefreshEntryCount();
    for (int i = 0; i < m_list.size(); ++i)
        if (m_list[i].state != FacilityEntry::kDeleted) {
            ShowEntry(i);
            ShowEntryNumber(i);
            break;
        }
    UpdateNavigationButtons();
}

// Overwrites all the controls, so values not yet taken back by StoreEntry are lost. A geodetic
// value other than 1 or 2 is shown as index 0.
int CFacilityPage::ShowEntry(int index)
{
    if (index < 0 || index >= m_list.size()) return 2;
    const FacilityEntry& e = m_list[index];
    setControlText(kCode, e.code);
    setControlText(kName, e.name);
    static_cast<QComboBox*>(item(kGeodetic))->setCurrentIndex(e.geodetic == 1 || e.geodetic == 2 ? e.geodetic : 0);
    // Degrees are padded to three digits behind the sign, minutes and seconds to two: -35, 4, 5
    // shows as "-035", "04", "05". An angle that was not given leaves all three boxes empty, so it
    // differs from 0 degrees.
    const auto showAngle = [this](int first, bool given, const qint16* parts) {
        const int d = parts[0];
        setControlText(first, given ? (d < 0 ? QStringLiteral("-") : QString()) + QString::number(qAbs(d)).rightJustified(3, u'0') : QString());
        for (int k = 1; k < 3; ++k) setControlText(first + 2 * k, given ? QString::number(qAbs(int(parts[k]))).rightJustified(2, u'0') : QString());
    };
    showAngle(kLatitude, e.latitudeGiven, e.latitude);
    showAngle(kLongitude, e.longitudeGiven, e.longitude);
    setControlText(kZone, e.zone);
    setControlText(kX, e.x);
    setControlText(kY, e.y);
    return 0;
}

// Works on a copy and puts it back at the end. An index of -1 from FindEntryIndex gives 2, which
// lets callers pass that result straight in. The state is only ever raised to kHoldsData: emptying
// every field of a filled entry does not make it blank again, so its items are still written when
// saving.
int CFacilityPage::StoreEntry(int index)
{
    if (index < 0 || index >= m_list.size()) return 2;
    FacilityEntry e = m_list[index];
    const auto take = [&](int id, QString* field) {
        *field = cp932::cutToBytes(controlText(id), kFieldBytes);
        if (!field->isEmpty()) e.state = FacilityEntry::kHoldsData;
    };
    take(kCode, &e.code);
    take(kName, &e.name);
    take(kZone, &e.zone);
    take(kX, &e.x);
    take(kY, &e.y);
    const int selected = static_cast<QComboBox*>(item(kGeodetic))->currentIndex();
    // Index 0 is what a blank entry shows, so it does not by itself make the entry hold data. With
    // no selection the old value stays.
    if (selected == 0) e.geodetic = 0;
    else if (selected == 1 || selected == 2) {
        e.geodetic = quint8(selected);
        e.state = FacilityEntry::kHoldsData;
    }
    // One filled box is enough to make the whole angle given, and the empty ones count as 0: "35"
    // with no minutes or seconds is stored as 350000.
    const auto takeAngle = [&](int first, quint8* given, qint16* parts) {
        *given = 0;
        for (int k = 0; k < 3; ++k) {
            const QString text = controlText(first + 2 * k);
            parts[k] = text.isEmpty() ? 0 : qint16(atoiText(text));
            if (!text.isEmpty()) *given = 1;
        }
        if (*given) e.state = FacilityEntry::kHoldsData;
    };
    takeAngle(kLatitude, &e.latitudeGiven, e.latitude);
    takeAngle(kLongitude, &e.longitudeGiven, e.longitude);
    m_list[index] = e;
    return 0;
}

int CFacilityPage::writeItem(const ItemDefinition& def, FacilityEntry* entry)
{
    // As many keys are used as the item's Level says, at most two; the second is fixed at 1.
    qint32 keys[2] = {entry->rowKey, 1};
    const int keyCount = qBound(0, int(def.Level), 2);
    if (entry->state == FacilityEntry::kDeleted) {
        ItemValueRecord rec = itemRecord(def);
        for (int k = 0; k < keyCount; ++k) rec.Keys[k] = keys[k];
        m_store->DeleteItemRow(&rec);
        return 0;
    }
    // Blank entries stop here, so an entry added and left empty creates no row.
    if (entry->state != FacilityEntry::kHoldsData) return 0;
    QString text;
    switch (def.ItemID) {
    case 1438: text = entry->code; break;
    case 1052: text = entry->name; break;
    case 1439: text = QString::number(entry->geodetic); break;
    case 1440:
    case 1441: {
        const bool latitude = def.ItemID == 1440;
        const qint16* parts = latitude ? entry->latitude : entry->longitude;
        // Not given: no value.
        if (latitude ? entry->latitudeGiven : entry->longitudeGiven) text = QString::number(StoredAngle(parts[0], parts[1], parts[2]));
        break;
    }
    case 1442: text = entry->zone; break;
    case 1443: text = entry->x; break;
    case 1444: text = entry->y; break;
    default: return 0;
    }
    // For a new entry keys[0] goes in as -1 and is read back afterwards as the row that was
    // assigned. Because the entry itself is updated, later items and a later save use the same
    // row.
    if (saveItemText(def, text, keys, keyCount) != 0) return 2;
    // A new entry's further items go to the row its first item was given.
    if (entry->rowKey == -1 && keyCount > 0) entry->rowKey = keys[0];
    return 0;
}

// The facility code comes first in the order, so when it is defined it is the item that gives a
// new entry its row. The first failed write ends the run with 2.
int CFacilityPage::SaveEntries()
{
    for (FacilityEntry& entry : m_list)
        for (qint32 id : {1438, 1052, 1439, 1440, 1441, 1442, 1443, 1444})
            if (const ItemDefinition* def = definition(id))
                if (writeItem(*def, &entry) != 0) return 2;
    return 0;
}

int CFacilityPage::SaveValues()
{
    if (!m_store) return 2;
    // The entry is looked up before anything is written, so a number that names no entry leaves
    // the store untouched. Input is not checked here; CheckInput is a separate call.
    const int index = FindEntryIndex(shownNumber());
    if (index < 0) {
        // The shown values belong to no entry: saving the others without them would lose them.
        MessageBoxEx(QStringLiteral("施設情報の番号に当たる施設がないため、施設情報を保存できません。\n番号を選び直してください。"),
                     MB_OK | MB_ICONWARNING, {}, this);
        return 2;
    }
    if (StoreEntry(index) != 0) return 2;
    return SaveEntries();
}

// ---- numbers and navigation --------------------------------------------------------------

int CFacilityPage::FindEntryIndex(int number) const
{
    if (number < 1) return -1;
    int n = 0;
    for (int i = 0; i < m_list.size(); ++i)
        if (m_list[i].state != FacilityEntry::kDeleted && ++n == number) return i;
    return -1;
}

int CFacilityPage::GetEntryNumber(int index) const
{
    int n = 0;
    for (int i = 0; i <= index && i < m_list.size(); ++i)
        if (m_list[i].state != FacilityEntry::kDeleted) ++n;
    return n;
}

// The number of the last list position equals the count of entries not deleted. For an empty list
// the index is -1 and the result 0.
int CFacilityPage::EntryCount() const { return GetEntryNumber(int(m_list.size()) - 1); }

int CFacilityPage::shownNumber() const { return atoiText(m_number->currentText()); }

void CFacilityPage::RefreshEntryCount()
{
    const int count = EntryCount();
    static_cast<QLabel*>(item(kCount))->setText(QString::number(count));
    // Clearing and refilling the box would send change signals, so they are blocked. clear() also
    // empties the edit text, which is why it is saved and put back, even if that number no longer
    // exists; callers follow with ShowEntryNumber.
    const QSignalBlocker block(m_number);
    const QString shown = m_number->currentText();
    m_number->clear();
    for (int n = 1; n <= count; ++n) m_number->addItem(QString::number(n));
    m_number->setEditText(shown);
}

void CFacilityPage::ShowEntryNumber(int index)
{
    const QSignalBlocker block(m_number);
    const QString text = QString::number(GetEntryNumber(index));
    const int position = m_number->findText(text);
    // The list row is set along with the text, so that the list opens at the shown entry.
    if (position >= 0) m_number->setCurrentIndex(position);
    m_number->setEditText(text);
    m_number->lineEdit()->setCursorPosition(int(text.size()));
}

void CFacilityPage::UpdateNavigationButtons()
{
    // The count is read from the label, so RefreshEntryCount must have run after a change to the
    // list. A number outside 1 to count disables 削除, ＜ and ＞ together: with 3 entries, neither a
    // typed 9 nor an empty box allows a step.
    const int count = atoiText(static_cast<QLabel*>(item(kCount))->text());
    const int n = shownNumber();
    m_number->setEnabled(count > 0);
    item(kDelete)->setEnabled(count > 0 && n > 0 && n <= count);
    item(kPrevious)->setEnabled(n > 1 && n <= count);
    item(kNext)->setEnabled(n > 0 && n < count);
    RefreshLabels();
    update();
}

void CFacilityPage::OnAddEntry()
{
    // The shown entry is checked and taken back before the new one is shown, because ShowEntry
    // would overwrite its values. The new entry goes to the end and so gets the highest number.
    if (CheckInput() != 0) return;
    const int index = FindEntryIndex(shownNumber());
    if (index < 0 || StoreEntry(index) != 0) return;
    m_list.append(FacilityEntry());
    RefreshEntryCount();
    ShowEntry(int(m_list.size()) - 1);
    ShowEntryNumber(int(m_list.size()) - 1);
    UpdateNavigationButtons();
}

void CFacilityPage::OnDeleteEntry()
{
    const int index = FindEntryIndex(shownNumber());
    if (index < 0) return;
    // The shown values are neither checked nor taken back, since they go with the entry. It is
    // only marked here; its row key is still needed by writeItem to delete the stored rows.
    m_list[index].state = FacilityEntry::kDeleted;
    RefreshEntryCount();
    // The list must keep one live entry, so deleting the last one puts a blank entry in its place.
    // Otherwise entry 1 is shown, whichever number was deleted.
    if (EntryCount() == 0) {
        m_list.append(FacilityEntry());
        RefreshEntryCount();
        ShowEntry(int(m_list.size()) - 1);
        ShowEntryNumber(int(m_list.size()) - 1);
    } else {
        ShowEntry(FindEntryIndex(1));
        ShowEntryNumber(FindEntryIndex(1));
    }
    UpdateNavigationButtons();
}

void CFacilityPage::OnPreviousEntry() { stepEntry(-1); }

void CFacilityPage::OnNextEntry() { stepEntry(1); }

void CFacilityPage::stepEntry(int step)
{
    if (CheckInput() != 0) return;
    const int n = shownNumber();
    if (StoreEntry(FindEntryIndex(n)) != 0) return;
    // Stepping by number passes over deleted entries. At either end no entry is found and the
    // current one stays shown.
    const int index = FindEntryIndex(n + step);
    if (index >= 0) {
        ShowEntry(index);
        ShowEntryNumber(index);
    }
    UpdateNavigationButtons();
}

bool CFacilityPage::OnNumberDropDown()
{
    // Values are taken back before the list opens, because choosing a row replaces them. The
    // result of StoreEntry is not used: with a number that names no entry nothing is stored, and
    // the list still opens for choosing one.
    if (CheckInput() != 0) return false;
    StoreEntry(FindEntryIndex(shownNumber()));
    return true;
}

void CFacilityPage::OnNumberCloseUp(int position)
{
    // Rows start at 0 and entry numbers at 1. Nothing is stored here, as the values were taken
    // back when the list opened or the box got the focus.
    const int index = FindEntryIndex(position + 1);
    if (index >= 0) {
        ShowEntry(index);
        ShowEntryNumber(index);
    }
    UpdateNavigationButtons();
}

void CFacilityPage::OnNumberSetFocus()
{
    // The check can show a message and setFocus can cause another focus event, both of which could
    // lead back here; the flag stops that nesting.
    if (m_inNumberFocus) return;
    m_inNumberFocus = true;
    if (CheckInput() == 0 && StoreEntry(FindEntryIndex(shownNumber())) == 0) m_number->setFocus();
    m_inNumberFocus = false;
}

void CFacilityPage::OnNumberEditChange()
{
    // Runs on each edit, so typing "12" shows entry 1 first and then entry 12. If the number names
    // no entry, the fields keep what they showed and only the buttons and labels change.
    const int index = FindEntryIndex(shownNumber());
    if (index >= 0) ShowEntry(index);
    UpdateNavigationButtons();
}

void CFacilityPage::OnNumberKillFocus()
{
    const int n = shownNumber();
    if (n >= 1 && n <= EntryCount()) return;
    {
        const QSignalBlocker block(m_number);
        m_number->setEditText(QStringLiteral("1"));
    }
    // setEditText does not send textEdited, so the handler is called directly. It must come before
    // setFocus: gaining the focus stores the shown fields under the shown number, and entry 1
    // would otherwise receive the values of the entry shown before.
    OnNumberEditChange();
    m_number->setFocus();
}

bool CFacilityPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_number && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Opening and closing the list moves the focus to the list and back: not an entry.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn) OnNumberSetFocus();
            else OnNumberKillFocus();
        }
    }
    return CItemBoundPage::eventFilter(watched, event);
}

// ---- checks -------------------------------------------------------------------------------

int CFacilityPage::CheckInput()
{
    // Without a store the check fails, which also blocks adding, stepping and opening the number
    // list.
    if (!m_store) return 2;
    // Writes the trimmed text back to the control before checking it. An item without a definition
    // and an empty field both pass; the callback lets checkItemText replace the text in the
    // control.
    const auto refused = [this](qint32 itemId, int control, int limit) {
        const ItemDefinition* def = definition(itemId);
        if (!def) return false;
        const QString text = trimHalfWidthBlanks(controlText(control));
        setControlText(control, text);
        if (text.isEmpty()) return false;
        return checkItemText(item(control), *def, text, [&](const QString& t) { setControlText(control, t); }, limit) != 0;
    };
    if (refused(1438, kCode, -1) || refused(1052, kName, -1)) return 2;
    if (definition(1439) && static_cast<QComboBox*>(item(kGeodetic))->currentIndex() < 0) {
        item(kGeodetic)->setFocus();
        MessageBoxEx(QStringLiteral("不正な選択項目です。"), MB_OK | MB_ICONWARNING, {}, this);
        return 2;
    }
    for (const std::pair<qint32, int> angle : {std::pair<qint32, int>(1440, kLatitude), std::pair<qint32, int>(1441, kLongitude)}) {
        const auto [itemId, first] = angle;
        // A leading minus gets one character more, so "-035", as ShowEntry writes it, fits within
        // 4 while "035" fits within 3. Minutes and seconds are held to 2 and checked against the
        // same definition as the degrees.
        const int degreeLimit = trimHalfWidthBlanks(controlText(first)).startsWith(u'-') ? 4 : 3;
        if (refused(itemId, first, degreeLimit) || refused(itemId, first + 2, 2) || refused(itemId, first + 4, 2)) return 2;
    }
    if (refused(1442, kZone, -1) || refused(1443, kX, -1) || refused(1444, kY, -1)) return 2;
    return 0;
}

// ---- label colours and the code chooser ---------------------------------------------------

QString CFacilityPage::fieldText(int labelId)
{
    // Has a side effect: a field holding nothing but blanks is emptied in the control as well.
    const auto bare = [this](int id) {
        const QString text = controlText(id);
        const QString b = WithoutBlanks(text);
        if (!text.isEmpty() && b.isEmpty()) setControlText(id, QString());
        return b;
    };
    switch (labelId) {
    case 1060: return bare(kName);
    case 1365: return bare(kCode);
    case 1368: return WithoutBlanks(static_cast<QComboBox*>(item(kGeodetic))->currentText());
    // The three parts are joined, so the label counts as empty only when all of its boxes are.
    case 1371: return bare(kLatitude) + bare(kLatitude + 2) + bare(kLatitude + 4);
    case 1378: return bare(kLongitude) + bare(kLongitude + 2) + bare(kLongitude + 4);
    case 1385: return bare(kZone);
    case 1387: return bare(kX);
    case 1389: return bare(kY);
    default: return {};
    }
}

void CFacilityPage::UpdateColourFlags()
{
    m_entryInUse = m_latLongComplete = m_planeComplete = false;
    const ItemDefinition* whole = definition(kWholeFacility);
    // A definition with Necessary 0 leaves m_entryInUse false, whatever has been entered. In the
    // other cases the entry is in use once it holds data or an active control is filled; index 0
    // of the geodetic list does not count as filled.
    if (!(whole && whole->Necessary == 0)) {
        const int index = FindEntryIndex(shownNumber());
        m_entryInUse = index >= 0 && m_list[index].state == FacilityEntry::kHoldsData;
        for (int key : std::as_const(m_active)) {
            const ItemControlEntry* e = entryOf(key);
            if (!e) continue;
            for (int id : e->controls) {
                if (id == kGeodetic) m_entryInUse = m_entryInUse || static_cast<QComboBox*>(item(kGeodetic))->currentIndex() > 0;
                else m_entryInUse = m_entryInUse || !controlText(id).isEmpty();
            }
        }
    }
    // One filled box per angle is enough for the latitude and longitude form, but both angles are
    // needed. The plane form needs zone, X and Y together.
    const auto any = [this](int first) {
        return !controlText(first).isEmpty() || !controlText(first + 2).isEmpty() || !controlText(first + 4).isEmpty();
    };
    m_latLongComplete = any(kLatitude) && any(kLongitude);
    m_planeComplete = !controlText(kZone).isEmpty() && !controlText(kX).isEmpty() && !controlText(kY).isEmpty();
}

void CFacilityPage::RefreshLabels()
{
    UpdateColourFlags();
    for (int label : kColouredLabels) {
        // A filled field keeps -1. An empty one gets 0 if it is in m_red, 1 if the entry is not in
        // use, and 0 otherwise, unless a complete coordinate form excuses it: with latitude and
        // longitude given, empty zone, X and Y labels stay at -1.
        int colour = -1;
        if (fieldText(label).isEmpty()) {
            if (m_red.contains(label)) colour = 0;
            else if (!m_entryInUse) colour = 1;
            else if (!(kCoordinateLabels.contains(label) && (m_latLongComplete || m_planeComplete))) colour = 0;
        }
        setLabelColour(label, colour);
    }
}

void CFacilityPage::OnFacilityCodeLookup()
{
    CCodeSelectDlg dlg(this);
    const QString code = controlText(kCode);
    if (!code.isEmpty()) {
        // The dialog takes the code in two parts, the first two characters and the rest: "12345"
        // goes in as "12" and "345". The chosen parts are joined again below without a separator.
        QStringList selection = {code.left(2)};
        if (code.size() > 2) selection << code.mid(2);
        dlg.SetSelectionList(selection);
    }
    dlg.SetSourceKind(7);
    dlg.SetStandardFolder(m_context ? m_context->standardFolder : QString());
    dlg.SetTitles(QStringLiteral("施設コード選択画面"), QStringLiteral("基準を選択してください。"));
    dlg.SetCodeSystem(3);
    if (dlg.DoModal() == CCodeSelectDlg::kResultChosen) {
        QStringList codes;
        dlg.GetSelectionList(&codes);
        // 選択 with no entry chosen keeps the code as it was.
        if (!codes.isEmpty()) setControlText(kCode, codes.join(QString()));
        RefreshLabels();
    }
}

#include "moc_facilitypage.cpp"
