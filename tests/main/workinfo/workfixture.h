#pragma once
// A real work of one shipped standard edition for the work-information tests: a copy of the
// edition's standard folder (so a test can add item definitions to its item database), the
// work's "Construction.mdb" made as a new album makes it, the application's database pool over
// it, and the item definitions loaded. The pool's transaction is never committed.
#include "albumdatabasecreator.h"
#include "daodatabasepool.h"
#include "database.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "recordset.h"
#include "testenv.h"
#include "workinfopage.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <memory>

namespace workinfo {

inline const QString kStandardName = QStringLiteral("デジタル写真管理情報基準");
inline const QStringList kEditions = {QStringLiteral("平成28年3月"), QStringLiteral("令和5年3月")};

// Definitions the shipped editions lack, for pages that show them: the remarks (limit 10 for
// the row tests) in a table of its own, route name 1008 and project number 1132.
inline const QStringList kExtraItems = {
    QStringLiteral("INSERT INTO TBL_FORMAT_CATEGORY (ItemID, ItemName, InformationCategory, ConstructionInfoCategory, DBTableName, "
                   "DataType, EnableInputCharKind, EnableInputCharCount, Necessary, MultiInput, Level, SubIndex1Item) VALUES "
                   "(1044, '備考', 0, 1, 'TBL_CONSTRUCT_BIKOU', 10, 15, 10, 1, 1, 1, 101044)"),
};

class WorkFixture {
public:
    // edition: one of kEditions; extraSql runs on the copied item database first.
    explicit WorkFixture(const QString& edition, const QStringList& extraSql = {}, const QString& name = QStringLiteral("work"))
    {
        TestEnv::seedProgramFolder();
        const int n = int(kEditions.indexOf(edition));
        m_standardId = n + 1;
        m_standardFolder = TestEnv::makeFolder(name + QStringLiteral("_std%1").arg(n));
        const QString shipped = TestEnv::shippedStandardFolder(edition);
        for (const QString& f : QDir(shipped).entryList(QDir::Files)) QFile::copy(shipped + u'/' + f, m_standardFolder + f);
        m_standardDbName = kStandardName + edition;
        if (!extraSql.isEmpty()) {
            db::Database d;
            d.open(m_standardFolder + m_standardDbName + QStringLiteral(".MDB"));
            for (const QString& sql : extraSql) d.execute(sql);
            d.close();
        }
        m_folder = TestEnv::makeFolder(name + QString::number(n));
        m_ok = CAlbumDatabaseCreator::EnsureConstructionDatabase(m_folder, m_standardFolder, m_standardDbName) == 1;
        m_pool = std::make_unique<CDaoDatabasePool>();
        m_pool->OpenWorkspace();
        SetApplicationDatabasePool(m_pool.get());
        m_definitions.SetStandardFolder(m_standardFolder);
        m_definitions.SetStandardKey(m_standardDbName);
        m_ok = m_ok && m_definitions.LoadDefinitions() == 0;
        context.standardId = m_standardId;
        context.standardFolder = m_standardFolder;
        context.albumFolder = m_folder;
        context.definitions = &m_definitions;
    }
    ~WorkFixture()
    {
        SetApplicationDatabasePool(nullptr);
        m_pool.reset();
    }

    bool ok() const { return m_ok; }
    QString folder() const { return m_folder; }
    QString standardFolder() const { return m_standardFolder; }
    db::Database* database() const { return m_pool->GetDatabase(m_folder + QStringLiteral("Construction.mdb")); }
    // The value column of an item in the main table's first row (null when none).
    QVariant mainValue(qint32 item) const
    {
        return database()->scalar(QStringLiteral("SELECT ID_%1 FROM TBL_CONSTRUCT_MAIN").arg(item));
    }
    // The texts of a multi-row item in key order.
    QStringList rows(const QString& table, qint32 item, qint32 keyItem) const
    {
        QStringList out;
        auto rs = database()->openRecordset(QStringLiteral("SELECT ID_%1 FROM %2 ORDER BY No_%3").arg(item).arg(table).arg(keyItem),
                                            db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toString();
        return out;
    }
    void execute(const QString& sql, const QVariantList& params = {}) const { database()->execute(sql, params); }

    WorkInfoContext context;

private:
    int m_standardId = 0;
    QString m_standardFolder;
    QString m_standardDbName;
    QString m_folder;
    bool m_ok = false;
    std::unique_ptr<CDaoDatabasePool> m_pool;
    CItemDefinitionTable m_definitions;
};

// Answers every message with the given button and records it for the test.
class ScriptedAnswers {
public:
    explicit ScriptedAnswers(int answer = IDOK)
    {
        MessageBoxScript::clearShown();
        MessageBoxScript::set([answer](const ShownMessage& m) {
            if (m.buttons() == MB_OK) return int(IDOK);
            return answer;
        });
    }
    ~ScriptedAnswers() { MessageBoxScript::clear(); }
    QStringList texts() const { return MessageBoxScript::shownTexts(); }
};

}  // namespace workinfo
