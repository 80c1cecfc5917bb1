#include "photoinfochecker.h"
#include "photoinfochecker_p.h"

#include "deliveryxmlwriter.h"

#include "checkresultlist.h"
#include "constructionitemstore.h"
#include "cp932.h"
#include "daodatabasepool.h"
#include "workdatabaseread.h"
#include "inputchecker.h"
#include "itemconditioncomponent.h"
#include "itemdefinitiontable.h"
#include "itemvalueholder.h"
#include "itemvaluerecord.h"
#include "photoitemstore.h"

#include <cstdlib>

namespace {

// The value of the leading decimal digits of text; 0 when there are none.
int leadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = value * 10 + (c.unicode() - '0');
        if (value > 99999999) break;
    }
    return value;
}

constexpr int kWholeText = 1 << 20;
constexpr qint32 kOrdererCodeItem = 1015;

bool isEightDigits(const QString& text)
{
    if (text.size() != 8) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

CPhotoInfoChecker::CPhotoInfoChecker(const PhotoCheckContext& context)
    : OmitCategoryByPhotoKind(context.omitCategoryByPhotoKind), m_context(context)
{
    m_tree = context.definitions ? std::make_unique<CDeliveryItemTree>(context.definitions)
                                 : std::make_unique<CDeliveryItemTree>(context.definitionList);
    m_tree->BuildConstructionTree();
    m_tree->BuildPhotoTree();
}

bool CPhotoInfoChecker::FindDefinition(qint32 itemId, int category, ItemDefinition* out) const
{
    if (m_context.definitions) return m_context.definitions->FindItem(itemId, qint16(category), out) == 0;
    for (const ItemDefinition& d : m_context.definitionList) {
        if (d.ItemID != itemId || d.InformationCategory != category) continue;
        if (out) *out = d;
        return true;
    }
    return false;
}

QString CPhotoInfoChecker::ItemName(qint32 itemId, int category) const
{
    // Asked for every finding: each name looked up once.
    const qint64 key = (qint64(category) << 32) | quint32(itemId);
    const auto known = m_itemNames.constFind(key);
    if (known != m_itemNames.constEnd()) return *known;
    ItemDefinition d;
    const QString name = FindDefinition(itemId, category, &d) ? d.ItemName : QString();
    m_itemNames.insert(key, name);
    return name;
}

CPhotoInfoChecker::~CPhotoInfoChecker()
{
    if (m_photoStore) m_photoStore->CloseAll(0);
}

const CInputChecker& CPhotoInfoChecker::Rules() const
{
    // Read once a checker: the rules do not change during one check, and reading the lists for
    // every value made a large check spend its time in them.
    if (!m_rules) m_rules = std::make_unique<CInputChecker>(m_context.standardId);
    return *m_rules;
}

void CPhotoInfoChecker::AddFinding(qint32 itemId, qint32 code, const QString& text)
{
    m_findings.append({itemId, code, text});
    ++m_added;
}

int CPhotoInfoChecker::NextFinding(CheckFinding* finding)
{
    if (m_added == 0 || m_readPos >= m_findings.size()) return 0;
    if (finding) *finding = m_findings[m_readPos];
    ++m_readPos;
    return 1;
}

void CPhotoInfoChecker::ClearFindings()
{
    m_findings.clear();
    m_readPos = 0;
    m_added = 0;
}

void CPhotoInfoChecker::GetFindingMessage(int code, QString* message)
{
    if (!message) return;
    switch (code) {
    case 1: *message = QStringLiteral("必須項目が記入されていません。"); break;
    case 2: *message = QStringLiteral("文字数が不正です。"); break;
    case 3: *message = QStringLiteral("データ表現が不正です。"); break;
    case 4: *message = QStringLiteral("禁則文字が入力されています。"); break;
    case 6: *message = QStringLiteral("画像ファイルにEXIF情報(撮影日付)がありません。"); break;
    case 7: *message = QStringLiteral("EXIF情報(撮影日付)と異なる値が設定されています。"); break;
    case 8: *message = QStringLiteral("【信憑性確認結果】画像、撮影日時が改竄されています。"); break;
    case 9: *message = QStringLiteral("【信憑性確認結果】画像が改竄されています。"); break;
    case 10: *message = QStringLiteral("【信憑性確認結果】撮影日時が改竄されています。"); break;
    case 11: *message = QStringLiteral("【信憑性確認結果】エラー："); break;
    case 12: *message = QStringLiteral("ファイルの内容が画像ではありません。"); break;
    case 13: *message = QStringLiteral("参考図ファイルが存在しません。"); break;
    case 14: *message = QStringLiteral("画像が途中で切れているか、壊れています。"); break;
    case 15: *message = QStringLiteral("画像が大きすぎるため、読み込めません（読込むための作業領域が上限を超えます）。"); break;
    case 16: *message = QStringLiteral("読み込めない種類の画像です（HEIC、AVIF、JPEG XL）。"); break;
    case 17: *message = QStringLiteral("メモリの上限に空きが足りないため、画像を読み込めませんでした。ほかのプログラムを閉じてから、チェックをやり直してください。"); break;
    case 101: *message = QStringLiteral("記入が必要です。"); break;
    case 102: *message = QStringLiteral("記入は不要です。"); break;
    case 103: *message = QStringLiteral("内容が不正です。"); break;
    case 104: *message = QStringLiteral("記入は不要です。"); break;
    default: message->clear();
    }
}

int CPhotoInfoChecker::IsRequiredMissing(const ItemDefinition& d, const QString& text)
{
    return d.Necessary == 0 && text.isEmpty() ? 1 : 0;
}

int CPhotoInfoChecker::IsLengthValid(const ItemDefinition& d, const QString& text)
{
    int count = d.EnableInputCharCount;
    if (d.EnableInputCharKind & CInputChecker::kWide) count *= 2;
    const int limit = std::abs(count);
    const int length = cp932::byteLength(text);
    if (length > limit) return 0;
    if (count < 0 && length != limit) return 0;
    return 1;
}

int CPhotoInfoChecker::IsDataExpressionInvalid(const ItemDefinition& d, const QString& text) const
{
    const unsigned kinds = d.EnableInputCharKind & 0xFF;
    // A standard whose date format is empty writes its dates as eight digits without separators.
    if ((kinds & CInputChecker::kDate) && m_context.dateSeparator.isEmpty() && isEightDigits(text)) return 0;
    return Rules().CheckCharKind(kinds, text) == CInputChecker::kRefused ? 1 : 0;
}

int CPhotoInfoChecker::HasForbiddenText(const QString& text) const
{
    if (!CheckForbiddenText) return 0;
    // The strings of both copies of "CheckNG.csv", as CInputChecker::HasForbiddenChars reads
    // them for every text; read once a checker.
    if (!m_forbiddenRead) {
        m_forbiddenRead = true;
        for (const QString& path : {CInputChecker::UserListPath(), CInputChecker::FixedListPath()}) {
            QList<CInputChecker::Rule> rules;
            bool exists = false;
            CInputChecker::readRules(path, &rules, &exists);
            for (const CInputChecker::Rule& r : rules) m_forbidden << r.from;
        }
        m_forbiddenFirst.assign(0x10000, false);
        for (const QString& f : std::as_const(m_forbidden))
            if (!f.isEmpty()) m_forbiddenFirst[f.at(0).unicode()] = true;
    }
    // Most texts hold none of the strings' first characters: one pass over the text settles them.
    bool candidate = false;
    for (const QChar c : text)
        if (m_forbiddenFirst[c.unicode()]) {
            candidate = true;
            break;
        }
    if (!candidate) return 0;
    for (const QString& f : m_forbidden)
        if (!f.isEmpty() && text.contains(f)) return 1;
    return 0;
}

void CPhotoInfoChecker::CheckWorkItemText(const ItemDefinition& d, const QString& text)
{
    // The media number, media total and 1074 are filled by the delivery run itself.
    if (d.ItemID == 1074 || d.ItemID == 1086 || d.ItemID == 1087) return;
    if (!text.isEmpty()) ++m_workValuesSeen;
    if (text == kUnreadable) return;  // named when it was read
    if (IsRequiredMissing(d, text)) AddFinding(d.ItemID, kRequired, text);
    if (text.isEmpty()) return;
    // The orderer code is the code table's eight digits; the item allows up to eight, and a
    // shorter code names no orderer.
    const bool shortOrdererCode = d.ItemID == kOrdererCodeItem && cp932::byteLength(text) < 8;
    if (!IsLengthValid(d, text) || shortOrdererCode) AddFinding(d.ItemID, kLength, text);
    if (IsDataExpressionInvalid(d, text)) AddFinding(d.ItemID, kCharKind, text);
    if (HasForbiddenText(text) || CDeliveryXmlWriter::DeliveryRefusedChar(text)) AddFinding(d.ItemID, kForbidden, text);
}

void CPhotoInfoChecker::SplitDateText(const QString& text, const QString& separator, int* year, int* month, int* day)
{
    QString parts[3];
    if (!separator.isEmpty() && text.contains(separator)) {
        const QChar c = separator[0];
        int from = 0;
        for (QString& part : parts) {
            const int p = from <= text.size() ? int(text.indexOf(separator, from)) : -1;
            if (p >= 0) {
                part = text.mid(from, p - from);
                from = p + 1;
            } else {
                part = text.mid(text.lastIndexOf(c) + 1);
            }
        }
    } else if (isEightDigits(text.left(8)) && (text.size() == 8 || !text[8].isDigit())) {
        // Written without separators (an empty date format): yyyymmdd.
        parts[0] = text.mid(0, 4);
        parts[1] = text.mid(4, 2);
        parts[2] = text.mid(6, 2);
    } else {
        parts[0] = parts[1] = parts[2] = text;
    }
    if (year) *year = leadingNumber(parts[0]);
    if (month) *month = leadingNumber(parts[1]);
    if (day) *day = leadingNumber(parts[2]);
}

void CPhotoInfoChecker::CheckMissingWorkNode(const CheckItemNode& node)
{
    const ItemDefinition& d = node.Definition;
    if (checkwalk::IsGroupSelf(node)) return;
    if (d.DeliverCategoryExistChild != 1 && node.IsItem != 0) {
        CheckWorkItemText(d, QString());
        return;
    }
    // A repeat group without occurrence: the group where it is required, never its members.
    if (node.IsItem == 0) {
        if (d.Necessary == 0) CheckWorkItemText(d, QString());
        return;
    }
    if (d.Necessary != 0) return;  // an optional item's children are not reported
    for (const auto& child : node.Children) CheckMissingWorkNode(*child);
}

void CPhotoInfoChecker::CheckWorkNode(CConstructionItemStore& store, const CheckItemNode& node, const qint32* keys, int keyCount,
                                      int reportMissing)
{
    const ItemDefinition& d = node.Definition;
    if (checkwalk::IsGroupSelf(node)) return;
    ItemValueHolder holder(d.DataType, d.EnableInputCharCount, m_context.dateSeparator);
    ItemValueRecord record;
    record.ItemID = d.ItemID;
    // The stores address an item's rows by its levels: the keys of the levels before its own
    // select the rows, and its own level's key is read from the row found.
    record.KeyCount = qint16(qBound(0, int(d.Level), 9));
    for (int k = 0; k < keyCount; ++k) record.Keys[k] = keys[k];
    record.Definition = d;
    record.ValueBuffer = holder.Slot();
    // The whole stored text: a value cut to the item's length on reading would pass the length
    // test however long it is.
    record.BufferSize = kWholeText;

    const int n = store.CountItemRows(&record);
    if (n <= 0) {
        if (reportMissing == 1) CheckMissingWorkNode(node);
        return;
    }

    if (d.DeliverCategoryExistChild != 1 && node.IsItem != 0) {
        // Null counts as empty. A stored value its type cannot read (a date column holding
        // "abc") is no missing value: it is named as it is stored, "データ表現が不正です。".
        auto readText = [&](bool note) {
            const int rc = store.GetItemValue(&record);
            if (rc == 0) return holder.ToText();
            const CDaoRecordsetEx* rs = rc != DAO_VALUE_NULL ? store.GetItemRecordset(d.DBTableName) : nullptr;
            QString raw;
            if (rs && rs->GetFieldString(QStringLiteral("ID_") + QString::number(d.ItemID), &raw) == 0 && !raw.isEmpty()) {
                if (note) AddFinding(d.ItemID, kCharKind, raw);
                return QString(kUnreadable);
            }
            return QString();
        };
        // In a group's occurrence only the occurrence's row.
        if (checkwalk::KeyedByOccurrence(d, keyCount)) {
            CDaoRecordsetEx* rs = store.GetItemRecordset(d.DBTableName);
            QStringList texts;
            for (const int pos : checkwalk::OccurrenceRows(rs, d, keys, keyCount))
                if (checkwalk::MoveToRow(rs, pos)) texts << readText(true);
            bool any = false;
            for (const QString& t : texts) any = any || !t.isEmpty();
            if (!any) CheckWorkItemText(d, QString());
            for (const QString& t : texts)
                if (!t.isEmpty()) CheckWorkItemText(d, t);
            return;
        }
        bool anyValue = false;
        store.FindItemRow(&record);
        for (int i = 1; i <= n && !anyValue; ++i) {
            anyValue = !readText(false).isEmpty();
            if (!anyValue && i < n) store.FindItemRowNext(&record);
        }
        store.FindItemRow(&record);
        if (!anyValue) {
            CheckWorkItemText(d, QString());
            return;
        }
        for (int i = 1; i <= n; ++i) {
            const QString text = readText(true);
            if (!text.isEmpty()) CheckWorkItemText(d, text);
            if (i < n) store.FindItemRowNext(&record);
        }
        return;
    }

    const int childFlag = checkwalk::ChildReportFlag(d, node.IsItem);
    // An occurrence without any value (an empty row the work-information grids kept) is no
    // occurrence: its members are not missing. Only when every occurrence is empty is the first
    // one's report kept.
    int filled = 0;
    bool haveEmpty = false;
    QList<CheckFinding> firstEmpty;
    checkwalk::ForEachOccurrence(store, d, record, keys, keyCount, n, [&](const qint32* childKeys, int childCount) {
        const qsizetype before = m_findings.size();
        const int seen = m_workValuesSeen;
        for (const auto& child : node.Children) CheckWorkNode(store, *child, childKeys, childCount, childFlag);
        if (n < 2 || m_workValuesSeen != seen) {
            ++filled;
            return;
        }
        if (!haveEmpty) {
            haveEmpty = true;
            firstEmpty = m_findings.mid(before);
        }
        m_added -= int(m_findings.size() - before);
        m_findings.resize(before);
    });
    if (filled == 0 && haveEmpty) {
        m_findings += firstEmpty;
        m_added += int(firstEmpty.size());
    }
}

void CPhotoInfoChecker::CollectWorkFindings()
{
    ClearFindings();
    const CWorkDatabaseRead reading(m_context.albumFolder, QStringLiteral("Construction.mdb"));
    CConstructionItemStore store;
    if (CDaoDatabase* db = reading.get()) store.AttachDatabase(db);
    if (store.LoadAllItemTables(m_tree->ConstructionTableNames()) == 0)
        for (const auto& root : m_tree->ConstructionRoots()) CheckWorkNode(store, *root, nullptr, 0, 1);
    store.CloseAll(0);
}

void CPhotoInfoChecker::CheckWorkInfo(CCheckResultList* list)
{
    CollectWorkFindings();
    if (!list) return;
    CheckFinding f;
    while (NextFinding(&f)) {
        const QString name = ItemName(f.ItemID, 0);
        QString message;
        GetFindingMessage(f.Code, &message);
        CheckResultRow row;
        row.Severity = f.Code <= 100 ? QStringLiteral("警告") : QStringLiteral("注意");
        row.Place = QStringLiteral("工事情報");
        row.Item = QLatin1Char('[') + name + QStringLiteral("] ") + f.Text;
        row.Content = message;
        list->AddRow(row);
    }
}
