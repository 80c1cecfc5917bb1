#include "remarkspage.h"

#include "constructionitemstore.h"
#include "cp932.h"
#include "inputchecker.h"
#include "plaintextedit.h"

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
    auto* edit = put(kRemarksControl, new CPlainTextEdit);
    edit->setObjectName(QString::number(kRemarksControl));
    inner->addWidget(edit);
    outer->addWidget(group, 1);
    addGuidanceArea(outer);
    addEntry({{kRemarksItem}, {kRemarksControl}, {kRemarksLabel}});
    setGuidanceKey(kRemarksControl, kRemarksItem);
}

namespace {
// Code page 932 bytes of one character (one that the code page lacks counts 1, as the stored
// text will hold a substitute).
int charBytes(const QString& ch) { return cp932::byteLength(ch); }

// The characters of a line, surrogate pairs kept together.
QStringList charsOf(const QString& line)
{
    QStringList out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool pair = line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate();
        out << line.mid(i, pair ? 2 : 1);
        if (pair) ++i;
    }
    return out;
}

// Whether a stored row is a piece of a longer line, joined to the next row without a line end: a
// row of the limit's bytes, or one byte short when the next row starts with a double-byte
// character that did not fit (or is the empty row that ends such a line).
bool continues(const QString& row, const QString& next, int limit)
{
    if (limit < 1) return false;
    const int bytes = cp932::byteLength(row);
    if (bytes >= limit) return true;
    if (bytes != limit - 1) return false;
    if (next.isEmpty()) return true;
    return charBytes(charsOf(next).first()) == 2;
}
}  // namespace

QStringList CRemarksPage::SplitRows(const QString& text, int limit)
{
    QStringList rows;
    if (text.isEmpty()) return rows;
    QString plain = text;
    plain.remove(u'\r');
    const QStringList lines = plain.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() || limit < 1) {
            rows << lines[i];
            continue;
        }
        // Pieces of at most the limit's bytes, never splitting a double-byte character.
        QString piece;
        int bytes = 0;
        for (const QString& ch : charsOf(lines[i])) {
            const int b = charBytes(ch);
            if (bytes > 0 && bytes + b > limit) {
                rows << piece;
                piece.clear();
                bytes = 0;
            }
            piece += ch;
            bytes += b;
        }
        rows << piece;
        // A last piece that reads as a piece of a longer line: an empty row ends the line.
        if (i + 1 < lines.size() && bytes >= limit - 1) rows << QString();
    }
    return rows;
}

QString CRemarksPage::JoinRows(const QStringList& rows, int limit)
{
    QString text;
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0 && !continues(rows[i - 1], rows[i], limit)) text += u'\n';
        text += rows[i];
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

#include "moc_remarkspage.cpp"
