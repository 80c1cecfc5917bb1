/*
 * Runs SQL against read-only SQLite databases and turns the edition catalogue into records that
 * know their folders. The root directory comes from an environment variable, and the catalogue and
 * edition paths are built on it. A query returns its rows as variants and leaves any failure text
 * in the shared error member, so read that before the next query replaces it.
 */
#include "shippeddata.h"

#include <sqlite3.h>

#include <QDir>

namespace shipped {

QString programDir() { return qEnvironmentVariable("RZ_SHIPPED_PROGRAM_DIR"); }

Db::Db(const QString& path)
{
    // SQLite usually hands back a handle even when opening fails, so the message is read before
    // that handle is closed. The null pointer then tells rows() the database is not open.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

Db::~Db() { sqlite3_close(m_db); }

QList<QVariantList> Db::rows(const QString& sql, const QVariantList& binds)
{
    QList<QVariantList> out;
    m_error.clear();
    if (!m_db) {
        m_error = QStringLiteral("not open");
        return out;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return out;
    }
    // SQLite numbers parameters from 1, so binds[0] fills parameter 1.
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else {
            const QByteArray b = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed
            // before the statement is stepped.
            sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
        }
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: row << QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, c))); break;
            case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: row << QVariant(); break;
            default: row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)))); break;
            }
        }
        out << row;
    }
    // Any ending other than SQLITE_DONE is an error. Rows fetched before it are still returned, so
    // a non-empty result does not prove success.
    if (rc != SQLITE_DONE) m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(st);
    return out;
}

// Steps the statement to its end and drops the rows, so a query that matches nothing still counts
// as ok.
bool Db::ok(const QString& sql)
{
    rows(sql);
    return m_error.isEmpty();
}

QString Edition::relFolder() const
{
    // Parts A, B, C and 2020 give A/B/C/2020, and itemDb() then ends in A/B/C/2020/C2020.MDB.
    return classifiedName + QLatin1Char('/') + publisherName + QLatin1Char('/') + standardName + QLatin1Char('/') + issueYear;
}
QString Edition::xmlFolder() const { return programDir() + QStringLiteral("/XML/MakerFolder/") + relFolder(); }
QString Edition::dbFolder() const { return programDir() + QStringLiteral("/XML/MakerDB/") + relFolder(); }
QString Edition::itemDb() const { return dbFolder() + QLatin1Char('/') + standardName + issueYear + QStringLiteral(".MDB"); }

QList<Edition> editions()
{
    QList<Edition> out;
    Db db(programDir() + QStringLiteral("/XML/Tree/Template/StandardList.mdb"));
    // The LEFT JOIN keeps editions without a delivery row; their four file names arrive as NULL
    // and become empty strings.
    const auto rows = db.rows(QStringLiteral(
        "SELECT S.StandardID, S.StandardName, S.IssueYear, C.PublisherClassifiedName, P.PublisherName, "
        "D.ConstructionXMLFileName, D.ConstructionDTDFileName, D.QuistalFileName, D.PhotoDTDFileName "
        "FROM TBL_STANDARD_ID_SELECT S "
        "JOIN TBL_STANDARD_ID_PUBLISHER_CLASSIFIED C ON S.PublishClassifiedID = C.PublisherClassifiedID "
        "JOIN TBL_STANDARD_ID_PUBLISHER P ON S.PublisherID = P.PublisherID "
        "LEFT JOIN TBL_STANDARD_ID_DELIVER D ON S.StandardID = D.StandardID "
        "ORDER BY S.PublishClassifiedID, S.PublisherID, S.Classified, S.\"Order\", S.MakeFormat"));
    for (const auto& r : rows) {
        Edition e;
        // Indexes follow the SELECT column order, so change both together.
        e.standardId = r[0].toInt();
        e.standardName = r[1].toString();
        e.issueYear = r[2].toString();
        e.classifiedName = r[3].toString();
        e.publisherName = r[4].toString();
        e.constructionXml = r[5].toString();
        e.constructionDtd = r[6].toString();
        e.photoXml = r[7].toString();
        e.photoDtd = r[8].toString();
        out << e;
    }
    return out;
}

}  // namespace shipped
