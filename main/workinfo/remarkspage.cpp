#include "remarkspage.h"

#include "constructionitemstore.h"
#include "inputchecker.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
constexpr int kRemarksControl = 1104;
constexpr int kRemarksLabel = 1232;
constexpr qint32 kRemarksItem = 1044;

int rowLimit(const ItemDefinition& def) { return qAbs(int(def.EnableInputCharCount)); }
QString wholeText(QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }
}  // namespace

CRemarksPage::CRemarksPage(const WorkInfoContext* context, QWidget* parent) : CItemBoundPage(context, parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* group = put(kRemarksLabel, new QGroupBox(QStringLiteral("備考")));
    auto* inner = new QVBoxLayout(group);
    auto* edit = put(kRemarksControl, new QPlainTextEdit);
    edit->setObjectName(QString::number(kRemarksControl));
    inner->addWidget(edit);
    outer->addWidget(group, 1);
    addGuidanceArea(outer);
    addEntry({{kRemarksItem}, {kRemarksControl}, {kRemarksLabel}});
    setGuidanceKey(kRemarksControl, kRemarksItem);
}

QStringList CRemarksPage::SplitRows(const QString& text, int limit)
{
    QStringList rows;
    if (text.isEmpty()) return rows;
    QString plain = text;
    plain.remove(u'\r');
    const QStringList lines = plain.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QList<uint> chars = lines[i].toUcs4();
        if (chars.isEmpty() || limit < 1) {
            rows << lines[i];
            continue;
        }
        for (int at = 0; at < chars.size(); at += limit)
            rows << QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + at), qMin(limit, int(chars.size()) - at));
        // A full last piece would join the next line: an empty row ends the line.
        if (i + 1 < lines.size() && chars.size() % limit == 0) rows << QString();
    }
    return rows;
}

QString CRemarksPage::JoinRows(const QStringList& rows, int limit)
{
    QString text;
    bool previousFull = true;  // nothing before the first row
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0 && !previousFull) text += u'\n';
        text += rows[i];
        previousFull = limit >= 1 && CInputChecker::CountChars(rows[i]) >= limit;
    }
    return text;
}

int CRemarksPage::LoadValues()
{
    if (!m_store) return 2;
    const ItemDefinition* def = definition(kRemarksItem);
    if (!def || !IsActive(kRemarksControl)) return 0;
    ItemValueRecord rec;
    rec.ItemID = def->ItemID;
    rec.KeyCount = def->Level;
    rec.Definition = *def;
    // A member of a repeat group (keyed by it) has a row per value.
    if (rec.Definition.Level > 0) rec.Definition.MultiInput = 1;
    rec.Keys[0] = -1;
    QString value;
    rec.ValueBuffer = &value;
    rec.BufferSize = 1 << 20;
    QStringList rows;
    bool failed = false;
    const int count = m_store->CountItemRows(&rec);
    for (int i = 1; i <= count; ++i) {
        m_store->FindItemRowByKey(def->SubIndexItem[0], &rec, i);
        value.clear();
        if (m_store->GetItemValue(&rec) != 0) {
            failed = true;
            rows.clear();
            continue;
        }
        rows << value;
    }
    QString text = JoinRows(rows, rowLimit(*def));
    if (failed) text = def->DefaultValue + text;
    setControlText(kRemarksControl, text);
    return 0;
}

int CRemarksPage::CheckInput()
{
    if (!m_store) return 2;
    const ItemDefinition* def = definition(kRemarksItem);
    if (!def || !IsActive(kRemarksControl)) return 0;
    QWidget* control = item(kRemarksControl);
    // The forbidden strings over the whole text, then each row as it will be stored.
    if (checkItemText(control, *def, wholeText(control), [&](const QString& t) { setControlText(kRemarksControl, t); }, -1, true) != 0)
        return 2;
    for (const QString& row : SplitRows(wholeText(control), rowLimit(*def))) {
        if (row.isEmpty()) continue;
        if (checkItemText(control, *def, row, {}) != 0) return 2;
    }
    return 0;
}

int CRemarksPage::SaveValues()
{
    if (!m_store) return 2;
    const ItemDefinition* def = definition(kRemarksItem);
    if (!def || !IsActive(kRemarksControl)) return 0;
    const QStringList rows = SplitRows(wholeText(item(kRemarksControl)), rowLimit(*def));
    int result = 0;
    for (int r = 0; r < rows.size(); ++r) {
        qint32 key = r + 1;
        if (saveItemText(*def, rows[r], &key, 1) != 0) result = 1;
    }
    // Rows beyond the text go, whatever their numbers.
    ItemValueRecord rec;
    rec.ItemID = def->ItemID;
    rec.KeyCount = def->Level;
    rec.Definition = *def;
    // A member of a repeat group (keyed by it) has a row per value.
    if (rec.Definition.Level > 0) rec.Definition.MultiInput = 1;
    QList<qint32> stale;
    const int count = m_store->CountItemRows(&rec);
    for (int i = 1; i <= count; ++i) {
        const qint32 key = m_store->FindItemRowByKey(def->SubIndexItem[0], &rec, i);
        if (key > rows.size()) stale << key;
    }
    for (qint32 key : stale) {
        rec.Keys[0] = key;
        if (m_store->DeleteItemRow(&rec) != 0) result = 1;
    }
    return result;
}

int CRemarksPage::ApplyExternalMedia(const CExternalMediaEntries* media)
{
    return applyMediaValues(media, [this](qint32 id, const QString& text) {
        if (id == kRemarksItem) setControlText(kRemarksControl, text);
    });
}
