#include "layouttableio.h"

#include "dberror.h"
#include "layoutquorlan.h"
#include "recordset.h"

namespace layoutedit {

OpenedTable::OpenedTable(int table) : m_table(table)
{
    int value = 0;
    if (LayoutQuorlan().OpenTable(table, m_rs, value) != QrOk || !m_rs)
        throw db::DbError(db::ErrTableNotFound, LayoutQuorlan().LastError());
}

OpenedTable::~OpenedTable() { LayoutQuorlan().CloseTable(m_table); }

void OpenedTable::forEach(const QVariantList& keys, const QStringList& keyColumns, const std::function<void()>& visit)
{
    if (LayoutQuorlan().SeekFirst(m_table, m_rs, keys) != QrOk) return;
    // The rows of one key follow each other from the seek position: stop at the first other key.
    for (; !m_rs->isEOF(); m_rs->moveNext()) {
        for (int i = 0; i < keys.size(); ++i)
            if (m_rs->value(keyColumns[i]).toLongLong() != keys[i].toLongLong()) return;
        visit();
    }
}

void OpenedTable::add(const std::function<void(db::Recordset&)>& fill)
{
    m_rs->addNew();
    try {
        fill(*m_rs);
        m_rs->update();
    } catch (...) {
        if (m_rs->editMode() != db::EditMode::None) m_rs->cancelUpdate();
        throw;
    }
}

QVariant columnOr(const QuorlanRecordset& rs, const QString& column, const QVariant& fallback)
{
    const QVariant v = rs->value(column);
    return v.isNull() ? fallback : v;
}

}  // namespace layoutedit
