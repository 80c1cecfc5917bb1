#pragma once
// CPhotoNecessaryFlags: the two stored flags of a photo row that the trees and the photo list
// show without recomputing them - NecessaryItemInput (every necessary photo item of the standard
// is filled in and the photo is inside the "Check.ini" scope) and ExistReferencePic (the photo
// has a reference picture) - computed in bulk or for one photo, the per-folder counts of
// complete photos, and whether a photo holds any entered photo item.
//
// The necessary items are the definitions CItemDefinitionTable::CollectNecessaryItems gives; the
// scope is the standard's PhotoCheckSettings, or null for no scope. The flag is only ever set by
// the updates; the callers clear it first (all photos or the one photo).
//
// Values from "Check.ini" and the item definitions' default values are bound to the statements,
// never written into them; table names from the standard are taken only when they are plain
// names (2 otherwise). Without an attached database each operation borrows the pool's Photo.mdb
// for the call, so the flags change inside the work-long transaction. A refused statement (29)
// leaves the flags as they were before it. Results are the codes of daoresult.h. UI thread only.
#include "itemdefinition.h"
#include "photochecksettings.h"
#include "photofolderquery.h"

#include <QVariantList>

class CPhotoNecessaryFlags : public CPhotoFolderQuery {
public:
    ~CPhotoNecessaryFlags() override = default;

    int ClearNecessaryFlags();
    int ClearNecessaryFlagOfPhoto(qint32 photoId);
    // Sets the flag to 1 on every photo with a file whose necessary items of TBL_PHOTO_MAIN are
    // filled in (a date not Null, any other value neither Null nor empty), that has no row with
    // all its necessary items empty in the items' other tables, and that lies in the scope.
    // 2 null items; the statement's code.
    int UpdateNecessaryFlags(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope);
    int UpdateNecessaryFlagOfPhoto(const QList<ItemDefinition>* items, qint32 photoId, const PhotoCheckSettings* scope);
    // Clears every flag, sets them anew and leaves the per-folder counts of flagged photos of one
    // tree open (read with the Get...FolderCount readers; close with CloseRecordset(1)).
    // 2 null items; else the code of opening the counts.
    int RefreshNecessaryCategoryCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope);
    int RefreshNecessaryCustomCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope);
    int RefreshNecessaryPositionCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope);
    int RefreshNecessaryDateCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope);
    // Recomputes one photo's flag; changed (optional) becomes 1 when it differs from before,
    // value (optional) the new flag. 2 null items; 92 no such photo; the codes of the steps.
    int RecheckNecessaryFlag(qint32 photoId, const QList<ItemDefinition>* items, int* changed, qint16* value,
                             const PhotoCheckSettings* scope);
    // The scope's condition on TBL_PHOTO_MAIN with "?" for its texts, whose values are appended
    // to params in order: one of the other kinds; or (frequent-submission check on) the
    // construction word with item 1412 not "1"; or the construction word (with the check: and
    // item 1412 "1") and one of the entries' divisions with each level the entry marks necessary
    // filled in. 0; 2 a null argument.
    static int BuildNecessaryScopeCondition(const PhotoCheckSettings* scope, QString* condition, QVariantList* params);

    int ClearReferencePicFlag(qint32 photoId);
    // Sets ExistReferencePic to 1 when the definition's table holds a non-empty value of the item
    // for the photo. 2 a table name that is not a plain name.
    int UpdateReferencePicFlags(ItemDefinition definition, qint32 photoId);
    // The condition "the definition's table holds a non-empty value of the item for the photo",
    // the photo's id bound once at its "?". 0; 2 a table name that is not a plain name.
    static int ReferencePicCondition(const ItemDefinition& definition, QString* condition);

    // 1 when any changeable photo item of the photo holds a value (a date at all, a number other
    // than 0, a text other than the item's default), read from the standard's item database in
    // GetStandardFolder(); 0 otherwise and whenever it cannot tell (no name, no definitions, a
    // refused query).
    int HasEnteredPhotoItems(qint32 photoId, const QString& standardName);
    // "TBL_PHOTO_MAIN.PhotoID In (SELECT <T>.PhotoID FROM <T> WHERE <terms>)" for a group of
    // definitions of one table T; the default values are appended to params. 0; 1 empty group;
    // 2 a null argument or a table name that is not a plain name.
    static int BuildEnteredValueCondition(const QList<ItemDefinition>* group, QString* condition, QVariantList* params);

private:
    int updateFlags(const QList<ItemDefinition>* items, bool onePhoto, qint32 photoId, const PhotoCheckSettings* scope);
    int refreshCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope,
                      int (CPhotoFolderQuery::*openCounts)(const QList<ItemDefinition>*));
    int execute(const QString& sql, const QVariantList& params = {});
    int readFlag(qint32 photoId, bool clear, qint16* flag);
};
