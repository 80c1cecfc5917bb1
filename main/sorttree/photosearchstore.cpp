/*
 * Keeps photo searches as rows of a list table and turns a row into stored hits on demand.
 * RunSearch reads the row, splits its text, intersects the ids SearchWord finds for the words and
 * writes them to the result table; a join with the photo table then prunes them before the count
 * goes back to the list row. Both database pointers are borrowed and may be null, so RunSearch
 * checks IsOpen first. A DbError thrown by the statements here is caught and becomes false or an
 * emptied result.
 */
#include "photosearchstore.h"

#include "daodatabasepool.h"
#include "database.h"
#include "dberror.h"
#include "findresulttable.h"
#include "photodatabase.h"
#include "photofolderquery.h"

#include "cp932.h"

#include <QSet>

namespace {

const QString kList = QStringLiteral("TBL_FIND_RESULT_TREE");

StoredSearch readRow(const db::Recordset& rs)
{
    StoredSearch s;
    s.No = rs.value(QStringLiteral("No")).toInt();
    s.FindDate = rs.value(QStringLiteral("FindDate")).toDateTime();
    s.FindSrcData = rs.value(QStringLiteral("FindSrcData")).toString();
    s.FindCounter = rs.value(QStringLiteral("FindCounter")).toInt();
    s.FindOption = rs.value(QStringLiteral("FindOption")).toInt();
    return s;
}

// Drops the milliseconds, so two searches stored within one second carry equal dates and the list
// order falls back to No.
QDateTime nowToSecond()
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

}  // namespace

CPhotoSearchStore::CPhotoSearchStore(const QString& albumFolder, const QString& standardFolder, const QString& standardName)
    : m_albumFolder(albumFolder), m_standardFolder(standardFolder), m_standardName(standardName)
{
    // Without an application pool both pointers stay null and IsOpen() reports false.
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool()) {
        m_find = pool->GetDatabase(albumFolder + QString::fromLatin1(CFindResultTable::kFileName));
        m_photo = pool->GetDatabase(albumFolder + QStringLiteral("Photo.mdb"));
    }
}

CPhotoSearchStore::CPhotoSearchStore(db::Database* findDb, db::Database* photoDb) : m_find(findDb), m_photo(photoDb) {}

bool CPhotoSearchStore::ListSearches(QList<StoredSearch>* out) const
{
    // Cleared first, so a failure cannot leave a caller's old rows; rows read before an error in
    // the loop do remain.
    out->clear();
    if (!m_find) return false;
    try {
        // The order matters to other methods: LoadSearch takes the last row as the most recent,
        // FindOrStoreSearch the first as the oldest.
        auto rs = m_find->openRecordset(QStringLiteral("SELECT * FROM TBL_FIND_RESULT_TREE ORDER BY FindDate, [No]"),
                                        db::RecordsetType::Snapshot, db::OptReadOnly);
        for (; !rs->isEOF(); rs->moveNext()) out->append(readRow(*rs));
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

int CPhotoSearchStore::CountSearches() const
{
    QList<StoredSearch> all;
    return ListSearches(&all) ? int(all.size()) : 0;
}

StoredSearch CPhotoSearchStore::LoadSearch(qint32 no) const
{
    QList<StoredSearch> all;
    ListSearches(&all);
    if (no < 0) no = 0;
    for (const StoredSearch& s : all)
        if (s.No == no) return s;
    // An unknown number yields a different search, so a caller that needs exactly this one must
    // compare No afterwards.
    return all.isEmpty() ? StoredSearch() : all.last();
}

bool CPhotoSearchStore::FindOrStoreSearch(StoredSearch* record, bool store, bool asNew)
{
    QList<StoredSearch> all;
    if (!record || !ListSearches(&all)) return false;
    QSet<qint32> used;
    int found = -1;
    for (int i = 0; i < all.size(); ++i) {
        // Numbers are collected before the skip below, since the search for a free number needs
        // the whole list even when asNew is set or a match was found.
        used.insert(all[i].No);
        if (asNew || found >= 0) continue;
        // A nonzero No decides alone, whatever the text; with No 0 the first row of equal text,
        // thus the oldest, is taken.
        if (record->No != 0 ? all[i].No == record->No : all[i].FindSrcData == record->FindSrcData) found = i;
    }
    if (!store) {
        *record = found >= 0 ? all[found] : StoredSearch();
        return true;
    }
    record->FindDate = nowToSecond();
    bool overwrite = found >= 0;
    if (found >= 0) {
        record->No = all[found].No;
    } else if (all.size() < kMaxSearches) {
        // With 1, 2 and 4 in use the loop stops at 3. Fewer than kMaxSearches rows are stored
        // here, so a number within 1..30 is free.
        qint32 n = 1;
        while (used.contains(n)) ++n;
        record->No = n;
    } else {
        record->No = all.first().No;
        overwrite = true;
    }
    // Both statements below bind this one list by position, so their columns must keep this order
    // with No last. The text is cut to 255 characters.
    const QVariantList values = {record->FindDate, record->FindSrcData.left(255), record->FindCounter, record->FindOption,
                                 record->No};
    try {
        if (overwrite)
            m_find->execute(QStringLiteral("UPDATE TBL_FIND_RESULT_TREE SET FindDate = ?, FindSrcData = ?, FindCounter = ?, "
                                           "FindOption = ? WHERE [No] = ?"),
                            values);
        else
            m_find->execute(QStringLiteral("INSERT INTO TBL_FIND_RESULT_TREE (FindDate, FindSrcData, FindCounter, FindOption, [No]) "
                                           "VALUES (?, ?, ?, ?, ?)"),
                            values);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CPhotoSearchStore::ensureResultTable(qint32 no)
{
    if (!m_find) return false;
    CFindResultTable t;
    t.AttachDatabase(m_find);
    const int rc = t.CreateResultTable(no);
    // An existing table counts as success, which lets a search be run again over its old result
    // table.
    return rc == 0 || rc == 31;  // 31: there already
}

bool CPhotoSearchStore::replaceResults(qint32 no, const QList<qint32>& ids)
{
    const QString name = ResultTableName(no);
    try {
        m_find->execute(QStringLiteral("DELETE * FROM %1;").arg(name));
        for (qint32 id : ids) m_find->execute(QStringLiteral("INSERT INTO %1 (PhotoID) VALUES (?)").arg(name), {id});
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// With schema "x" and no 3 the source is [x].[TBL_FIND_RESULT_NO3]; without a schema the plain
// table name is used. The left join returns a row of nulls for a stored id whose photo has since
// gone.
QString CPhotoSearchStore::BuildResultQuery(qint32 no) const
{
    const QString schema = m_find ? m_find->schema() : QString();
    const QString table = schema.isEmpty() ? ResultTableName(no) : QStringLiteral("[%1].[%2]").arg(schema, ResultTableName(no));
    return QStringLiteral("SELECT TBL_PHOTO_MAIN.* FROM %1 tbRdlt LEFT JOIN TBL_PHOTO_MAIN ON tbRdlt.PhotoID = TBL_PHOTO_MAIN.PhotoID")
        .arg(table);
}

// Text and search word must go through here with the same flags, or their comparison means
// nothing.
QString CPhotoSearchStore::Fold(const QString& text, bool caseSensitive, bool widthSensitive)
{
    QString out = widthSensitive ? text : FoldWidth(text);
    return caseSensitive ? out : out.toUpper();
}

QStringList CPhotoSearchStore::SplitWords(const QString& text)
{
    // Blank text gives an empty list, and runs of blanks give no empty words.
    QString t = text.trimmed();
    t.replace(QChar(0x3000), QLatin1Char(' '));
    return t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool CPhotoSearchStore::defaultSource(QList<QPair<qint32, QString>>* rows) const
{
    if (!m_photo) return false;
    CPhotoFolderQuery q;
    q.SetFolder(m_albumFolder);
    q.SetStandardFolder(m_standardFolder);
    q.AttachDatabase(m_photo);
    if (q.OpenItemTextUnion(m_standardName) != 0) return false;
    for (int rc = q.MoveFirst(); rc == 0; rc = q.MoveNext()) {
        qint32 id = 0;
        QString item;
        q.GetRecordsetEx()->GetFieldLong(QStringLiteral("PhotoID"), &id);
        if (q.GetRecordsetEx()->GetFieldString(QStringLiteral("Item"), &item) != 0) continue;  // null text
        rows->append({id, item});
    }
    q.CloseRecordset(0);
    return true;
}

// A photo with several matching rows appears several times in the result. An empty word is
// contained in every text and would hit all rows; SplitWords yields none. A source that fails
// gives no hits, which looks the same as finding nothing.
QList<qint32> CPhotoSearchStore::SearchWord(const QString& word, bool caseSensitive, bool widthSensitive) const
{
    QList<QPair<qint32, QString>> rows;
    const bool ok = m_source ? m_source(&rows) : defaultSource(&rows);
    QList<qint32> hits;
    if (!ok) return hits;
    const QString folded = Fold(word, caseSensitive, widthSensitive);
    for (const auto& [id, text] : rows)
        if (Fold(text, caseSensitive, widthSensitive).contains(folded)) hits.append(id);
    return hits;
}

int CPhotoSearchStore::RunSearch(qint32 no)
{
    if (!IsOpen()) return 0;
    if (no < 0) no = 0;
    ensureResultTable(no);
    const StoredSearch search = LoadSearch(no);
    const QStringList words = SplitWords(search.FindSrcData);
    if (words.isEmpty()) return 0;
    const bool cs = search.FindOption & OptionCase;
    const bool ws = search.FindOption & OptionWidth;
    QList<qint32> hits = SearchWord(words.first(), cs, ws);
    // Words are combined by photo id, not by row: photo 7 with "bridge" in one item and "north" in
    // another is a hit for "bridge north". The loop ends early once no hits are left.
    for (int i = 1; i < words.size() && !hits.isEmpty(); ++i) {
        const QList<qint32> more = SearchWord(words[i], cs, ws);
        const QSet<qint32> inMore(more.cbegin(), more.cend());
        hits.removeIf([&](qint32 id) { return !inMore.contains(id); });
    }
    StoredSearch record;
    record.No = no;
    // Looks the number up strictly, because LoadSearch may have fallen back to another search.
    // Without a match the record is cleared, and the exit below comes before the result table is
    // written.
    FindOrStoreSearch(&record, false, false);
    if (record.No == 0) return 0;  // no such search
    // The raw hits have to be in the table first, as the query below joins against it; the pruned
    // list then replaces them.
    if (!replaceResults(no, hits)) return 0;
    // Each hit once, and only photos that are still there with a photo file.
    QList<qint32> kept;
    try {
        auto rs = m_photo->openRecordset(
            QStringLiteral("SELECT DISTINCT TBL_PHOTO_MAIN.PhotoID FROM [%1].[%2] tbRdlt INNER JOIN TBL_PHOTO_MAIN ON "
                           "tbRdlt.PhotoID = TBL_PHOTO_MAIN.PhotoID WHERE LEN(TBL_PHOTO_MAIN.PhotoFileName)>0")
                .arg(m_find->schema(), ResultTableName(no)),
            db::RecordsetType::Snapshot, db::OptReadOnly);
        for (; !rs->isEOF(); rs->moveNext()) kept.append(rs->value(0).toInt());
    } catch (const db::DbError&) {
        // A failed query drops partial results too, so the table is emptied and the count becomes
        // 0.
        kept.clear();
    }
    replaceResults(no, kept);
    record.FindCounter = int(kept.size());
    // Updates the row's count and also its FindDate, so a search that was just run moves to the
    // end of the list as the most recent.
    FindOrStoreSearch(&record, true, false);
    return record.FindCounter;
}
