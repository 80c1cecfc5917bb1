#pragma once
// Read-only access to the program folder's shipped data for the data tests: the built folder
// (RZ_SHIPPED_PROGRAM_DIR), its SQLite files queried directly, the catalogue's editions.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

namespace shipped {

QString programDir();

// A SQLite file opened read-only; closes on destruction.
class Db {
public:
    explicit Db(const QString& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    bool isOpen() const { return m_db != nullptr; }
    QString error() const { return m_error; }
    // Rows of a query with bound values; sets error() and gives no rows on failure.
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {});
    bool ok(const QString& sql);

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};

struct Edition {
    int standardId = 0;
    QString standardName, issueYear, classifiedName, publisherName;
    QString constructionXml, constructionDtd, photoXml, photoDtd;
    QString relFolder() const;  // <class>/<publisher>/<name>/<year>
    QString xmlFolder() const;  // program folder's XML/MakerFolder/<rel>
    QString dbFolder() const;   // program folder's XML/MakerDB/<rel>
    QString itemDb() const;     // dbFolder()/<name><year>.MDB
};

// The catalogue's standards joined with their delivery rows, in catalogue order.
QList<Edition> editions();

}  // namespace shipped
