/*
 * Finds, counts, writes and deletes item rows by walking a recordset and comparing its key columns
 * with the request. The reading walks compare the parent keys and fill in the last key from the
 * row, while SetValue and DeleteRow compare all given keys. FindRow sets the position from which
 * FindRowNext goes on, so another operation on the same recordset in between breaks the walk.
 * FindRowNext also needs the rows sorted by key, because it stops at the first row of another
 * parent.
 */
#include "itemtablerows.h"

#include "recordset.h"

#include <algorithm>
#include <iterator>

namespace {

// Bounds the count to the nine entries of Keys, whatever the request says.
int keyCount(const ItemValueRecord* r) { return qBound<int>(0, r->KeyCount, 9); }

// Compares key columns from..to (1-based) of the current row with the request. *failed is set
// when a column could not be read (the comparison goes on with the next key).
bool keysEqual(const CDaoRecordsetEx* rs, const ItemValueRecord* r, int from, int to, bool* failed)
{
    bool equal = true;
    for (int k = from; k <= to; ++k) {
        qint32 v = 0;
        if (rs->GetFieldLong(r->Definition.keyColumn(k), &v) != DAO_OK) {
            *failed = true;
            equal = false;
            continue;
        }
        // A mismatch ends the comparison at once, so an unreadable column behind it goes
        // unnoticed. The failure flag is only ever set here; callers must clear it for each row.
        if (v != r->Keys[k - 1]) return false;
    }
    return equal && !*failed;
}

// With one key or none there is no parent column to compare, and every row belongs to the parent.
// A row with an unreadable parent key does not.
bool underParent(const CDaoRecordsetEx* rs, const ItemValueRecord* r)
{
    bool failed = false;
    return keysEqual(rs, r, 1, keyCount(r) - 1, &failed);
}

int readLastKey(const CDaoRecordsetEx* rs, ItemValueRecord* r)
{
    const int n = keyCount(r);
    if (n < 1) return DAO_OK;
    return rs->GetFieldLong(r->Definition.keyColumn(n), &r->Keys[n - 1]);
}

bool atFirstRow(CDaoRecordsetEx* rs) { return rs->GetRecordCount() > 0 && rs->MoveFirst() == DAO_OK; }

}  // namespace

namespace ItemTableRows {

// A single-row item overwrites the first row. Otherwise the scan looks for a row with equal keys
// and gathers, on the way, the largest numbers needed to append one.
int SetValue(CDaoRecordsetEx* rs, ItemValueRecord* request, const NewRowStep& newRow)
{
    const ItemDefinition& def = request->Definition;
    const bool hasRows = atFirstRow(rs);
    if (hasRows && def.MultiInput != 1) return WriteItemValueColumn(rs, def.ItemID, def.DataType, request->ValueBuffer);

    const int n = keyCount(request);
    qint32 largest[9] = {};
    bool seen[9] = {};
    bool lastFailed = false;
    if (hasRows) {
        for (int rc = DAO_OK; rc == DAO_OK; rc = rs->MoveNext()) {
            bool failed = false, equal = true;
            for (int k = 1; k <= n; ++k) {
                qint32 v = 0;
                if (rs->GetFieldLong(def.keyColumn(k), &v) != DAO_OK) {
                    failed = true;
                    equal = false;
                    continue;
                }
                // A mismatch breaks off below, so a column is measured only in rows whose earlier
                // keys agree. For keys 5, -1 and rows (4, 9), (5, 1), (5, 2) the last column's
                // largest is 2 and the new row gets 3; the 9 is not seen.
                if (!seen[k - 1] || v > largest[k - 1]) largest[k - 1] = v;
                seen[k - 1] = true;
                if (v != request->Keys[k - 1]) {
                    equal = false;
                    break;
                }
            }
            lastFailed = failed;
            if (equal && !failed) return WriteItemValueColumn(rs, def.ItemID, def.DataType, request->ValueBuffer);
        }
        if (lastFailed) return DAO_FAILED;
    }

    // The numbers are worked out in a copy, so a failed write leaves the -1 in the request and it
    // can be sent again.
    qint32 keys[9];
    std::copy(std::begin(request->Keys), std::end(request->Keys), keys);
    int rc = rs->AddNewRecord();
    const bool added = rc == DAO_OK;
    if (rc == DAO_OK && newRow) rc = newRow(rs);
    for (int k = 1; rc == DAO_OK && k <= n; ++k) {
        // A column never measured has no rows under this parent yet, and numbering starts at 1.
        if (keys[k - 1] == -1) keys[k - 1] = seen[k - 1] ? largest[k - 1] + 1 : 1;
        rc = rs->SetFieldLong(def.keyColumn(k), keys[k - 1]);
    }
    if (rc == DAO_OK) rc = WriteItemValueColumn(rs, def.ItemID, def.DataType, request->ValueBuffer);
    // A row added for a value that was refused would stay behind empty: take it out again.
    if (added && rc != DAO_OK) rs->Delete();
    if (rc == DAO_OK) std::copy(std::begin(keys), std::end(keys), request->Keys);
    // A dynaset shows an added row at its end; read the rows again so that the rows of one parent
    // stay together in key order for the row walks.
    try {
        rs->GetRecordset()->requery();
    } catch (...) {
        // An earlier error takes precedence. When this code is returned, the value has already
        // been written.
        if (rc == DAO_OK) rc = DAO_REQUERY_FAILED;
    }
    return rc;
}

// For a single-row item the result is DAO_OK even when the table is empty, so success does not
// prove that a row exists.
int FindRow(CDaoRecordsetEx* rs, ItemValueRecord* request)
{
    if (!atFirstRow(rs)) return request->Definition.MultiInput == 1 ? DAO_READ_FAILED : DAO_OK;
    if (request->Definition.MultiInput != 1) return DAO_OK;
    for (int rc = DAO_OK; rc == DAO_OK; rc = rs->MoveNext())
        if (underParent(rs, request)) return readLastKey(rs, request);
    return DAO_READ_FAILED;
}

int FindRowNext(CDaoRecordsetEx* rs, ItemValueRecord* request)
{
    const int rc = rs->MoveNext();
    if (rc != DAO_OK) return rc;
    if (!underParent(rs, request)) return DAO_FAILED;
    return readLastKey(rs, request) == DAO_OK ? DAO_OK : DAO_FAILED;
}

// Scans the whole recordset and ends past the last row; a walk must start again with FindRow
// afterwards.
int CountRows(CDaoRecordsetEx* rs, const ItemValueRecord* request)
{
    if (!atFirstRow(rs)) return 0;
    int count = 0;
    for (int rc = DAO_OK; rc == DAO_OK; rc = rs->MoveNext())
        if (underParent(rs, request)) ++count;
    return count;
}

qint32 FindRowByKey(CDaoRecordsetEx* rs, qint32 keyItem, const ItemValueRecord* request, int n)
{
    if (!request || n < 1) return -1;
    // The walk overwrites the last key, so it runs on a copy and the caller's request stays
    // unchanged.
    ItemValueRecord copy = *request;
    if (FindRow(rs, &copy) != DAO_OK) return -1;
    // FindRow has already reached row 1, so n = 3 takes two further steps.
    for (int i = 1; i < n; ++i)
        if (FindRowNext(rs, &copy) != DAO_OK) return -1;
    const int levels = qBound<int>(0, copy.Definition.Level, 9);
    // Only the last given key was read from the row; the keys before it are the request's own,
    // which the match has shown to be equal.
    for (int k = 1; k <= levels; ++k)
        if (copy.Definition.SubIndexItem[k - 1] == keyItem) return copy.Keys[k - 1];
    return -1;
}

int DeleteRow(CDaoRecordsetEx* rs, const ItemValueRecord* request, int noRow)
{
    const bool hasRows = atFirstRow(rs);
    if (request->Definition.MultiInput != 1) return hasRows ? rs->Delete() : noRow;
    if (!hasRows) return noRow;
    bool lastFailed = false;
    for (int rc = DAO_OK; rc == DAO_OK; rc = rs->MoveNext()) {
        bool failed = false;
        const bool equal = keysEqual(rs, request, 1, keyCount(request), &failed);
        // Only the last row's state survives the loop, and it decides between DAO_FAILED and
        // noRow.
        lastFailed = failed;
        if (equal) return rs->Delete();
    }
    return lastFailed ? DAO_FAILED : noRow;
}

}  // namespace ItemTableRows
