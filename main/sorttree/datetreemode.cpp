/*
 * Builds and maintains the tree of shooting dates, whose folders are records in a map keyed by a
 * date packed into one number. LoadTree merges the dates of the date table with those the photos
 * carry and inserts years, months and days from the result. Recounts open a query and pass a small
 * reader that turns each row into a folder key and a count. Selecting a folder hands its date to
 * the document as text, and dropping photos writes the date to them and then recounts. Zero and
 * negative keys are folders without a date, so the methods test the sign before taking a key
 * apart.
 */
#include "datetreemode.h"
#include "argtext.h"

#include "daodatabasepool.h"
#include "daorecordsetex.h"
#include "mtreectrl.h"
#include "photodatetable.h"
#include "photofolderquery.h"
#include "sorttreedocument.h"
#include "treerefiler.h"

#include <QTreeWidgetItem>

namespace {
// Year 0 means a photo without a shooting date. LoadTree and the recounts both map rows through
// this function, so they agree on the folder.
qint32 keyOf(const DbDateTime& d) { return d.year == 0 ? qint32(kUnsortedFolder) : MakeDateKey(d.year, d.month, d.day); }

// Returns the dates in the table's sorted order, leaving out rows with year 0. When a row cannot
// be read, *error gets the code, the dates read so far are still returned and the recordset is
// still closed.
QList<DbDateTime> readDates(CPhotoDateTable* table, int* error)
{
    QList<DbDateTime> dates;
    *error = table->OpenDatesSorted(dbOpenSnapshot, dbReadOnly);
    if (*error != 0) return dates;
    if (table->GetRecordCount() > 0)
        for (int move = table->MoveFirst(); move == 0; move = table->MoveNext()) {
            DbDateTime d;
            if (const int rc = table->ReadDate(&d); rc != 0) {
                *error = rc;
                break;
            }
            if (d.year) dates << d;
        }
    table->CloseRecordset(0);
    return dates;
}
}  // namespace

// Returns 1 even when a database step failed: the code is kept in m_lastError and the tree shows
// the dates that could be read.
int CDateTreeMode::LoadTree()
{
    m_lastError = 0;
    if (!m_table || !m_root || !m_photos) return 0;
    int rc = 0;
    QList<DbDateTime> dates = readDates(m_table, &rc);
    // Used as a set; only the keys matter, the values stay 0.
    QHash<qint32, qint32> known;
    for (const DbDateTime& d : dates) known.insert(MakeDateKey(d.year, d.month, d.day), 0);
    // Dates that photos carry but the date table lacks are added to it.
    QHash<qint32, qint32> counts;
    bool added = false;
    // The photos are consulted only after a complete read of the date table. With a half-read
    // list, dates already in the table would look missing and be added again.
    if (rc == 0 && (rc = m_photos->OpenDateFolderCounts()) == 0) {
        QList<DbDateTime> missing;
        if (m_photos->GetRecordCount() > 0)
            for (int move = m_photos->MoveFirst(); move == 0; move = m_photos->MoveNext()) {
                DbDateTime d;
                qint32 n = 0;
                if ((rc = m_photos->GetDateFolderCount(&d, &n)) != 0) break;
                const qint32 key = keyOf(d);
                counts[key] += n;
                // Undated photos (key not above 0) need no table row. Entering the key in known at
                // once keeps a date from being listed twice; the inserts wait until this recordset
                // is closed.
                if (key > 0 && !known.contains(key)) {
                    known.insert(key, 0);
                    missing << DbDateTime{d.year, d.month, d.day, 0, 0, 0};
                }
            }
        m_photos->CloseRecordset(0);
        // The table follows the photos' own dates: rebuilt for the view, no change of the work.
        const CDaoDatabasePool::UnmarkedRows cache;
        // One refused date does not stop the others; m_lastError keeps the last failure.
        for (const DbDateTime& d : missing)
            if (const int add = m_table->AddDate(d); add != 0) m_lastError = add;
            else added = true;
    }
    if (rc != 0) m_lastError = rc;
    // Read again instead of appended, so the new dates come in their sorted place.
    if (added) dates = readDates(m_table, &rc);
    for (const DbDateTime& d : dates) {
        const qint32 yearKey = MakeDateKey(d.year, 0, 0);
        const qint32 monthKey = MakeDateKey(d.year, d.month, 0);
        const qint32 dayKey = MakeDateKey(d.year, d.month, d.day);
        struct Level {
            qint32 key, parent, level;
            QString text;
        };
        // Year, month, day in this order, since each level finds its parent's item through the
        // map. The first date 2005-04-12 inserts three folders; 2005-04-13 then finds year and
        // month present and inserts only its day.
        for (const Level& l : {Level{yearKey, 0, 0, QStringLiteral("%1年").arg(d.year)},
                               Level{monthKey, yearKey, 1, QStringLiteral("%1月").arg(d.month)},
                               Level{dayKey, monthKey, 2, QStringLiteral("%1日").arg(d.day)}}) {
            if (m_map.Contains(l.key)) continue;
            TreeFolderItem parent;
            m_map.Lookup(l.parent, parent);
            TreeFolderItem r;
            r.FolderNo = l.key;
            r.LevelCode = l.level;
            r.ParentFolderNo = l.parent;
            // Years carry parent 0 and hang directly under m_root, so the result of the lookup
            // matters only for months and days.
            r.hParentItem = l.parent ? parent.hItem : m_root;
            r.hItem = InsertFolder(r.hParentItem, l.text, 9, 10, l.key);
            // Only days hold photos; a day that no photo carries gets 0.
            if (l.level == 2) r.PhotoCount = counts.value(l.key);
            m_map.SetAt(l.key, r);
        }
    }
    m_map.ForEach([](const TreeFolderItem& r) {
        if (r.hItem) r.hItem->setExpanded(true);
    });
    return 1;
}

int CDateTreeMode::RefreshAllPhotoCounts()
{
    if (!m_photos) return 0;
    // Reset first, because a folder for which the queries bring no row is not written again below.
    ResetCounts();
    auto readDate = [this](qint32* f, qint32* c) {
        DbDateTime d;
        const int rc = m_photos->GetDateFolderCount(&d, c);
        *f = keyOf(d);
        return rc;
    };
    ReadCounts(m_photos->OpenDateFolderCounts(), readDate, SetPhotoCount);
    // The trash has its own query whose row is only a count, so the reader supplies the folder
    // itself.
    ReadCounts(
        m_photos->OpenDateTrashCount(),
        [this](qint32* f, qint32* c) {
            *f = kTrashFolder;
            return m_photos->GetTrashCount(c);
        },
        SetPhotoCount);
    const QList<ItemDefinition>* items = ShownPhotoItems();
    ReadCounts(m_photos->OpenDateNecessaryCounts(items), readDate, TakeOffComplete);
    // Only the active pane shows its status, so a recount in the other pane does not replace it.
    if (Document() && Document()->GetActivePaneIndex() == m_pane) ShowFolderStatus();
    return 1;
}

int CDateTreeMode::RefreshFolderPhotoCount(qint32 folder, int refreshLists)
{
    // Years, months and the root hold no photos of their own.
    const bool counted = folder != kRootFolder && !(folder > 0 && DateKeyDay(folder) == 0);
    // Stays empty for folders without photos of their own, which leaves RecountFolder no query to
    // open.
    std::function<int()> open;
    if (counted)
        open = [this, folder] {
            if (folder == kTrashFolder) return m_photos->OpenDateTrashCount();
            // The all-zero date stands for photos without a shooting date, matching keyOf.
            if (folder == kUnsortedFolder) return m_photos->OpenDateFolderCount(DbDateTime{});
            return m_photos->OpenDateFolderCount(DbDateTime{DateKeyYear(folder), DateKeyMonth(folder), DateKeyDay(folder), 0, 0, 0});
        };
    return RecountFolder(folder, refreshLists, open, [this, folder](qint32* f, qint32* c) {
        *f = folder;
        if (folder == kTrashFolder) return m_photos->GetTrashCount(c);
        DbDateTime d;
        return m_photos->GetDateFolderCount(&d, c);
    });
}

QString CDateTreeMode::StatusLabel(const TreeFolderItem& r, QTreeWidgetItem* item) const
{
    if (r.FolderNo <= 0) return FolderSummaryLabel(item->text(0));
    QString text;
    // A key above 0xFFFF has a year part. The label has no leading zeros, unlike the one in the
    // delete question: 2005年4月12日.
    if (r.FolderNo > 0xFFFF) text += QStringLiteral("%1年").arg(DateKeyYear(r.FolderNo));
    if (DateKeyMonth(r.FolderNo)) text += QStringLiteral("%1月").arg(DateKeyMonth(r.FolderNo));
    if (DateKeyDay(r.FolderNo)) text += QStringLiteral("%1日").arg(DateKeyDay(r.FolderNo));
    return text;
}

int CDateTreeMode::OnSelectFolder()
{
    const qint32 key = SelectedFolderId();
    QString text;
    // The trash text matches its key -2 read as 0xFFFFFFFE and split into 16, 8 and 8 bits: 65535,
    // 255, 254. Years, months and 未仕分け leave the text empty, which replaces the date of an earlier
    // selection.
    if (key == kTrashFolder) text = QStringLiteral("65535/255/254");
    else if (key > 0 && DateKeyDay(key))
        text = QStringLiteral("%1/%2/%3").arg(rz::argText(DateKeyYear(key)), rz::argText(DateKeyMonth(key)), rz::argText(DateKeyDay(key)));
    if (CSortTreeDocument* doc = Document()) doc->SetSelectedDateText(text);
    ShowFolderStatus();
    return 1;
}

int CDateTreeMode::DropPhotos(QTreeWidgetItem* target, const QString& photoIds)
{
    if (!m_photos || !target) return 0;
    const QList<qint32> ids = SplitPhotoIds(photoIds);
    if (ids.isEmpty()) return 1;
    const qint32 key = target->data(0, Qt::UserRole).toInt();
    // Only a day folder is a date; a year or month folder takes no photos.
    if (key > 0 && DateKeyDay(key) == 0) return 0;
    // Padded here, for example "2005/04/12", while OnSelectFolder writes "2005/4/12". 未仕分け and the
    // trash both send an empty date; the third argument of AssignDateValue tells them apart.
    const QString date = key > 0 ? QStringLiteral("%1/%2/%3")
                                       .arg(rz::argText(DateKeyYear(key), 4, 10, QChar(u'0')), rz::argText(DateKeyMonth(key), 2, 10, QChar(u'0')), rz::argText(DateKeyDay(key), 2, 10, QChar(u'0')))
                                 : QString();
    const bool fromTrash = Document() && Document()->GetDragSourceFolder() == kTrashFolder;
    if (m_photos->AssignDateValue(date, &ids, key == kTrashFolder ? 1 : 0, 0) != 0) return 0;
    // Photos leaving the trash are filed again in the other three trees too, once the date has
    // been written. A move between dates leaves those trees alone.
    if (key != kTrashFolder && fromTrash) {
        CTreeRefiler refiler(m_control, m_photos);
        refiler.RefileToCategoryTree(ids);
        refiler.RefileToCustomTree(ids);
        refiler.RefileToLocationTree(ids);
    }
    RefreshAllPhotoCounts();
    return 1;
}
