#pragma once
// The photo-check settings of a delivery standard ("Check.ini" in its database folder): per photo
// division (KUBUN) whether work type, kind and sub-kind must, may or need not be filled in, and
// whether the frequent-submission check is on. Loaded by CItemDefinitionTable.
#include <QList>
#include <QString>
#include <QStringList>

enum PhotoCheckNecessity : int {
    DF_NECESSARY = 0,
    DF_OPTIONAL = 1,
    DF_UNNECESSARY = 2,
    DF_INVALID = -1,
};

struct PhotoCheckEntry {
    QString division;              // KUBUN
    int workTypeNecessity = 0;     // KOUSYU
    int kindNecessity = 0;         // SYUBETU
    int subKindNecessity = 0;      // SAIBETU
};

struct PhotoCheckSettings {
    int frequentSubmissionFlag = 0;  // FREQUENTSUBMITCHECKFLAG/check
    QString constructionWord;        // "工事" once loaded
    QStringList otherKinds;          // "測量", "調査", "地質", "広報", "設計", "その他" once loaded
    QList<PhotoCheckEntry> entries;

    // The entry of a division (exact text), or null.
    const PhotoCheckEntry* find(const QString& division) const;
};

// "DF_NECESSARY" 0, "DF_OPTIONAL" 1, "DF_UNNECESSARY" 2; anything else -1 (exact, case counts).
int ParseNecessity(const QString& text);
