#pragma once
// CStandardConverter: a work's "Photo.mdb" and "Construction.mdb" rebuilt for another delivery
// standard.
//
// Run builds fresh databases of the new standard in "<data folder>/ChgStandard" and fills them
// from the work's databases item by item (value rules: standardconverter_values.cpp); the
// work's own files are only read. Values the new standard cannot take are kept aside in the new
// TBL_PHOTO_NOT_CONVERT / TBL_CONSTRUCT_NOT_CONVERT, together with the values kept aside by
// earlier changes that this one cannot bring back, so a later change can still bring them back.
// A value is never dropped without a trace: what cannot be written where it belongs is kept
// aside, and a write that fails ends the run with 2.
//
// CommitChange puts the new files in place: the commit point is "ChgStandard/commit.ini" (written
// whole), after which each new file replaces the work's whole (written beside it, then renamed).
// A run or commit stopped at any point (a failure, or the process killed) leaves the work on
// the old standard, or, once the commit point is written, on the new one after
// RecoverInterruptedChange, which the opening of a work calls before it reads the databases.
//
// Results: 0 done; 1 cancelled by the user; 2 failed. The converter shows the shortening
// question and the cancel question of the progress window, and messages 62665/62666/62664 about
// the work folder; every other failure is only returned. UI thread; one object per change.
#include "itemdefinition.h"
#include "notconvertrecord.h"
#include "photonotconvertrecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {
class Database;
}

class CStandardConverter {
public:
    enum : int { kDone = 0, kCancelled = 1, kFailed = 2 };
    static inline const QString kWorkFolderName = QStringLiteral("ChgStandard");
    static inline const QString kCommitFile = QStringLiteral("commit.ini");

    CStandardConverter();
    virtual ~CStandardConverter();

    // Item database name ("<StandardName><IssueYear>", without ".MDB") and its folder. 0; 2 when
    // either is empty (nothing is kept).
    int SetOldStandard(const QString& dbName, const QString& dbFolder);
    int SetNewStandard(const QString& dbName, const QString& dbFolder);
    // The work's data folder ("Photo.mdb", "Construction.mdb").
    void SetDataFolder(const QString& folder);
    QString GetWorkFolder() const { return m_workFolder; }

    // The shortening question: (old item name, new limit) -> 0 cut, 1 cut all, 2 cancel. Default:
    // CStandardShortenDlg.
    using ShortenQuestion = std::function<int(const QString& itemName, qint32 limit)>;
    void SetShortenQuestion(ShortenQuestion question) { m_shortenQuestion = std::move(question); }
    // Asked between photos: true to stop (the user confirmed the cancel). Default: the progress
    // window's cancel button with question 62663.
    using CancelCheck = std::function<bool()>;
    void SetCancelCheck(CancelCheck check) { m_cancelCheck = std::move(check); }
    // Whether a progress window is shown (tests without a main window switch it off).
    void SetShowProgress(bool on) { m_showProgress = on; }

    int Run();
    // After Run gave 0 and the work's databases were let go: the commit point written (with the
    // new standard's id, name and folder), then the new files moved over the work's. 0 the work
    // is on the new standard; 2 it could not be done: the work's files are as before and the
    // commit point is gone.
    int CommitChange(qint32 newStandardId);
    // Closes what is open and removes the work folder (62664 when it cannot be removed).
    void Cleanup();

    // What a change stopped by a kill left in the data folder. 0 nothing was left; 1 a change past
    // its commit point was finished (the work is on the new standard: *id, *dbName and *dbFolder
    // tell which; the caller records it as the work's standard); 2 a change before its commit
    // point was thrown away (the work is on the old standard); 3 the finishing failed (the work
    // folder is kept for the next try). After 1 the caller records the standard and then calls
    // DropWorkFolder.
    static int RecoverInterruptedChange(const QString& dataFolder, qint32* id = nullptr, QString* dbName = nullptr,
                                        QString* dbFolder = nullptr);
    // Removes the work folder, its commit point first. 0; 2 it could not be removed.
    static int DropWorkFolder(const QString& dataFolder);
    // Finishes a change whose commit point is written (RecoverInterruptedChange uses it): 0; 2.
    static int FinishCommittedChange(const QString& dataFolder);

    // Text forms of values by Jet DataType (kept values, shortening).
    static QString ValueToText(const QVariant& value, int dataType);
    static QVariant TextToValue(const QString& text, int dataType);
    // Characters as the text checker counts them (a double-byte character once).
    static int CharCount(const QString& text);
    // The first limit characters, never splitting a character.
    static QString CutChars(const QString& text, int limit);

    // What the last run kept aside (for the tests and the report): photo and work rows written
    // into the new tables of values not converted.
    int KeptPhotoValueCount() const { return m_keptPhotoTotal; }
    int KeptWorkValueCount() const { return m_keptWorkTotal; }
    // Why the last run failed; empty after success.
    QString LastError() const { return m_lastError; }

    // The working state of a run (standardconverter_p.h).
    struct Table;
    struct Side;
    struct ItemPlan;

private:
    struct Def {
        ItemDefinition d;
        bool takesPart = false;
    };
    class Progress;

    int prepareWorkFolder();
    int loadDefinitions(const QString& dbName, const QString& dbFolder, QList<Def>* defs);
    int createNewDatabases();
    int convertPhotos();
    void carryUnchanged(Side& side, db::Database& oldDb, db::Database& newDb);
    int convertWork();
    int adjustFlagItems(db::Database& oldDb, db::Database& newDb);
    int updateNecessaryFlags(db::Database& newDb);
    int copySideTables(db::Database& oldDb, db::Database& newDb);
    // Value rules, one photo (photoId) or the work (photoId 0, work true).
    int convertGroup(Side& side, qint32 photoId);
    int convertItem(Side& side, qint32 photoId, const Def& oldDef, const Def& newDef);
    void keepItem(Side& side, qint32 photoId, const Def& oldDef);
    void keepRow(Side& side, qint32 photoId, const Def& oldDef, const QList<qint32>& keys, const QVariant& value);
    int carryBack(Side& side, qint32 photoId);
    int flushGroup(Side& side, qint32 photoId);
    const Def* counterpart(const Def& oldDef) const;
    const ItemPlan& plan(Side& side, const Def& oldDef);
    const Def* newDefinition(qint32 itemId, qint16 category) const;
    int fail(const QString& why);

    QString m_oldName, m_oldFolder, m_newName, m_newFolder;
    QString m_dataFolder, m_workFolder;
    bool m_ownsWorkFolder = false;
    bool m_constructionMade = false;
    bool m_convertWork = false;
    QList<Def> m_oldDefs, m_newDefs;
    qint32 m_shortenAnswer = 0;
    ShortenQuestion m_shortenQuestion;
    CancelCheck m_cancelCheck;
    bool m_showProgress = true;
    int m_keptPhotoTotal = 0;
    int m_keptWorkTotal = 0;
    QString m_lastError;
    std::unique_ptr<Progress> m_progress;
};
