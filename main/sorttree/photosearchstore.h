#pragma once
// CPhotoSearchStore: the stored photo searches of a work ("FindResultList.mdb" in the album
// folder) and running them over the photo item texts of "Photo.mdb".
//
// A search is a list row (TBL_FIND_RESULT_TREE, at most 30, numbers 1..30 reused) and a result
// table TBL_FIND_RESULT_NO<n> with one row per hit photo. Both files are the pool's databases of
// the work (one engine connection), so the result table is joined with TBL_PHOTO_MAIN through the
// engine's attached database: no linked table and no connect string are made.
//
// Search semantics: the text is split into words at half- and full-width blanks; a photo is a hit
// when its item texts contain every word. Unless the search is case-sensitive, letters are
// compared upper-cased; unless it is width-sensitive, full-width letters, digits, signs and blank
// and half-width katakana (voiced marks joined) compare as their other-width forms.
//
// All values enter SQL bound. Results: the number of hits, or codes as documented. UI thread.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace db {
class Database;
}

struct StoredSearch {
    qint32 No = 0;
    QDateTime FindDate;
    QString FindSrcData;
    qint32 FindCounter = 0;
    qint32 FindOption = 0;  // bit 0 case-sensitive, bit 1 width-sensitive
};

class CPhotoSearchStore {
public:
    enum : int { kMaxSearches = 30 };
    enum : int { OptionCase = 1, OptionWidth = 2 };

    // (PhotoID, text) rows: the item texts of the photos, a photo possibly on several rows.
    using TextSource = std::function<bool(QList<QPair<qint32, QString>>* rows)>;

    // albumFolder ends in a separator; databases come from the application pool.
    CPhotoSearchStore(const QString& albumFolder, const QString& standardFolder, const QString& standardName);
    // For tests and callers that hold the databases: the store borrows them.
    CPhotoSearchStore(db::Database* findDb, db::Database* photoDb);
    // Replaces the default source (the standard's changeable photo items).
    void SetTextSource(TextSource source) { m_source = std::move(source); }

    bool IsOpen() const { return m_find && m_photo; }

    // The searches, oldest first. False when the list cannot be read.
    bool ListSearches(QList<StoredSearch>* out) const;
    int CountSearches() const;

    // The search with number no; with none, the most recent; with none at all, an empty record.
    StoredSearch LoadSearch(qint32 no) const;

    // Without store: copies the matching row (by No, or by text when No is 0) into record, or
    // clears it. With store: overwrites the matching row, or adds one under the smallest free
    // number, or with 30 stored overwrites the oldest; FindDate becomes now. asNew never matches.
    // False when the list cannot be read or written.
    bool FindOrStoreSearch(StoredSearch* record, bool store, bool asNew);

    // Runs search no and stores its hits; returns the number of hits (0 with no words).
    int RunSearch(qint32 no);

    // The query that lists the hits' photo rows, to be run on "Photo.mdb" of the pool.
    QString BuildResultQuery(qint32 no) const;

    // The ids of the photos whose text contains word (folded per the flags).
    QList<qint32> SearchWord(const QString& word, bool caseSensitive, bool widthSensitive) const;

    // The folding SearchWord applies.
    static QString Fold(const QString& text, bool caseSensitive, bool widthSensitive);
    static QStringList SplitWords(const QString& text);
    static QString ResultTableName(qint32 no) { return QStringLiteral("TBL_FIND_RESULT_NO%1").arg(no); }

private:
    bool ensureResultTable(qint32 no);
    bool replaceResults(qint32 no, const QList<qint32>& ids);
    bool defaultSource(QList<QPair<qint32, QString>>* rows) const;

    db::Database* m_find = nullptr;
    db::Database* m_photo = nullptr;
    QString m_albumFolder, m_standardFolder, m_standardName;
    TextSource m_source;
};
