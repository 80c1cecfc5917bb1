#include "photoitemsaver.h"
#include "argtext.h"

#include "daodatabasepool.h"
#include "database.h"
#include "dberror.h"
#include "itemdefinitiontable.h"
#include "photoitemstore.h"
#include "recordset.h"

#include <QDate>
#include <QDir>
#include <QSet>

namespace {

QString dbPath(const QString& folder) { return QDir(folder).filePath(CPhotoTable::kFileName); }

CDaoDatabase* photoDatabase(const QString& folder)
{
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    return pool ? pool->GetDatabase(dbPath(folder)) : nullptr;
}

// The typed storage of one value.
struct TypedValue {
    qint16 i16 = 0;
    qint32 i32 = 0;
    DbDateTime date;
    QString text;
    void* buffer = nullptr;  // null: Null
};

// false when the text cannot be typed; an empty numeric or date text stores Null.
bool typeValue(int dataType, const QString& text, TypedValue* v)
{
    bool ok = true;
    switch (dataType) {
    case 3:
        if (text.isEmpty()) return true;
        v->i16 = text.trimmed().toShort(&ok);
        v->buffer = &v->i16;
        return ok;
    case 4:
        if (text.isEmpty()) return true;
        v->i32 = text.trimmed().toInt(&ok);
        v->buffer = &v->i32;
        return ok;
    case 8:
        if (!CPhotoItemSaver::ParseDate(text, &v->date)) return false;
        v->buffer = v->date.isNull() ? nullptr : &v->date;
        return true;
    case 10:
    case 12:
        v->text = text;
        v->buffer = &v->text;
        return true;
    default:
        return false;
    }
}

QString valueText(int dataType, const TypedValue& v)
{
    switch (dataType) {
    case 3: return QString::number(v.i16);
    case 4: return QString::number(v.i32);
    case 8: return v.date.isNull() ? QString() : QStringLiteral("%1%2%3").arg(rz::argText(v.date.year, 4, 10, QLatin1Char('0')), rz::argText(v.date.month, 2, 10, QLatin1Char('0')), rz::argText(v.date.day, 2, 10, QLatin1Char('0')));
    case 10:
    case 12: return v.text;
    default: return {};
    }
}

void* readBuffer(int dataType, TypedValue* v)
{
    switch (dataType) {
    case 3: return &v->i16;
    case 4: return &v->i32;
    case 8: return &v->date;
    case 10:
    case 12: return &v->text;
    default: return nullptr;
    }
}

QString joinKeys(const PhotoItemValueRecord& r)
{
    QStringList parts;
    for (int k = 0; k < r.KeyCount; ++k) parts << QString::number(r.Keys[k]);
    return parts.join(u'/');
}

// The request of one row; a drawing's rows are named by all their keys (the first is the
// drawing), so the request is made multi-valued.
PhotoItemValueRecord makeRequest(qint32 photoId, const ItemDefinition& d, const QString& path, int imageIndex)
{
    PhotoItemValueRecord r;
    r.PhotoID = photoId;
    r.ItemID = d.ItemID;
    r.Definition = d;
    r.KeyCount = qint16(qBound(0, int(d.Level), 9));
    const QStringList parts = path == QLatin1String("-1") ? QStringList() : path.split(u'/', Qt::SkipEmptyParts);
    for (int k = 0; k < r.KeyCount; ++k) r.Keys[k] = k < parts.size() ? parts[k].toInt() : -1;
    if (imageIndex >= 2) {
        r.Definition.MultiInput = 1;
        if (r.KeyCount > 0) r.Keys[0] = imageIndex - 1;
    }
    return r;
}

}  // namespace

CPhotoItemSaver::CPhotoItemSaver(const CItemDefinitionTable* definitions, const QString& albumFolder)
    : m_definitions(definitions), m_albumFolder(albumFolder)
{
}

QStringList CPhotoItemSaver::itemTables() const
{
    QStringList tables;
    QSet<QString> seen;
    for (int n = 1; m_definitions && n <= m_definitions->GetItemCount(); ++n) {
        ItemDefinition d;
        if (m_definitions->GetItemAt(n, &d) != 0 || d.InformationCategory != 1 || d.DBTableName.isEmpty()) continue;
        if (!seen.contains(d.DBTableName)) {
            seen.insert(d.DBTableName);
            tables << d.DBTableName;
        }
    }
    return tables;
}

bool CPhotoItemSaver::open(CPhotoItemStore* store, qint32 photoId) const
{
    CDaoDatabase* db = photoDatabase(m_albumFolder);
    if (!db || !m_definitions) return false;
    store->SetFolder(QDir(m_albumFolder).path() + QLatin1Char('/'));
    store->AttachDatabase(db);
    return store->LoadPhotoItems(photoId, itemTables()) == 0;
}

bool CPhotoItemSaver::LoadValues(qint32 photoId, int imageIndex, QList<PhotoItemRow>* rows) const
{
    CPhotoItemStore store;
    const bool opened = photoId > 0 && open(&store, photoId);
    for (int i = 0; opened && i < rows->size(); ++i) {
        PhotoItemRow& row = (*rows)[i];
        const ItemDefinition* d = m_definitions->FindItem(row.itemId, 1);
        if (!d) continue;
        PhotoItemValueRecord r = makeRequest(photoId, *d, QStringLiteral("-1"), imageIndex);
        TypedValue v;
        r.ValueBuffer = readBuffer(d->DataType, &v);
        auto take = [&](PhotoItemRow* target) {
            TypedValue fresh;
            r.ValueBuffer = readBuffer(d->DataType, &fresh);
            const int rc = store.GetItemValue(&r);
            target->value = rc == 0 ? valueText(d->DataType, fresh) : QString();
            target->committed = target->loaded = target->value;
            target->path = joinKeys(r);
        };
        if (imageIndex >= 2) {
            // The row of this drawing: the first key names it.
            const qint32 drawing = imageIndex - 1;
            for (int rc = store.FindItemRow(&r); rc == 0; rc = store.FindItemRowNext(&r)) {
                if (r.KeyCount == 0 || r.Keys[0] == drawing) {
                    take(&row);
                    break;
                }
            }
            continue;
        }
        if (store.GetItemRecordset(d->DBTableName) == nullptr) continue;
        int rc = store.FindItemRow(&r);
        if (rc != 0 || store.GetItemRecordset(d->DBTableName)->GetRecordCount() == 0) continue;
        take(&row);
        if (!row.multi || d->MultiInput != 1) continue;
        for (int k = 1; store.FindItemRowNext(&r) == 0; ++k) {
            PhotoItemRows::InsertValueRowAfter(rows, i + k - 1);
            take(&(*rows)[i + k]);
        }
        i += PhotoItemRows::RowCountOf(*rows, i) - 1;
    }
    store.CloseAll(0);
    PhotoItemRows::EnsureMinimumRows(rows);
    return opened;
}

CPhotoItemSaver::SaveResult CPhotoItemSaver::SaveValues(qint32 photoId, int imageIndex, QList<PhotoItemRow>* rows,
                                                        const QStringList& removed) const
{
    SaveResult result;
    CPhotoItemStore store;
    if (photoId <= 0 || !open(&store, photoId)) return result;
    result.opened = true;
    for (int i = 0; i < rows->size(); ++i) {
        PhotoItemRow& row = (*rows)[i];
        const ItemDefinition* d = m_definitions->FindItem(row.itemId, 1);
        if (!d) continue;
        const bool fresh = row.path == QLatin1String("-1");
        // A value row not stored yet is stored only when it holds a value.
        if (fresh && row.value.isEmpty() && (row.multi || imageIndex >= 2)) continue;
        if (fresh && row.value.isEmpty() && row.loaded.isEmpty()) continue;
        // A stored value the user left as it was is not written again: a file another program
        // holds then fails only for what was changed, and nothing else is reported as lost.
        if (!fresh && row.value == row.loaded) continue;
        TypedValue v;
        PhotoItemValueRecord r = makeRequest(photoId, *d, row.path, imageIndex);
        if (!typeValue(d->DataType, row.value, &v)) {
            result.failedRows << i;
            continue;
        }
        r.ValueBuffer = v.buffer;
        if (store.SetItemValue(&r) != 0) {
            result.failedRows << i;
            continue;
        }
        const QString key = RowKey(*rows, i, imageIndex);
        if (fresh && (row.multi || imageIndex >= 2)) result.added << QStringLiteral("%1=%2").arg(key, row.value);
        if (row.value != row.loaded) result.changedRows << i;
        row.path = joinKeys(r);
        row.loaded = row.value;
    }
    for (const QString& entry : removed) {
        const QString key = entry.section(u'=', 0, 0);
        qint32 itemId = key.section(u'@', 0, 0).toInt();
        const QString path = key.contains(u'@') ? key.section(u'@', 1).section(u'#', 0, 0) : QString();
        const ItemDefinition* d = m_definitions->FindItem(itemId, 1);
        if (!d || path.isEmpty() || path == QLatin1String("-1")) continue;
        PhotoItemValueRecord r = makeRequest(photoId, *d, path, 0);
        r.Definition.MultiInput = 1;
        store.DeleteItemRow(&r);
    }
    store.CloseAll(0);
    return result;
}

QString CPhotoItemSaver::RowKey(const QList<PhotoItemRow>& rows, int row, int imageIndex)
{
    const PhotoItemRow& r = rows.at(row);
    if (!UsesHashedKey(r, imageIndex)) return QString::number(r.itemId);
    const int first = PhotoItemRows::FirstRowOf(rows, r.itemId);
    return QStringLiteral("%1@%2#%3").arg(QString::number(r.itemId), r.path, QString::number(row - first));
}

bool CPhotoItemSaver::ParseDate(const QString& text, DbDateTime* date)
{
    *date = DbDateTime{};
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    QString digits;
    if (t.size() == 8) {
        digits = t;
    } else if (t.size() == 10 && !t.at(4).isDigit() && !t.at(7).isDigit()) {
        digits = t.left(4) + t.mid(5, 2) + t.mid(8, 2);
    } else {
        return false;
    }
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return false;
    const QDate d(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    if (!d.isValid()) return false;
    date->year = d.year();
    date->month = d.month();
    date->day = d.day();
    return true;
}

int CPhotoItemSaver::LoadInputHistory(const QString& albumFolder, qint32 itemId, QString* tabText)
{
    if (!tabText) return DAO_NULL_ARGUMENT;
    tabText->clear();
    CDaoDatabase* db = photoDatabase(albumFolder);
    if (!db) return DAO_RECORDSET_NO_DATABASE;
    CPhotoDataBase table;
    table.AttachDatabase(db);
    if (const int rc = table.CreateInputHistoryTable(); rc != 0) return rc;
    try {
        QStringList entries;
        auto rs = db->openRecordset(
            QStringLiteral("SELECT InputString FROM TBL_MNG_PHOTO_INPUT_RECORD2 WHERE ItemID = %1 ORDER BY DispOrder").arg(itemId),
            db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) entries << rs->value(0).toString();
        *tabText = entries.join(u'\t');
    } catch (const db::DbError& e) {
        return e.number();
    }
    return 0;
}

int CPhotoItemSaver::StoreInputHistory(const QString& albumFolder, qint32 itemId, const QString& tabText)
{
    CDaoDatabase* db = photoDatabase(albumFolder);
    if (!db) return DAO_RECORDSET_NO_DATABASE;
    CPhotoDataBase table;
    table.AttachDatabase(db);
    if (const int rc = table.CreateInputHistoryTable(); rc != 0) return rc;
    QStringList entries = tabText.isEmpty() ? QStringList() : tabText.split(u'\t');
    if (entries.size() > kHistoryEntries) entries = entries.mid(0, kHistoryEntries);
    try {
        db->execute(QStringLiteral("DELETE FROM TBL_MNG_PHOTO_INPUT_RECORD2 WHERE ItemID = ?"), {itemId});
        for (int i = 0; i < entries.size(); ++i)
            db->execute(QStringLiteral("INSERT INTO TBL_MNG_PHOTO_INPUT_RECORD2 (ItemID, InputString, DispOrder) VALUES (?, ?, ?)"),
                        {itemId, entries[i], i + 1});
    } catch (const db::DbError& e) {
        return e.number();
    }
    return 0;
}
