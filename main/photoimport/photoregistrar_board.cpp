// CPhotoRegistrar: registration with a blackboard or camera-memo record, and the record's
// fields turned into photo items.
#include "photoregistrar.h"

#include "cp932.h"
#include "daodatabasepool.h"
#include "daosavepoint.h"
#include "electboardreader.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "photodatabase.h"
#include "photofiling.h"
#include "photofolderquery.h"
#include "phototable.h"
#include "treenodelookup.h"
#include "workalbumside.h"
#include "workphotostore.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Items whose values are also folder names (sorting trees, delivered folders).
bool isFolderNameItem(int item)
{
    switch (item) {
    case 19: case 18: case 1: case 2: case 3: case 4: case 5: case 7: case 1042:
        return true;
    default:
        return false;
    }
}
}  // namespace

// The value is changed in place and stays changed even when the answer is false, so a caller must
// not use it after a refusal. The order matters: replacements come before the cut, because a
// full-width character takes two bytes in code page 932 and a text that fitted before may not fit
// after. The character checks then judge the text as it would be stored. Without a store no
// definition is found, which counts as a missing item.
bool CPhotoRegistrar::CheckItemValue(QString& value, const QString& itemId)
{
    const ItemDefinition* def = m_store ? m_store->FindItem(itemId.toInt(), CItemDefinitionTable::kPhotoInformation) : nullptr;
    if (!def) {
        infoPartial = 1;  // the active standard has no such item
        return false;
    }
    const CInputChecker checker;
    if (checker.HasForbiddenChars(value)) {
        checker.ReplaceForbiddenCharsInPlace(&value);
        forbiddenReplaced = 1;
    }
    // A blackboard text never becomes a path: "/", "\", ":" and the like turn full-width.
    if (isFolderNameItem(itemId.toInt()) && CInputChecker::HasFileNameChars(value)) {
        CInputChecker::ReplaceFileNameChars(&value);
        forbiddenReplaced = 1;
    }
    // The sign of the count is ignored, and bit 0x08 doubles it: a count of 127 allows 127 bytes
    // without the bit and 254 with it. A count of 0 means no cut at all.
    int maxBytes = qAbs(int(def->EnableInputCharCount));
    if (def->EnableInputCharKind & 0x08) maxBytes *= 2;
    if (maxBytes > 0) ShortenItemText(value, maxBytes);
    // What code page 932 cannot hold cannot be delivered either (a record is code page 932, so
    // only an undecodable byte of a foreign reader comes here).
    if (cp932::hasNonCp932(value)) {
        infoPartial = 1;
        return false;
    }
    // Only the low byte selects character kinds. 0 and 0x0F both skip the kind check, so any other
    // combination is what can refuse a value here.
    const unsigned kinds = def->EnableInputCharKind & 0xFF;
    if (kinds != 0 && kinds != 0x0F && checker.CheckCharKind(kinds, value) != 0) {
        infoPartial = 1;
        return false;
    }
    return true;
}

bool CPhotoRegistrar::AcceptItemValue(const QString& itemId, QString& value, QMap<qint32, QString>& map)
{
    TrimBlanks(value);
    // An empty value is no partial import: it returns before CheckItemValue can set infoPartial.
    // On success the caller's string holds the cleaned text, the same text that goes into the map.
    if (value.isEmpty()) return false;
    if (!CheckItemValue(value, itemId)) return false;
    map.insert(itemId.toInt(), value);
    return true;
}

// Works in three stages: the record's fields are gathered into map without touching the database,
// then the folders are looked up, then the photo's rows are written under one savepoint. The map
// must be complete before the second stage, since the custom folder is chosen from it.
int CPhotoRegistrar::ApplyElectBoardInfo(int photoId, const ElectBoardInfo* record)
{
    if (!record || !m_store) return 0;
    const ElectBoardInfo& r = *record;
    QMap<qint32, QString> map;
    QString levels[5];
    int depth = 0;
    bool broken = false;
    QStringList reserves;

    struct Level {
        uint32_t bit;
        const char* item;
        QString text;
    };
    const Level classification[5] = {{kBoardMajorCategory, "19", BoardText(r.majorCategory)},
                                     {kBoardPhotoSection, "18", BoardText(r.photoSection)},
                                     {kBoardWorkType, "1", BoardText(r.workType)},
                                     {kBoardKind, "2", BoardText(r.kind)},
                                     {kBoardSubKind, "3", BoardText(r.subKind)}};
    // depth counts the accepted levels from the top without a gap, and only those form the folder
    // path. Levels below a gap are still kept as items. With 19 and 18 filled, 1 empty and 2
    // filled, depth is 2 and the photo goes to the folder of 18, while item 2 is stored all the
    // same.
    for (int k = 0; k < 5; ++k) {
        QString value = classification[k].text;
        if ((r.flags & classification[k].bit) && AcceptItemValue(QLatin1String(classification[k].item), value, map)) {
            if (!broken) {
                levels[k] = value;
                ++depth;
            }
        } else {
            broken = true;
        }
    }

    QString title = BoardText(r.title);
    if (!((r.flags & kBoardTitle) && AcceptItemValue(QStringLiteral("4"), title, map))) {
        // The link level doubles as the item number, so level 2 copies item 2. This reads what the
        // classification loop put into the map and so has to follow it; an accepted title of the
        // record's own wins.
        const int link = m_settings.photoTitleLinkLevel;
        if (link >= 1 && link <= 3 && map.contains(link)) map.insert(4, map.value(link));
    }

    const int reserveCount = r.reserveTexts ? BoardReserveCount(r) : 0;
    for (int i = 0; i < reserveCount; ++i) {
        QString text = BoardText(r.reserveTexts[i]);
        TrimBlanks(text);
        // Checked directly rather than through AcceptItemValue: the map holds one value per item
        // number, so several reserve texts under 250 would leave only the last.
        if (!text.isEmpty() && CheckItemValue(text, QStringLiteral("250"))) reserves << text;
    }

    qint32 location = -1;
    QString place = BoardText(r.location);
    const bool havePlace = (r.flags & kBoardLocation) && AcceptItemValue(QStringLiteral("5"), place, map);

    struct Flag {
        qint32 item;
        uint32_t bit;
        uint8_t value;
        const char* fallback;
    };
    // The record's own flag wins. Without it the fallback is written only where the definition has
    // Necessary 0; otherwise the item is left as it stands. For a record without the frequency bit
    // that means "1" for item 1412.
    for (const Flag& f : {Flag{1085, kBoardRepresentative, r.representative, "0"}, Flag{1412, kBoardFrequency, r.frequency, "1"}}) {
        const ItemDefinition* def = m_store->FindItem(f.item, CItemDefinitionTable::kPhotoInformation);
        if (!def || def->EnableChange != 1) continue;
        if (r.flags & f.bit) map.insert(f.item, f.value ? QStringLiteral("1") : QStringLiteral("0"));
        else if (def->Necessary == 0) map.insert(f.item, QString::fromLatin1(f.fallback));
    }

    const int measureCount = r.measurements ? BoardMeasureCount(r) : 0;
    QString measured;
    for (int i = 0; i < measureCount; ++i) {
        const ElectBoardMeasurement& m = r.measurements[i];
        QString s;
        if (m.flags & kMeasureItem) s += BoardText(m.item);
        if (m.flags & kMeasureSymbol) s += BoardText(m.symbol);
        // The brackets and both labels are written even when their fields are missing, so the
        // parts keep their places. Item A, symbol W, unit mm, design 100 and actual 101 give
        // "AW(mm),設計値 100,実測値 101".
        s += QStringLiteral("(%1)").arg(m.flags & kMeasureUnit ? BoardText(m.unitName) : QString());
        s += QStringLiteral(",設計値 ") + (m.flags & kMeasureDesign ? BoardText(m.designValue) : QString());
        s += QStringLiteral(",実測値 ") + (m.flags & kMeasureActual ? BoardText(m.measuredValue) : QString());
        // The limit leaves one byte for the joining comma: 200 bytes plus 53 pass and make 254,
        // 200 plus 54 do not. A measurement that does not fit is skipped rather than ending the
        // loop, so a shorter one after it may still get in.
        if (cp932::byteLength(measured) + cp932::byteLength(s) >= 254) {
            textShortened = 1;
            continue;
        }
        measured = measured.isEmpty() ? s : measured + u',' + s;
        // Called on each round with the whole text so far, so the map entry is replaced by the
        // longer one, and the cleaned text is what the next measurement is joined to.
        AcceptItemValue(QStringLiteral("7"), measured, map);
    }

    QString note = BoardText(r.contractorNote);
    if (r.flags & kBoardContractorNote) AcceptItemValue(QStringLiteral("1042"), note, map);

    const QString folder = m_settings.albumFolder;
    CDaoDatabase* database = GetPooledFolderDatabase(folder, CPhotoTable::kFileName);
    if (!database) return 25;
    if (failed(kStepBoardInfo)) return 0;
    // The folders first: they open the tree databases, which ends any savepoint of the pool.
    CTreeNodeLookup lookup(1, folder);
    qint32 folderNos[5] = {0, 0, 0, 0, 0};
    if (depth > 0 && lookup.FindCategoryNode(levels, folderNos) != 1) return 0;
    if (havePlace && (!lookup.FindPhotoPoint(place, &location) || location < 0)) return 0;
    CustomNodePath custom;
    if (lookup.FindCustomNode(map, &custom) != 1) return 0;

    // The photo's own rows as one step: a failure keeps none of it.
    CDaoSavepoint savepoint(database);
    // The photo goes into the deepest folder of the unbroken path: depth 2 uses folderNos[1]. Each
    // failure from here on returns before Release.
    if (depth > 0 && MovePhotoToAssortFolder(folder, photoId, folderNos[depth - 1]) != 0) return 0;
    const QString idText = QString::number(photoId);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (m_store->ItemValues()->SetPhotoItemValue(idText, QString::number(it.key()), it.value(), 0, 1) != 0) return 0;
    if (location >= 0 && SetPhotoPositionFolder(folder, photoId, location) != 0) return 0;
    if (!reserves.isEmpty()) {
        CPhotoDataBase photos;
        photos.AttachDatabase(database);
        if (photos.AddDivisionReserve(reserves, photoId) != 0) return 0;
    }
    // deepestLevel is bounded to 0..9 before it is used as an index; a folder number of 0 or less
    // means no move.
    const qint32 customFolder = custom.levels[size_t(qBound(0, custom.deepestLevel, 9))].folderNo;
    if (customFolder > 0 && MovePhotoToCustomFolder(folder, photoId, customFolder) != 0) return 0;
    if (savepoint.Release() != 0) return 0;
    // A photo whose file is not in the album folder is not shown.
    const QString file = m_store->GetPhotoFileName(idText);
    // An empty stored name leaves only the folder path, which is no file, so such a photo is
    // hidden too. The outcome of hiding does not change the result, as the rows are already
    // released.
    if (!QFileInfo(folder + file).isFile()) {
        CPhotoDataBase photos;
        photos.AttachDatabase(database);
        photos.SetPhotosHidden({photoId}, 1);
    }
    return 1;
}

// Two separate steps: the registration under its own savepoint, then the record's information. The
// second cannot share the first's savepoint, because its folder lookups open the tree databases
// and would end it.
bool CPhotoRegistrar::RegisterPhotoFileWithInfo(const QString& source, int treeMode, const ElectBoardInfo* record)
{
    m_lastFailure.clear();
    if (!m_store || !record) return false;
    CDaoDatabase* database = GetPooledFolderDatabase(m_settings.albumFolder, CPhotoTable::kFileName);
    if (!database) {
        m_lastFailure = QStringLiteral("写真データベース（Photo.mdb）を開けません。");
        return false;
    }
    CDaoSavepoint savepoint(database);
    NewPhotoFiles photo;
    // photo is captured by reference, so the files removed are whatever had been filled in when
    // the failure came. An empty message records the reason without showing a box.
    auto fail = [&](const QString& why, const QString& message) {
        savepoint.Rollback();
        removeNewFiles(photo);
        m_lastFailure = why;
        if (!message.isEmpty()) MessageBoxEx(message, MB_OK | MB_ICONERROR);
        return false;
    };
    if (!addRowWithFiles(source, false, &photo, fail)) return false;
    const int photoId = photo.photoId;
    const QString& idText = photo.idText;
    const QString& stored = photo.stored;
    const PreparedSmallImage& prepared = photo.prepared;
    // From the copy, which keeps the source's time: the name may lead elsewhere by now.
    if (failed(kStepDate) || !SetShootingDateItem(photo.target, idText))
        return fail(QStringLiteral("撮影日を書き込めませんでした。"), QStringLiteral("撮影日情報のファイル取り込みに失敗しました。"));
    // Runs after SetShootingDateItem so that the tree's selection replaces the file's own date.
    // "2024/5/3" is passed on as it is; the marker for no selection becomes an empty date.
    if (treeMode == 2) {
        const QString date = m_settings.selectedDate == QLatin1String("65535/255/254") ? QString() : m_settings.selectedDate;
        CPhotoFolderQuery photos;
        photos.AttachDatabase(database);
        const QList<qint32> ids{photoId};
        if (photos.AssignDateValue(date, &ids, 0, 0) != 0) return fail(QStringLiteral("選択した撮影日を書き込めませんでした。"), {});
    }
    const QString title = TitleFromFileName(source);
    if (failed(kStepFiles) ||
        m_store->SetPhotoFiles(idText, QFileInfo(source).absolutePath(), QFileInfo(source).fileName(), stored, title, GetPixelCount()) != 0)
        return fail(QStringLiteral("写真のファイル情報を書き込めませんでした。"), {});
    if (failed(kStepVisible) || m_store->MovePhotoToFolderEnd(idText, -1, -1) != 0)
        return fail(QStringLiteral("写真を仕分けできませんでした。"), {});
    if (savepoint.Release() != 0) return fail(QStringLiteral("写真情報を確定できませんでした。"), {});
    noteUnread(QFileInfo(source).fileName(), prepared);
    noteKind(QFileInfo(source).fileName(), prepared);
    // Noted only once the savepoint is released, so a registration that was rolled back never
    // appears among the run's photos.
    m_runPhotos.append({photoId, photo.target, photo.small});

    // The photo is already committed to the pool's transaction here, so this failure removes
    // neither its rows nor its files, and fail must not be used.
    if (ApplyElectBoardInfo(photoId, record) == 0) {
        m_lastFailure = QStringLiteral("写真情報の設定に失敗しました。");
        MessageBoxEx(QStringLiteral("写真情報の設定に失敗しました。"), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
