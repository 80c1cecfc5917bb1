/*
 * Holds what the work-information pages share: reading and writing controls by id, the guidance
 * text, and the path of stored items between the item store and the controls. Create starts a page
 * once: definitions are bound to controls, values loaded, labels coloured, and change signals
 * connected last. After binding, an item without a usable definition is skipped when values are
 * loaded, checked or saved. SaveValues does no checking of its own, so CheckInput has to run
 * first; it also writes corrected text back into the controls. Grid rows carry their stored row's
 * keys as text in a key column, which the save and delete methods parse.
 */
#include "workinfopage.h"

#include "compositionconfirm.h"
#include "constructionitemstore.h"
#include "daoresult.h"
#include "cp932.h"
#include "inputchecker.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "profileini.h"
#include "spreadsheetex.h"
#include "stringtable.h"
#include "workinfostrings.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QDate>
#include <QPlainTextEdit>
#include <QRegularExpression>

// Half-width and full-width blanks go wherever they stand, also between words, so the result
// serves to test whether a field is empty and not as text to store.
QString WithoutBlanks(const QString& text)
{
    QString out = text;
    out.remove(u' ');
    out.remove(u'\u3000');
    return out;
}

// Strips half-width blanks at the end only; tabs, full-width blanks and leading blanks stay.
QString TrimRight(const QString& text)
{
    int n = int(text.size());
    while (n > 0 && text.at(n - 1) == u' ') --n;
    return text.left(n);
}

CWorkInfoPage::CWorkInfoPage(const WorkInfoContext* context, QWidget* parent) : QWidget(parent), m_context(context)
{
    RegisterWorkInfoStrings();
}

// A null store is refused with 2 and the earlier one stays in use. The store has to be set before
// Create, because Create loads the values and LoadValues gives up without a store.
int CWorkInfoPage::SetItemStore(CConstructionItemStore* store)
{
    if (!store) return 2;
    m_store = store;
    return 0;
}

// The flag makes later calls do nothing; a second run would load the stored values over what the
// user typed and connect the change signals twice.
void CWorkInfoPage::Create()
{
    if (m_created) return;
    m_created = true;
    OnInitDialog();
    // Required fields show their colour from the start, not only after the first focus change
    // (every page's own start-up loads its values first).
    if (auto* bound = dynamic_cast<CItemBoundPage*>(this)) {
        // The order matters: colours are set from the loaded values first, and the signals are
        // connected after that, so loading does not recolour the labels once per field.
        bound->RefreshLabels();
        bound->FollowValues();
    }
}

int CWorkInfoPage::ApplyExternalMedia(const CExternalMediaEntries* media) { return media ? 0 : 2; }

void CWorkInfoPage::addGuidanceArea(QBoxLayout* layout)
{
    m_guidance = put(1047, new QLabel);
    m_guidance->setWordWrap(true);
    m_guidance->setMinimumHeight(48);
    m_guidance->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_guidance);
}

// Does nothing on a page that has no guidance area. A key missing from the file gives an empty
// text, which clears the guidance of the field that had the focus before.
void CWorkInfoPage::ShowGuidance(qint32 key)
{
    if (!m_guidance) return;
    const QString path = QDir(m_context ? m_context->standardFolder : QString()).filePath(QStringLiteral("ConstGuida.ini"));
    // The cut to 255 characters comes before "~~" is turned into a line break, so each break
    // counts as two characters of the limit.
    QString text = GetPrivateProfileString(QStringLiteral("Construction"), QString::number(key), QString(), path).left(255);
    text.replace(QStringLiteral("~~"), QStringLiteral("\n"));
    m_guidance->setText(text);
}

// An id without a widget, or with a widget of another kind such as a grid, gives an empty text.
// The result is cut to 1023 CP932 bytes, the same cut saveGridColumn applies to cells.
QString CWorkInfoPage::controlText(int id) const
{
    QWidget* w = m_widgets.value(id);
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(w)) text = c->currentText();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) text = p->toPlainText();
    return cp932::cutToBytes(text, 1023);
}

void CWorkInfoPage::setControlText(int id, const QString& text)
{
    QWidget* w = m_widgets.value(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A list that cannot be typed into takes only texts it holds: for another text findText
        // gives -1, which leaves nothing selected.
        if (c->isEditable()) c->setEditText(text);
        else c->setCurrentIndex(c->findText(text));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(text);
}

// Colour 0 is red, 1 is blue, and other values give the page's normal text colour.
void CWorkInfoPage::setLabelColour(int labelId, int colour)
{
    QWidget* w = m_widgets.value(labelId);
    if (!w) return;
    QPalette pal = w->palette();
    const QColor c = colour == 0 ? QColor(255, 0, 0) : colour == 1 ? QColor(0, 0, 255) : palette().color(QPalette::WindowText);
    // RefreshLabels runs on each change of a followed field, so a label that already has the
    // colour is left alone and not repainted.
    if (pal.color(QPalette::WindowText) == c) return;
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
    w->update();
}

// ---- the item-bound pattern ---------------------------------------------------------------

namespace {
// The leading number of a text as the C library's atol reads it (no digits: 0).
qint64 leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    qint64 v = 0;
    // Digits stop being taken once the value reaches 100000000000, which keeps the multiplication
    // far inside 64 bits however long the text is. "12a" gives 12, "-5" gives -5 and "a12" gives
    // 0.
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9' && v < 100000000000LL; ++i) v = v * 10 + (t[i].unicode() - u'0');
    return negative ? -v : v;
}
}  // namespace

// The pointer leads into m_definitions and must not be kept across BindItemControls, which clears
// that container. Null means the item is not bound on this page.
const ItemDefinition* CItemBoundPage::definition(qint32 itemId) const
{
    const auto it = m_definitions.constFind(itemId);
    return it == m_definitions.constEnd() ? nullptr : &it.value();
}

// An entry is known by its first control's id; m_active holds these ids as keys, and this finds
// the entry again.
const ItemControlEntry* CItemBoundPage::entryOf(int key) const
{
    for (const ItemControlEntry& e : m_entries)
        if (!e.controls.isEmpty() && e.controls.first() == key) return &e;
    return nullptr;
}

// Binding comes first because LoadValues walks the active keys and definitions that it fills.
void CItemBoundPage::OnInitDialog()
{
    BindItemControls();
    LoadValues();
}

QList<QWidget*> CItemBoundPage::ControlsOfItem(const ItemControlEntry& entry, qint32 itemId) const
{
    QList<QWidget*> controls;
    const qsizetype at = entry.items.indexOf(itemId);
    if (at < 0) return controls;
    // One item owns every control of its entry (a coordinate's degrees, minutes and seconds);
    // several items have a control each, or share the first.
    QList<int> ids = entry.controls;
    // With items {A, B} and controls {10, 11}, B gets control 11; with controls {10} alone, B
    // falls back to 10. An entry without controls yields -1.
    if (entry.items.size() > 1) ids = {entry.controls.value(int(at), entry.controls.value(0, -1))};
    for (int id : ids)
        if (QWidget* w = item(id)) controls.append(w);
    return controls;
}

// Visibility is tested relative to the page, so a control counts as visible even while the page
// itself is not shown, and one hidden by HideItemEntry is passed over.
QWidget* CItemBoundPage::ControlOfItem(const QString& itemName) const
{
    for (const ItemControlEntry& e : m_entries)
        for (qint32 id : e.items) {
            const auto def = m_definitions.constFind(id);
            if (def == m_definitions.cend() || def->ItemName != itemName) continue;
            const QList<QWidget*> controls = ControlsOfItem(e, id);
            if (!controls.isEmpty() && controls.first()->isVisibleTo(this)) return controls.first();
        }
    return nullptr;
}

// Can be run again, since it starts from empty lists. Without definitions it hides all entries and
// returns 2, and no key is active, so loading and saving then touch no item.
int CItemBoundPage::BindItemControls()
{
    m_definitions.clear();
    m_active.clear();
    m_red.clear();
    m_blue.clear();
    const CItemDefinitionTable* defs = m_context ? m_context->definitions : nullptr;
    if (!defs) {
        for (const ItemControlEntry& e : m_entries) HideItemEntry(e);
        return 2;
    }
    for (const ItemControlEntry& e : m_entries) {
        for (qint32 id : e.items) {
            ItemDefinition def;
            // An item that is not found or has category 0 hides its entry and gets no definition.
            // The loop goes on with the entry's other items, which may still be bound.
            if (defs->FindItem(id, CItemDefinitionTable::kWorkInformation, &def) != 0 || def.ConstructionInfoCategory == 0) {
                HideItemEntry(e);
                continue;
            }
            m_definitions.insert(id, def);
            if (!m_active.contains(e.controls.first())) m_active.append(e.controls.first());
            // A number, year, date or code field shows the method's full-width commit as stored,
            // every control of the item (a grid marks its columns as it loads them).
            for (QWidget* control : ControlsOfItem(e, id))
                if (!qobject_cast<CGridControl*>(control)) MarkHalfWidthField(control, def.halfWidthForm());
            const int label = e.labels.value(0, -1);
            if (label < 0) continue;
            // Labels listed in m_fixedLabels keep the text they were created with; the others take
            // the item's name from the definitions.
            if (!m_fixedLabels.contains(label)) {
                if (auto* l = qobject_cast<QLabel*>(item(label))) l->setText(def.ItemName);
                else if (auto* g = qobject_cast<QGroupBox*>(item(label))) g->setTitle(def.ItemName);
            }
            // Necessary 0 puts the label on the red list, 1 and 11 on the blue one, other values
            // on neither. A label shared by several items can be on both lists, and RefreshLabels
            // then prefers red.
            if (def.Necessary == 0 && !m_red.contains(label)) m_red.append(label);
            else if ((def.Necessary == 1 || def.Necessary == 11) && !m_blue.contains(label)) m_blue.append(label);
        }
    }
    // A key whose entry has a missing item is hidden but its known items are still loaded and
    // saved; hidden keys stay active only for the pages that say so.
    return 0;
}

void CItemBoundPage::HideItemEntry(const ItemControlEntry& entry)
{
    for (const QList<int>* ids : {&entry.controls, &entry.labels})
        for (int id : *ids)
            if (QWidget* w = item(id)) {
                w->setEnabled(false);
                w->hide();
            }
}

// Builds the record for a store call. An item with key levels is marked multi-input in the
// record's own copy; the definition held by the page is not changed.
ItemValueRecord CItemBoundPage::itemRecord(const ItemDefinition& def)
{
    ItemValueRecord rec;
    rec.ItemID = def.ItemID;
    rec.KeyCount = def.Level;
    rec.Definition = def;
    if (rec.Definition.Level > 0) rec.Definition.MultiInput = 1;
    return rec;
}

// Returns the stored value as display text, or the item's default when there is no value or the
// data type is not handled here. The keys are filled only if a row was found, so an empty list
// tells the caller that there is none.
QString CItemBoundPage::loadItemText(const ItemDefinition& def, QList<qint32>* keys)
{
    if (keys) keys->clear();
    ItemValueRecord rec = itemRecord(def);
    qint16 v16 = 0;
    qint32 v32 = 0;
    DbDateTime date;
    QString text;
    switch (def.DataType) {
    // The record only points at these local variables; the store fills them, and the value is
    // turned into text before they go out of scope.
    case 3: rec.ValueBuffer = &v16; break;
    case 4: rec.ValueBuffer = &v32; break;
    case 8: rec.ValueBuffer = &date; break;
    case 10: case 12: rec.ValueBuffer = &text; rec.BufferSize = 1024; break;
    default: return def.DefaultValue;
    }
    if (m_store->FindItemRow(&rec) == 0 && keys)
        for (int k = 0; k < def.Level && k < 9; ++k) keys->append(rec.Keys[k]);
    if (m_store->GetItemValue(&rec) != 0) return def.DefaultValue;
    switch (def.DataType) {
    case 3: case 4: {
        const qint32 v = def.DataType == 3 ? v16 : v32;
        // A negative character count asks for zero padding to that width, the sign included: with
        // -4, 7 becomes "0007" and -7 becomes "-007". The value is widened to 64 bits before
        // negation because the smallest 32-bit number has no positive counterpart.
        if (def.EnableInputCharCount < 0) {
            const int width = -def.EnableInputCharCount;
            return v < 0 ? QStringLiteral("-") + QString::number(-qint64(v)).rightJustified(width - 1, u'0')
                         : QString::number(v).rightJustified(width, u'0');
        }
        return QString::number(v);
    }
    case 8:
        if (date.isNull()) return def.DefaultValue;
        return QStringLiteral("%1%2%3%4%5")
            .arg(QString::number(date.year).rightJustified(4, u' '), m_dateSeparator, QString::number(date.month).rightJustified(2, u'0'),
                 m_dateSeparator, QString::number(date.day).rightJustified(2, u'0'));
    default: return text;
    }
}

// Returns true and writes the date only when the text names a real calendar day; otherwise the
// caller's date stays as it was. An empty text is not a date.
bool ParseDateText(const QString& text, const QString& separator, DbDateTime* date)
{
    // Full-width digits and the separators an input method gives for "/" and "." (a middle dot,
    // an ideographic full stop); blanks around are no part.
    QString t = rz::halfWidthText(text, rz::HalfWidthForm::Date).normalized(QString::NormalizationForm_KC).trimmed();
    t.remove(u' ');
    if (t.isEmpty()) return false;
    int y = 0, m = 0, d = 0;
    static const QRegularExpression eight(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression western(QStringLiteral("^(\\d{4})(?:[/\\-.]|年)(\\d{1,2})(?:[/\\-.]|月)(\\d{1,2})日?$"));
    static const QRegularExpression era(QStringLiteral("^(令和|平成|昭和)(元|\\d{1,2})年(\\d{1,2})月(\\d{1,2})日?$"));
    QRegularExpressionMatch match;
    // Eight plain digits are tried first, so the text DateText makes with an empty separator can
    // be read back. The two separators of the western form need not match: "2026/4-6" is accepted.
    if ((match = eight.match(t)).hasMatch() || (match = western.match(t)).hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
    } else if ((match = era.match(t)).hasMatch()) {
        const QString name = match.captured(1);
        const int first = name == QStringLiteral("令和") ? 2019 : name == QStringLiteral("平成") ? 1989 : 1926;
        // The first year of an era counts as 1, hence the minus one: 令和8年 is 2019 - 1 + 8 = 2026,
        // and 令和元年 is 2019.
        y = first - 1 + (match.captured(2) == QStringLiteral("元") ? 1 : match.captured(2).toInt());
        m = match.captured(3).toInt();
        d = match.captured(4).toInt();
    } else if (!separator.isEmpty()) {
        // The standard's own separator, whatever it is.
        const QStringList parts = t.split(separator);
        bool oy = false, om = false, od = false;
        if (parts.size() != 3 || parts[0].size() != 4) return false;
        y = parts[0].toInt(&oy);
        m = parts[1].toInt(&om);
        d = parts[2].toInt(&od);
        if (!oy || !om || !od) return false;
    } else {
        return false;
    }
    // The patterns check only the number of digits; this refuses days that do not exist, such as
    // 20260230.
    if (!QDate(y, m, d).isValid()) return false;
    *date = DbDateTime{y, m, d, 0, 0, 0};
    return true;
}

QString DateFormMessage(const QString& itemName, const QString& text)
{
    return QStringLiteral("「%1」の「%2」は日付として読めません。\n年、月、日の順に 2026/04/06、2026-4-6、20260406 または令和8年4月6日 "
                          "のように入力してください。")
        .arg(itemName, text);
}

// With "/" as separator, 2026, 4 and 6 give "2026/04/06"; with an empty separator they give
// "20260406".
QString DateText(int year, int month, int day, const QString& separator)
{
    return QString::number(year).rightJustified(4, u' ') + separator + QString::number(month).rightJustified(2, u'0') + separator +
           QString::number(day).rightJustified(2, u'0');
}

// Stores one text under the given keys and returns the store's code. On success the record's keys
// are copied back, so the caller learns which row was written.
int CItemBoundPage::saveItemText(const ItemDefinition& def, const QString& text, qint32* keys, int keyCount)
{
    ItemValueRecord rec = itemRecord(def);
    for (int k = 0; k < keyCount && k < 9; ++k) rec.Keys[k] = keys[k];
    qint16 v16 = 0;
    qint32 v32 = 0;
    DbDateTime date;
    QString value = text;
    switch (def.DataType) {
    case 3:
        v16 = qint16(leadingNumber(text));
        // An empty field passes no buffer at all; a pointer to the number would store 0 and lose
        // the difference between "nothing entered" and zero.
        rec.ValueBuffer = text.isEmpty() ? nullptr : &v16;
        break;
    case 4:
        v32 = qint32(leadingNumber(text));
        rec.ValueBuffer = text.isEmpty() ? nullptr : &v32;
        break;
    case 8:
        ParseDateText(text, m_dateSeparator, &date);
        rec.ValueBuffer = text.isEmpty() ? nullptr : &date;
        break;
    default:
        rec.ValueBuffer = &value;
        // An empty text where the one row holds no value (Null) leaves it without one: the same
        // empty item, not a change of the work.
        if (text.isEmpty() && def.Level <= 0 && (def.DataType == 10 || def.DataType == 12)) {
            // The stored value is looked up through a separate record, so the keys and buffer of
            // the record about to be written are not disturbed.
            ItemValueRecord stored = itemRecord(def);
            QString storedText;
            stored.ValueBuffer = &storedText;
            stored.BufferSize = 1024;
            m_store->FindItemRow(&stored);
            if (m_store->GetItemValue(&stored) != 0) rec.ValueBuffer = nullptr;
        }
        break;
    }
    const int rc = m_store->SetItemValue(&rec);
    if (rc == 0 && keys)
        for (int k = 0; k < keyCount && k < 9; ++k) keys[k] = rec.Keys[k];
    return rc;
}

int CItemBoundPage::LoadValues()
{
    if (!m_store) return 2;
    for (int key : m_active) {
        const ItemControlEntry* e = entryOf(key);
        if (!e) continue;
        for (qint32 id : e->items)
            if (const ItemDefinition* def = definition(id)) setControlText(key, loadItemText(*def));
    }
    return 0;
}

// Returns 0 when the text may be stored and 2 when it is refused, with the focus moved to the
// control if there is one. Corrections go out through setText and are also used by the checks that
// follow. A negative limit means the definition's own character count; forbiddenOnly ends after
// the first check.
int CItemBoundPage::checkItemText(QWidget* control, const ItemDefinition& def, QString text,
                                  const std::function<void(const QString&)>& setText, int limit, bool forbiddenOnly)
{
    const CInputChecker checker(m_context ? m_context->standardId : 0, m_context ? m_context->extraRanges : QList<QPair<quint16, quint16>>{});
    const auto refuse = [&] {
        if (control) control->setFocus();
        return 2;
    };
    if (checker.HasForbiddenChars(text)) {
        // Declining the replacement counts as a refusal and leaves the field unchanged.
        if (MessageBoxId(IDS_FORBIDDEN_STRING, MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES) return refuse();
        QString replaced;
        if (checker.ReplaceForbiddenChars(text, &replaced, 1024) == 1) {
            text = replaced;
            if (setText) setText(replaced);
        }
    }
    if (forbiddenOnly) return 0;
    if (def.DataType == 8) {
        // A date is read in the forms people write it and shown as the calendar shows it; a
        // text that is no date is refused here, at its field, not later by the database.
        DbDateTime date;
        if (!ParseDateText(text, m_dateSeparator, &date)) {
            MessageBoxEx(DateFormMessage(def.ItemName.trimmed(), text.trimmed()),
                         MB_OK | MB_ICONWARNING, {}, this);
            if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
            return refuse();
        }
        // The date is brought to its display form before the character and length checks, so they
        // judge what will be shown and saved, not the spelling the user typed.
        text = DateText(date.year, date.month, date.day, m_dateSeparator);
        if (setText) setText(text);
    }
    const unsigned kinds = def.EnableInputCharKind & 0xFF;
    if (checker.CheckCharKind(kinds, text) == CInputChecker::kRefused) {
        QString names;
        CInputChecker::GetCharKindNames(kinds, &names);
        MessageBoxEx(QStringLiteral("不正な文字が含まれています。\n%1で入力してください。").arg(names), MB_OK | MB_ICONWARNING, {}, this);
        const int result = refuse();
        // The refused character is left selected in its field: in a long text the user would
        // not find it otherwise.
        const QString bad = checker.FirstRefusedChar(kinds, text);
        // The position is only right if the field still shows the text that was checked, so any
        // other content is left unselected.
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !bad.isEmpty() && edit->text() == text)
            edit->setSelection(int(text.indexOf(bad)), int(bad.size()));
        return result;
    }
    // The sign of the count only asks for zero padding, so the limit is its absolute value: -4
    // allows four characters.
    if (limit < 0) limit = qAbs(int(def.EnableInputCharCount));
    const bool mixed = (kinds & 0x07) && (kinds & 0x08);
    // When the allowed kinds include bit 8 and one of the lower three, length is measured in CP932
    // bytes against twice the limit: a limit of 10 gives 20 bytes, which is ten double-byte
    // characters or twenty single-byte ones. Otherwise characters are counted.
    const bool over = mixed ? cp932::byteLength(text) > 2 * limit : CInputChecker::CountChars(text) > limit;
    if (over) {
        MessageBoxId(IDS_TOO_LONG, MB_OK | MB_ICONWARNING, {}, this);
        return refuse();
    }
    return 0;
}

// Stops at the first refused field, so the user gets one message at a time and the focus stays on
// the field to correct.
int CItemBoundPage::CheckInput()
{
    if (!m_store) return 2;
    for (int key : m_active) {
        const ItemControlEntry* e = entryOf(key);
        if (!e) continue;
        for (qint32 id : e->items) {
            const ItemDefinition* def = definition(id);
            if (!def) continue;
            if (checkItemText(item(key), *def, controlText(key), [&](const QString& t) { setControlText(key, t); }) != 0) return 2;
        }
    }
    return 0;
}

// A value that cannot be stored does not stop the rest; the remaining items are still written and
// the result becomes 1.
int CItemBoundPage::SaveValues()
{
    if (!m_store) return 2;
    int result = 0;
    for (int key : m_active) {
        const ItemControlEntry* e = entryOf(key);
        if (!e) continue;
        for (qint32 id : e->items)
            if (const ItemDefinition* def = definition(id))
                if (saveItemText(*def, controlText(key)) != 0) result = 1;
    }
    return result;
}

int CItemBoundPage::applyMediaValues(const CExternalMediaEntries* media, const std::function<void(qint32, const QString&)>& apply)
{
    if (!media) return 2;
    int rc = 0;
    for (int i = 1; i <= media->GetEntryCount(); ++i) {
        qint32 id = 0;
        QString text;
        rc = media->GetEntry(i, &id, &text);
        // Entries that cannot be read, are empty or belong to an item not bound on this page are
        // passed over, so an empty entry does not erase a value already in its field.
        if (rc != 0 || text.isEmpty() || !definition(id)) continue;
        apply(id, text);
    }
    RefreshLabels();
    return rc;
}

int CItemBoundPage::ApplyExternalMedia(const CExternalMediaEntries* media)
{
    return applyMediaValues(media, [this](qint32 id, const QString& text) {
        for (const ItemControlEntry& e : m_entries)
            if (e.items.contains(id)) setControlText(e.controls.first(), TrimRight(text));
    });
}

// Saves one grid cell and keeps the row's key text up to date. For "1047,3" the leading item id is
// skipped and 3 is the key. If the store gives a new row key 4, "1047,-1" becomes "1047,4", and
// the next save with that text goes to the same row.
int CItemBoundPage::saveKeyedItemText(qint32 itemId, const QString& text, QString* keyText)
{
    const ItemDefinition* def = definition(itemId);
    if (!def) return 2;
    qint32 keys[9] = {};
    int count = 0;
    if (def->Level > 0 && keyText) {
        const QStringList fields = keyText->split(u',');
        for (int i = 1; i < fields.size() && count < 9; ++i) keys[count++] = fields[i].toInt();
    }
    const int rc = saveItemText(*def, text, keys, count);
    if (rc == 0 && def->Level > 0 && keyText) {
        QStringList fields = {QString::number(itemId)};
        for (int k = 0; k < def->Level && k < 9; ++k) fields << QString::number(keys[k]);
        *keyText = fields.join(u',');
    }
    return rc;
}

// The item id at the front of each key text selects the definition, and the numbers after it are
// the keys. Texts whose item is not bound are skipped, and a failed deletion does not stop the
// others.
int CItemBoundPage::deleteKeyedRows(const QStringList& keyTexts)
{
    int result = 0;
    for (const QString& text : keyTexts) {
        const QStringList fields = text.split(u',');
        const ItemDefinition* def = definition(fields.value(0).toInt());
        if (!def) continue;
        ItemValueRecord rec = itemRecord(*def);
        for (int i = 1; i < fields.size() && i <= 9; ++i) rec.Keys[i - 1] = fields[i].toInt();
        const int rc = m_store->DeleteItemRow(&rec);
        // The items of one grid row share a stored row: the first deletion takes it.
        if (rc != 0 && rc != DAO_NO_ROW) result = 1;
    }
    return result;
}

// Fills the grid column by column: row i of a column is the i-th stored row of its item. The grid
// grows as needed and is not shrunk here. A maxLength of 0 or less sets no length limit.
void CItemBoundPage::loadItemGrid(CSpreadSheetEx* grid, const QList<qint32>& items, int keyCol, const QString& newRowKey, int maxLength,
                                  const GridNumberText& number)
{
    const ItemDefinition* last = nullptr;
    for (int col = 1; col <= items.size(); ++col) {
        const ItemDefinition* def = definition(items[col - 1]);
        if (!def) continue;
        last = def;
        grid->SetCellHalfWidthForm(col, -1, int(def->halfWidthForm()));
        ItemValueRecord rec = itemRecord(*def);
        QString text;
        qint16 v16 = 0;
        qint32 v32 = 0;
        if (def->DataType == 3) rec.ValueBuffer = &v16;
        else if (def->DataType == 4) rec.ValueBuffer = &v32;
        else {
            rec.ValueBuffer = &text;
            rec.BufferSize = 1024;
        }
        const int count = m_store->CountItemRows(&rec);
        if (count == 0) continue;
        m_store->FindItemRow(&rec);
        for (int i = 1; i <= count; ++i) {
            // One buffer serves all rows, so it is emptied to keep the previous row's text from
            // showing through.
            text.clear();
            QString shown;
            if (m_store->GetItemValue(&rec) != 0) shown = def->DefaultValue;
            else if (def->DataType == 3 || def->DataType == 4) shown = number(*def, def->DataType == 3 ? v16 : v32);
            else shown = text;
            if (grid->GetMaxRows() < i) grid->SetMaxRows(i);
            grid->CGridControl::SetCellType(col, i, CGridControl::CellEdit);
            if (maxLength > 0) grid->SetCellMaxLength(col, i, maxLength);
            grid->SetCellText(col, i, shown);
            // Each column writes the key cell again, so the item id left there is that of the last
            // column with a stored row. Saving ignores this id and uses only the keys behind it.
            QStringList key = {QString::number(def->ItemID)};
            for (int k = 0; k < def->Level && k < 9; ++k) key << QString::number(rec.Keys[k]);
            grid->CGridControl::SetCellType(keyCol, i, CGridControl::CellStatic);
            grid->SetCellText(keyCol, i, key.join(u','));
            // Moving on changes the record's current row, so this must come after the value and
            // the keys have been used.
            m_store->FindItemRowNext(&rec);
        }
    }
    if (last && (last->MultiInput == 1 || last->Level > 0)) {
        // One stored row gets two empty rows below it, and three or more get none. The added rows
        // carry newRowKey, which tells the save that they have no stored row yet.
        for (int row = grid->GetMaxRows() + 1; row <= 3; ++row) {
            grid->SetMaxRows(row);
            for (int col = 1; col <= items.size(); ++col) {
                grid->CGridControl::SetCellType(col, row, CGridControl::CellEdit);
                if (maxLength > 0) grid->SetCellMaxLength(col, row, maxLength);
            }
            grid->SetCellText(keyCol, row, newRowKey);
        }
        if (grid->GetMaxRows() > 3) grid->SetProp6E(CGridControl::ScrollVertical);
    }
}

// The key text is written back after each row so that saving the next column finds the row this
// one created. Rows with empty text are saved too, so a caller that does not want them has to
// remove them first. The first failure ends the loop with 2.
int CItemBoundPage::saveGridColumn(CSpreadSheetEx* grid, qint32 itemId, int col, int keyCol)
{
    for (int row = 1; row <= grid->GetMaxRows(); ++row) {
        QString key = grid->CellText(keyCol, row);
        if (saveKeyedItemText(itemId, cp932::cutToBytes(grid->CellText(col, row), 1023), &key) != 0) return 2;
        grid->SetCellText(keyCol, row, key);
    }
    return 0;
}

// Returns the first text that is more than blanks, or an empty one. The loop goes on after a hit
// because it also empties the cells that hold only blanks, unless m_keepBlanks is set.
QString CItemBoundPage::gridFieldText(CSpreadSheetEx* grid, int cols)
{
    QString any;
    for (int row = 1; row <= grid->GetMaxRows(); ++row)
        for (int col = 1; col <= cols; ++col) {
            const QString text = grid->CellText(col, row);
            const QString bare = WithoutBlanks(text);
            if (!m_keepBlanks && !text.isEmpty() && bare.isEmpty()) grid->SetCellText(col, row, QString());
            if (any.isEmpty()) any = bare;
        }
    return any;
}

// Reading has a side effect: a field holding only blanks is emptied, unless m_keepBlanks is set.
// Only the first control of the first entry with this label is looked at.
QString CItemBoundPage::labelFieldText(int labelId)
{
    for (const ItemControlEntry& e : m_entries) {
        if (e.labels.value(0, -1) != labelId) continue;
        const int key = e.controls.first();
        const QString text = controlText(key);
        const QString bare = WithoutBlanks(text);
        if (!m_keepBlanks && !text.isEmpty() && bare.isEmpty()) setControlText(key, QString());
        return bare;
    }
    return {};
}

QList<int> CItemBoundPage::colouredLabels() const
{
    QList<int> labels;
    for (const ItemControlEntry& e : m_entries)
        if (!e.labels.isEmpty() && !labels.contains(e.labels.first())) labels.append(e.labels.first());
    return labels;
}

// A required field's label is coloured only while the field is empty, and returns to the normal
// colour once something is entered.
void CItemBoundPage::RefreshLabels()
{
    for (int label : colouredLabels()) {
        if (!m_red.contains(label) && !m_blue.contains(label)) {
            setLabelColour(label, -1);
            continue;
        }
        const bool empty = labelFieldText(label).isEmpty();
        setLabelColour(label, !empty ? -1 : m_red.contains(label) ? 0 : 1);
    }
}

void CItemBoundPage::FollowValues()
{
    const auto recolour = [this] {
        // While the user types, blanks must stay: without this flag a blank typed first would be
        // erased at once. They are removed later, when RefreshLabels runs on a focus change.
        m_keepBlanks = true;
        RefreshLabels();
        m_keepBlanks = false;
    };
    for (const ItemControlEntry& e : m_entries)
        for (int id : e.controls) {
            QWidget* w = item(id);
            if (auto* edit = qobject_cast<QLineEdit*>(w)) connect(edit, &QLineEdit::textChanged, this, recolour);
            else if (auto* combo = qobject_cast<QComboBox*>(w)) connect(combo, &QComboBox::currentTextChanged, this, recolour);
            else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) connect(text, &QPlainTextEdit::textChanged, this, recolour);
            else if (auto* grid = qobject_cast<CGridControl*>(w)) connect(grid, &QTableWidget::itemChanged, this, recolour);
        }
}

void CItemBoundPage::setGuidanceKey(int controlId, qint32 key)
{
    QWidget* w = item(controlId);
    if (!w) return;
    m_guidanceKeys.insert(w, key);
    w->installEventFilter(this);
}

// Focus reaching a field with a guidance key tidies and recolours the fields, then shows that
// field's guidance. The event is passed on, so the control still handles its focus normally.
bool CItemBoundPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto it = m_guidanceKeys.constFind(watched);
        if (it != m_guidanceKeys.constEnd()) {
            RefreshLabels();
            ShowGuidance(it.value());
        }
    }
    return CWorkInfoPage::eventFilter(watched, event);
}

#include "moc_workinfopage.cpp"
