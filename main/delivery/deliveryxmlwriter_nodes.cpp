// Element paths, the node routines and the item-node writers of the delivery XML.
//
// An item node is a value node when its DeliverCategoryExistChild is not 1 and it is an item
// (IsItem 1); its rows give element texts. Every other node is a group node; its rows give
// occurrences in which its children are written. Elements are never created by name: the
// template holds each one (a repeated element once), multiplied here as the rows ask.
#include "deliveryxmlwriter.h"
#include "deliveryxmlwriter_p.h"

#include "deliveryitemtree.h"
#include "forbiddentextrules.h"
#include "itemvalueholder.h"
#include "itemvaluetext.h"
#include "xmldocument.h"

#include "cp932.h"

#include <QRegularExpression>
#include <limits>
#include <numeric>

namespace {
// These three codes make an item's elements stay in the XML even without text: RemoveItemElements
// leaves a value node's element in place and RemovalPass returns at once for them.
bool isRequired(const ItemDefinition& d) { return d.Necessary == 0 || d.Necessary == 11 || d.Necessary == 12; }
bool isValueNode(const DeliveryItemNode& n) { return n.Definition.DeliverCategoryExistChild != 1 && n.IsItem != 0; }
// Only work items, not photo items, are padded by this list; WriteItemNode applies it when
// src.photo is not set.
bool isSevenDigitItem(qint32 id) { return id == 1036 || id == 1037 || id == 1038 || id == 1039 || id == 1440 || id == 1441; }

// "x[n][1]" selects what "x[n]" selects; left out, the first-match shortcut of the XPath
// evaluator applies and a path into the photo being written costs the same for every photo.
QString indexed(const QString& path, int index)
{
    // Only index 1 on a path that already ends in a predicate is dropped: "a/b" with 1 becomes
    // "a/b[1]", "a/b[2]" with 1 stays as it is, and "a/b[2]" with 3 becomes "a/b[2][3]".
    if (index == 1 && path.endsWith(QLatin1Char(']'))) return path;
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QString cutMessage(const ItemValueHolder& holder)
{
    return QStringLiteral("%1バイトを超える部分を削除して出力しました。").arg(holder.TextBytes());
}
}  // namespace

// ---- Rows -------------------------------------------------------------------------------------

CDeliveryXmlWriter::RowSet CDeliveryXmlWriter::RowSet::Match(NodeSource& src, const ItemDefinition& d, const qint32* keys, int keyCount)
{
    RowSet s;
    s.rs = src.recordset ? src.recordset(d.DBTableName) : nullptr;
    // A table that is absent, empty or cannot be moved to its first row gives a set with no rows,
    // which the writers treat as an item without values.
    if (!s.rs || s.rs->GetRecordCount() < 1 || s.rs->MoveFirst() != DAO_OK) return s;
    const int levels = qBound(0, int(d.Level), 9);
    // The comparison uses no more keys than the caller holds and the item has levels. With Level 1
    // and two keys only keys[0] is compared; with no keys or Level 0 every row matches.
    const int m = qMin(qBound(0, keyCount, 9), levels);
    int pos = 0;
    // The position advances for unmatched rows too, so a stored position is the row's offset from
    // the first row of the table. position() moves by that offset, and m_drawingNames is indexed
    // by it.
    for (int rc = DAO_OK; rc == DAO_OK; rc = s.rs->MoveNext(), ++pos) {
        bool match = true;
        for (int k = 1; k <= m && match; ++k) {
            qint32 v = 0;
            // A key column that cannot be read counts as a mismatch, so such a row is left out
            // rather than attached to some parent occurrence.
            match = s.rs->GetFieldLong(d.keyColumn(k), &v) == DAO_OK && v == keys[k - 1];
        }
        if (match) s.rows.append(pos);
    }
    return s;
}

// Starts again from the first row on every call, because Move counts from the current row. A read
// therefore does not depend on where an earlier read or a nested Match left the recordset.
bool CDeliveryXmlWriter::RowSet::position(int j) const
{
    return rs && j >= 0 && j < rows.size() && rs->MoveFirst() == DAO_OK && rs->Move(rows[j]) == DAO_OK;
}

// With "whole" set, a text is read without the item's byte limit. FitText then sees the full
// value, so it can replace characters before cutting and can report that something was cut.
int CDeliveryXmlWriter::RowSet::read(int j, const ItemDefinition& d, ItemValueHolder* h, bool whole) const
{
    if (!position(j)) return DAO_READ_FAILED;
    if (h->DataType() < 0) return DAO_READ_FAILED;
    return ReadItemValueColumn(rs, d.ItemID, d.DataType, h->Slot(), whole && h->IsText() ? std::numeric_limits<int>::max() : h->TextBytes());
}

// Fits a value read whole to what may be delivered. Callers pass the result to SetNodeText with
// "fitted" set, so the replacement is not run and noted a second time.
QString CDeliveryXmlWriter::FitText(const QString& text, const ItemDefinition& d, const ItemValueHolder& holder)
{
    // Replaced first: a replacement can be longer than what it replaces ("①" is two bytes,
    // "(1)" three), and the item's length holds for what is delivered.
    QString value = m_forbidden ? m_forbidden->Replace(text) : text;
    if (value != text) NoteChange(d.ItemName, value, QStringLiteral("禁則文字を置換して出力しました。"));
    if (holder.IsText()) {
        const QString kept = cp932::cutToBytes(value, holder.TextBytes());
        // Cutting only shortens the text, so comparing lengths is enough to see it. A value that
        // was both replaced and cut leaves two notes, the second showing the text as cut.
        if (kept.size() != value.size()) {
            value = kept;
            NoteChange(d.ItemName, value, cutMessage(holder));
        }
    }
    return value;
}

// The photo label decides where the note belongs: while it is empty the note is filed under the
// work's information, afterwards under the photo that PrepareMainPicture named last.
void CDeliveryXmlWriter::NoteChange(const QString& item, const QString& value, const QString& what)
{
    CheckResultRow row;
    row.Place = m_textPhotoLabel.isEmpty() ? QStringLiteral("工事情報") : QStringLiteral("写真情報");
    row.PhotoTitle = m_textPhotoLabel;
    row.Item = QStringLiteral("[") + item + QStringLiteral("] ") + value;
    row.Content = what;
    if (!m_textPhotoLabel.isEmpty() && m_textPhotoId > 0) row.PhotoId = QString::number(m_textPhotoId);
    m_changes.append(row);
}

// Reads the group key from the column "No_" plus the item number, such as "No_18" for item 18. A
// row that cannot be reached or read gives -1, and callers take any negative key as missing.
qint32 CDeliveryXmlWriter::RowSet::key(int j, qint32 keyItem) const
{
    qint32 v = -1;
    if (!position(j) || rs->GetFieldLong(QStringLiteral("No_") + QString::number(keyItem), &v) != DAO_OK) return -1;
    return v;
}

// ---- Paths ------------------------------------------------------------------------------------

QString CDeliveryXmlWriter::NumberedName(const QString& name, int index)
{
    // The standard's element name is text, never a format: only one integer conversion is
    // recognised and filled.
    static const QRegularExpression conv(QStringLiteral("%(0?)([0-9]*)d"));
    // Only the first conversion is filled. With index 7, "Item%03d" gives "Item007", "Item%3d"
    // pads with two spaces, and "Item%d" has width 0 and gives "Item7".
    const auto m = conv.match(name);
    if (!m.hasMatch()) return name;
    const int width = m.captured(2).toInt();
    const QString number = QStringLiteral("%1").arg(index, width, 10, m.captured(1).isEmpty() ? QLatin1Char(' ') : QLatin1Char('0'));
    QString out = name;
    out.replace(m.capturedStart(0), m.capturedLength(0), number);
    return out;
}

// Decides which element carries the index. For parent "/a/b", name "c" and index 2, a repeated
// element gives "/a/b/c[2]", a repeat group without its own element "/a/b[2]", and the remaining
// case "/a/b[2]/c". A numbered name such as "c%02d" gives "/a/b/c02" and takes precedence over
// DeliverCategoryMulti. PrepareRepeatNodes must multiply the same element that is indexed here.
QString CDeliveryXmlWriter::BuildNodePath(const ItemDefinition& d, const QString& parent, int index, int isItem)
{
    if (d.DeliverCategoryExistChild == 0) {
        if (d.DeliverCategoryRepetCount > 0) return parent + QLatin1Char('/') + NumberedName(d.DeliverCategoryName, index);
        if (d.DeliverCategoryMulti == 1) return indexed(parent + QLatin1Char('/') + d.DeliverCategoryName, index);
    }
    if (d.DeliverCategoryExistChild != 0 && isItem == 0) return indexed(parent, index);
    return indexed(parent, index) + QLatin1Char('/') + d.DeliverCategoryName;
}

// ---- Node routines ----------------------------------------------------------------------------

int CDeliveryXmlWriter::CountNodes(CXmlDocument* doc, const QString& path)
{
    // A failed selection gives -1, which keeps it apart from a count; a successful one is released
    // before returning.
    if (doc->SelectNodes(path) != 1) return -1;
    const int n = doc->GetNodeCount();
    doc->ReleaseSelection();
    return n;
}

// Only adds elements, never removes any. At least one must exist already, since it is the pattern
// for the copies; with none the result is false and WriteItemNode handles the item as if it had no
// rows.
bool CDeliveryXmlWriter::EnsureNodeCount(CXmlDocument* doc, const QString& path, int count)
{
    if (doc->SelectNodes(path) != 1) return false;
    const int have = doc->GetNodeCount();
    bool ok = have > 0;
    if (ok && have < count) {
        // Steps onto the first match, which is then the node being copied. With one element
        // present and three wanted, the loop below inserts two copies.
        doc->NextNode();
        // Copies go before the first element, so "path" keeps selecting them all.
        for (int i = have; i < count && ok; ++i) ok = doc->InsertNodeCopy(indexed(path, 1)) == XmlResult::Ok;
    }
    doc->ReleaseSelection();
    return ok;
}

bool CDeliveryXmlWriter::CopyNodeBefore(CXmlDocument* doc, const QString& path, const QString& target)
{
    if (doc->SelectNodes(path) != 1) return false;
    // The path must select exactly one element; none or several would leave it open which one to
    // copy.
    const bool ok = doc->GetNodeCount() == 1 && doc->InsertNodeCopy(target) == XmlResult::Ok;
    doc->ReleaseSelection();
    return ok;
}

// Chooses the element to multiply in step with BuildNodePath. Numbered names need no copies, as
// each index has a name of its own; a repeated element is multiplied itself, and otherwise its
// parent is.
bool CDeliveryXmlWriter::PrepareRepeatNodes(CXmlDocument* doc, const ItemDefinition& d, const QString& parent, int count)
{
    QString path;
    if (d.DeliverCategoryExistChild != 0) path = parent;
    else if (d.DeliverCategoryRepetCount > 0) return true;
    else if (d.DeliverCategoryMulti == 1) path = parent + QLatin1Char('/') + d.DeliverCategoryName;
    else path = parent;
    return EnsureNodeCount(doc, path, count);
}

// Writes one text into the single element the path selects. False can mean a refused character,
// which ends the run, or merely a path that did not select exactly one element. Callers therefore
// test m_failed as well and stop only when it is set.
bool CDeliveryXmlWriter::SetNodeText(CXmlDocument* doc, const QString& path, const QString& text, const ItemDefinition* item, bool fitted)
{
    QString value = m_forbidden && !fitted ? m_forbidden->Replace(text) : text;
    // Without an item definition, the last step of the path stands in as the item's name in notes
    // and messages.
    if (value != text) NoteChange(item ? item->ItemName : path.section(QLatin1Char('/'), -1), value, QStringLiteral("禁則文字を置換して出力しました。"));
    // A file name is one line: a line break or a tab (a name made on another system) would
    // name no file to the set's readers.
    const QString element = path.section(QLatin1Char('/'), -1);
    if ((element.endsWith(QStringLiteral("ファイル名")) || element.endsWith(QStringLiteral("ファイル日本語名")))
        && (value.contains(u'\n') || value.contains(u'\r') || value.contains(u'\t'))) {
        // This comes before the check for refused characters, so that check judges the text
        // exactly as it will be written.
        value.remove(u'\n').remove(u'\r').remove(u'\t');
        NoteChange(item ? item->ItemName : element, value, QStringLiteral("ファイル名の改行とタブを取り除いて出力しました。"));
    }
    // The set is read by strict Shift_JIS readers: a character they refuse stops the run here,
    // before anything is put in place.
    if (const char32_t bad = DeliveryRefusedChar(value)) {
        Fail(RefusedCharMessage(m_textPhotoLabel, item ? item->ItemName : path.section(QLatin1Char('/'), -1), bad));
        return false;
    }
    // The selection is opened only after the checks above, so their early returns have none to
    // release.
    if (doc->SelectNodes(path) != 1) return false;
    bool ok = doc->GetNodeCount() == 1;
    if (ok) ok = doc->SetNodeText(value) == XmlResult::Ok;
    doc->ReleaseSelection();
    return ok;
}

char32_t CDeliveryXmlWriter::DeliveryRefusedChar(const QString& text) { return FirstUndeliverableChar(text); }

QString CDeliveryXmlWriter::RefusedCharMessage(const QString& photo, const QString& item, char32_t ch)
{
    // Four digits are a minimum, not a fixed width: a tab is shown as U+0009, while U+1F600 keeps
    // its five digits.
    const QString code = QStringLiteral("U+") + QString::number(uint(ch), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    // Control characters, the two noncharacters and lone surrogates have no usable glyph, so the
    // message gives only their code.
    const bool printable = ch >= 0x20 && ch != 0xFFFE && ch != 0xFFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
    const QString shown = printable ? QStringLiteral("「") + QString::fromUcs4(&ch, 1) + QStringLiteral("」") : QString();
    QString m = QStringLiteral("Shift_JISで出力できない文字があるため、納品物を作成できませんでした。\n");
    if (!photo.isEmpty()) m += QStringLiteral("写真：") + photo + QLatin1Char('\n');
    m += QStringLiteral("項目：") + item + QLatin1Char('\n');
    m += QStringLiteral("文字：") + shown + QLatin1Char('(') + code + QLatin1Char(')');
    return m;
}

// Returns false when nothing matches. RemoveItemElements and RemovalPass ignore the result, so
// asking to remove an element that is already gone does no harm.
bool CDeliveryXmlWriter::RemoveNodes(CXmlDocument* doc, const QString& path)
{
    if (doc->SelectNodes(path) != 1) return false;
    bool ok = doc->GetNodeCount() > 0;
    while (ok && doc->NextNode() == XmlResult::Ok) ok = doc->RemoveCurrentNode() == XmlResult::Ok;
    doc->ReleaseSelection();
    return ok;
}

// ---- Item nodes -------------------------------------------------------------------------------

void CDeliveryXmlWriter::RemoveItemElements(CXmlDocument* doc, const DeliveryItemNode& n, const QString& parent, int first)
{
    const ItemDefinition& d = n.Definition;
    const QString p1 = BuildNodePath(d, parent, first, n.IsItem);
    if (isValueNode(n)) {
        // A required value keeps its element although no row supplies a text.
        if (isRequired(d)) return;
        // Numbered names are separate elements and each needs its own path: with first 1 and a
        // repeat count of 3, numbers 1, 2 and 3 are removed.
        if (d.DeliverCategoryRepetCount == 0) RemoveNodes(doc, p1);
        else
            for (int i = first; i < first + d.DeliverCategoryRepetCount; ++i) RemoveNodes(doc, BuildNodePath(d, parent, i, n.IsItem));
        return;
    }
    // A repeat group stands for its rows: without rows it has no occurrence, unless the standard
    // requires it outright (Necessary 0). Other groups follow their items' requirement.
    if ((n.IsItem == 1 && !isRequired(d)) || (n.IsItem == 0 && d.Necessary != 0)) {
        RemoveNodes(doc, p1);
        return;
    }
    // The group itself stays, so each child is judged by its own requirement inside the group's
    // first occurrence.
    for (const auto& c : n.Children) RemoveItemElements(doc, *c, p1, 1);
}

// Descends with the same paths as RemoveItemElements, looking only for items 1086 and 1087, so
// that their places are known even when the work has no rows.
void CDeliveryXmlWriter::NoteMediaPaths(const DeliveryItemNode& n, const QString& parent, int first)
{
    const ItemDefinition& d = n.Definition;
    const QString p1 = BuildNodePath(d, parent, first, n.IsItem);
    if (isValueNode(n)) {
        if (d.ItemID == 1086) m_mediaNumberPath = p1;
        if (d.ItemID == 1087) m_mediaTotalPath = p1;
        return;
    }
    for (const auto& c : n.Children) NoteMediaPaths(*c, p1, 1);
}

// Cleans up after the rows are written: "taken" is how many occurrences were set aside, and
// "filled" tells which of them received content. Required items are left alone, so their empty
// elements remain.
void CDeliveryXmlWriter::RemovalPass(CXmlDocument* doc, const DeliveryItemNode& n, const QString& parent, int first, int taken,
                                     const QList<bool>& filled)
{
    const ItemDefinition& d = n.Definition;
    if (isRequired(d)) return;
    // Last first: a removed occurrence would move the later ones up.
    for (int j = taken; j >= 1; --j)
        if (!filled.value(j - 1)) RemoveNodes(doc, BuildNodePath(d, parent, first + j - 1, n.IsItem));
    // Removes the numbered names that no row claimed. With first 1, two taken and a repeat count
    // of 5, numbers 3, 4 and 5 go; for an item without a repeat count the loop does not run.
    for (int i = first + taken; i < first + d.DeliverCategoryRepetCount; ++i) RemoveNodes(doc, BuildNodePath(d, parent, i, n.IsItem));
}

// Writes a node and everything below it, and returns how many occurrences received content; a
// parent group counts as filled when any child returns more than 0. "keys" holds the row keys of
// the enclosing repeat groups, outermost first, and limits which rows belong here.
int CDeliveryXmlWriter::WriteItemNode(CXmlDocument* doc, NodeSource& src, const DeliveryItemNode& n, const QString& parent, int first,
                                      const qint32* keys, int keyCount)
{
    const ItemDefinition& d = n.Definition;
    // Items stored in the drawing table go their own way, because rows whose drawing was left out
    // must not take an occurrence. A negative ItemID means there is no drawing item to compare
    // with.
    if (src.photo && m_drawingItem.ItemID >= 0 && d.DBTableName == m_drawingItem.DBTableName)
        return WriteDrawingItemNode(doc, src, n, parent, first, keys, keyCount);

    const RowSet rows = RowSet::Match(src, d, keys, keyCount);
    const int count = rows.count();
    // Items 1, 2 and 3 are dropped according to switches set when item 18 is written below, so
    // item 18 has to come before them in the tree for its value to count for the same photo.
    if (src.photo && m_ctx.omitCategoryByPhotoKind == 1 && m_switches[0]
        && ((d.ItemID == 1 && m_switches[1]) || (d.ItemID == 2 && m_switches[2]) || (d.ItemID == 3 && m_switches[3]))) {
        RemoveItemElements(doc, n, parent, first);
        return 0;
    }
    if (count <= 0 || !PrepareRepeatNodes(doc, d, parent, count)) {
        // The volume number and count are the run's own, whether or not the work has rows.
        if (!src.photo) NoteMediaPaths(n, parent, first);
        RemoveItemElements(doc, n, parent, first);
        return 0;
    }

    if (isValueNode(n)) {
        if (!src.photo && (d.ItemID == 1086 || d.ItemID == 1087)) {
            (d.ItemID == 1086 ? m_mediaNumberPath : m_mediaTotalPath) = BuildNodePath(d, parent, first, n.IsItem);
            return 1;
        }
        // These items describe the files as this run delivers them, so the run's values replace
        // the stored ones. When WritePhotoFileItem declines, the stored value is written below as
        // for any other item.
        if (src.photo && (d.ItemID == 1124 || d.ItemID == 1125 || d.ItemID == 230 || d.ItemID == 1096 || d.ItemID == 1095 || d.ItemID == 1121)
            && WritePhotoFileItem(doc, d, parent, first, n.IsItem))
            return 1;
        ItemValueHolder holder(d.DataType, d.EnableInputCharCount, m_ctx.dateSeparator);
        QList<bool> filled(count, false);
        int written = 0;
        for (int j = 0; j < count; ++j) {
            const QString p = BuildNodePath(d, parent, first + j, n.IsItem);
            const int r = rows.read(j, d, &holder, true);
            QString t;
            if (r == DAO_OK) t = FitText(holder.ToText(), d, holder);
            else if (r != DAO_VALUE_NULL) break;
            // The submission-frequency default stands in only where the photo has no value.
            if (src.photo && d.ItemID == 1412 && t.isEmpty()) t = d.DefaultValue;
            // An empty text leaves its place in "filled" false, so the element is removed
            // afterwards unless the item is required.
            if (t.isEmpty()) continue;
            if (!src.photo && isSevenDigitItem(d.ItemID)) {
                // At least seven digits, zeros on the left, a "-" in front of a negative number.
                const qint64 v = CItemValueText::LeadingInteger(t);
                // "12" becomes "0000012" and "-5" becomes "-0000005"; a number with more than
                // seven digits is kept in full.
                t = QStringLiteral("%1").arg(qAbs(v), 7, 10, QLatin1Char('0'));
                if (v < 0) t = QStringLiteral("-") + t;
            }
            // Both values are kept after replacement and cutting, so they match the text handed to
            // the XML.
            if (!src.photo && d.ItemID == 1009) m_csvConstructionName = t;
            if (!src.photo && d.ItemID == 1007) m_csvConstructionNumber = t;
            if (src.photo && m_ctx.omitCategoryByPhotoKind == 1 && d.ItemID == 18) {
                // All switches take the same state from an exact, case-sensitive match. If item 18
                // has several rows, the last one with a text decides.
                const qint32 on = m_categoryEnableValues.contains(t, Qt::CaseSensitive) ? 1 : 0;
                for (qint32& s : m_switches) s = on;
            }
            if (!SetNodeText(doc, p, t, &d, true) && m_failed) return written;
            filled[j] = true;
            ++written;
        }
        RemovalPass(doc, n, parent, first, count, filled);
        return written;
    }

    QList<int> occurrenceRows(count);
    // An ordinary group uses every matched row in order, so occurrence n stands for row n; the
    // drawing writer passes a selection instead.
    std::iota(occurrenceRows.begin(), occurrenceRows.end(), 0);
    return WriteOccurrences(doc, src, n, parent, first, keys, keyCount, rows, occurrenceRows, MissingKey::EndLoop);
}

// Writes one occurrence of a group for each entry of occurrenceRows, whose values are indexes into
// "rows", not table positions. Occurrences are numbered without gaps even where rows were skipped.
int CDeliveryXmlWriter::WriteOccurrences(CXmlDocument* doc, NodeSource& src, const DeliveryItemNode& n, const QString& parent, int first,
                                         const qint32* keys, int keyCount, const RowSet& rows, const QList<int>& occurrenceRows,
                                         MissingKey onMissingKey)
{
    const ItemDefinition& d = n.Definition;
    const int t = int(occurrenceRows.size());
    QList<bool> filled(t, false);
    int written = 0;
    for (int o = 0; o < t; ++o) {
        const QString p = BuildNodePath(d, parent, first + o, n.IsItem);
        qint32 k2[9] = {};
        // The keys are copied for each occurrence, so a key added for one reaches neither its
        // siblings nor the caller.
        for (int k = 0; k < qMin(keyCount, 9); ++k) k2[k] = keys[k];
        int kc = keyCount;
        // A repeat group's occurrence hands its own key down to its children.
        if (d.MultiInput == 1 && d.Level > 0 && keyCount < 9) {
            // The key is looked up by row index, not by occurrence number. With keys {2} and an
            // own key of 5, the children receive {2, 5}, and Match then compares up to two key
            // columns.
            const qint32 h = rows.key(occurrenceRows[o], CDeliveryItemTree::OwnGroupItem(d));
            if (h < 0) {
                // Return leaves at once without the removal pass; EndLoop still runs it, so the
                // occurrences not reached are treated as empty.
                if (onMissingKey == MissingKey::Return) return written;
                break;
            }
            k2[keyCount] = h;
            kc = keyCount + 1;
        }
        bool any = false;
        for (const auto& c : n.Children)
            if (WriteItemNode(doc, src, *c, p, 1, k2, kc) > 0) any = true;
        if (any) {
            filled[o] = true;
            ++written;
        }
    }
    // Only groups that are items lose their empty occurrences here; a repeat group keeps the ones
    // made for its rows.
    if (n.IsItem == 1) RemovalPass(doc, n, parent, first, t, filled);
    return written;
}

// Supplies the texts that come from the run itself. It relies on CopyPhotoFiles having finished
// for this photo, since that sets the serial, the delivered name and the volume. False tells the
// caller to use the stored value.
bool CDeliveryXmlWriter::WritePhotoFileItem(CXmlDocument* doc, const ItemDefinition& d, const QString& parent, int index, int isItem)
{
    QString text;
    switch (d.ItemID) {
    case 1124: text = QString::number(m_photoSerial); break;
    case 1125: text = m_mainPictureName; break;
    case 1096: text = QString::number(m_volumeCount); break;
    // The type follows the delivered name, not the album's: a bitmap that went out converted under
    // ".JPG" is given as image/jpeg.
    case 230: text = GetMimeType(m_mainPictureName); break;
    // The folders name where this run puts the files.
    case 1095:
        if (m_settings.PicFolderName.isEmpty()) return false;
        text = m_settings.PicFolderName;
        break;
    case 1121:
        if (m_settings.ReferencePicFolderName.isEmpty()) return false;
        text = m_settings.ReferencePicFolderName;
        break;
    default: return false;
    }
    // These texts have not passed through FitText, so SetNodeText is left to replace forbidden
    // characters itself.
    SetNodeText(doc, BuildNodePath(d, parent, index, isItem), text, &d);
    return true;
}

// Counterpart of WriteItemNode for the drawing table. It needs m_drawingNames as
// PrepareReferenceDrawings filled it for the same photo.
int CDeliveryXmlWriter::WriteDrawingItemNode(CXmlDocument* doc, NodeSource& src, const DeliveryItemNode& n, const QString& parent,
                                             int first, const qint32* keys, int keyCount)
{
    const ItemDefinition& d = n.Definition;
    const RowSet rows = RowSet::Match(src, d, keys, keyCount);
    // Only rows whose drawing was delivered take an occurrence; a row's place in the drawing
    // table is its position in the photo's rows of that table.
    QList<int> taken;
    for (int j = 0; j < rows.count(); ++j)
        if (!m_drawingNames.value(rows.rows[j]).isEmpty()) taken.append(j);
    const int t = int(taken.size());
    if (m_drawingNameCount == 0 || t == 0 || !PrepareRepeatNodes(doc, d, parent, t)) {
        RemoveItemElements(doc, n, parent, first);
        return 0;
    }
    if (isValueNode(n)) {
        // Indexed by occurrence, not by row, because RemovalPass works out its paths from the
        // occurrence number.
        QList<bool> filled(t, false);
        int written = 0;
        ItemValueHolder holder(d.DataType, d.EnableInputCharCount, m_ctx.dateSeparator);
        for (int o = 0; o < t; ++o) {
            const int j = taken[o];
            const QString name = m_drawingNames.value(rows.rows[j]);
            QString text;
            // The name written is the one given for the delivery, and the type below is taken from
            // it, so both agree with the file in the drawing folder.
            if (d.ItemID == 1127) text = name;
            else if (d.ItemID == 270 || d.ItemID == 1135) text = GetMimeType(name);
            else {
                const int r = rows.read(j, d, &holder, true);
                // A null leaves this occurrence unfilled and goes on with the next drawing, while
                // any other read failure ends the item at once.
                if (r == DAO_VALUE_NULL) continue;
                if (r != DAO_OK) return written;
                text = FitText(holder.ToText(), d, holder);
            }
            if (text.isEmpty()) continue;
            if (!SetNodeText(doc, BuildNodePath(d, parent, first + o, n.IsItem), text, &d, true) && m_failed) return written;
            filled[o] = true;
            ++written;
        }
        RemovalPass(doc, n, parent, first, t, filled);
        return written;
    }
    // The full row set goes along with the selection, since the entries of "taken" are indexes
    // into it.
    return WriteOccurrences(doc, src, n, parent, first, keys, keyCount, rows, taken, MissingKey::Return);
}
