#pragma once
// Shared pieces of the delivered-set importer's source files.
#include "deliveredsetimporter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <future>

namespace setimport {
inline constexpr char kRunError[] = "納品データ読込み処理中にエラーが発生しました。\r\n処理を中断します。";
inline constexpr char kStopQuestion[] = "納品データ読込み処理を中断します。\r\n宜しいですか？";
inline constexpr char kNoItem[] = "作成中納品データに、項目がありません。";
inline constexpr qint32 kPhotoElement = 12600;
inline constexpr qint32 kMediumNumber = 1096;
inline constexpr qint32 kPhotoFileName = 1125;
inline constexpr qint32 kPhotoFolder = 1095;
inline constexpr qint32 kDrawingFolder = 1121;
inline constexpr qint32 kDrawingFileName = 1127;
inline constexpr qint32 kPhotoTitle = 1017;
inline constexpr qint32 kDrawingJapaneseName = 1141;
}  // namespace setimport

struct CDeliveredSetImporter::ElementPaths {
    int level = 0;
    QString name;
    qint32 parentId = -1;
    QString parentName;
    QStringList prefixes;
    QList<int> counts;
};

struct CDeliveredSetImporter::PathCursor {
    QString path;
    bool format = false;
    int count = 0;
    int current = 0;
};

struct CDeliveredSetImporter::LevelCursor {
    qint32 id = 0;
    QList<PathCursor> entries;
    int current = 0;
};

struct CDeliveredSetImporter::PhotoState {
    int medium = -1;
    qint32 photoId = 0;
    QString idText;
    QString fileName;    // as delivered
    QString sourcePath;  // inside the set root; empty when missing or leading out
    int sourceState = 5; // as LocateInsideRoot
    QString title;
    QString workName;    // the name in the album folder
    QString sorting[9];  // 19, 18, 1, 2, 3, 5, 4, 7, 1042
    QStringList drawings;
    QHash<qint32, QString> drawingNames;  // the set's own Japanese names of the drawings, by row
};

struct CDeliveredSetImporter::StagedCopies {
    struct Copy {
        QString path;  // in the album folder
        std::shared_future<PictureFileId> done;  // the file copied; not valid when the copy failed
    };
    QHash<QString, Copy> bySource;
    // The photos the window ahead found inside the set: by number, the file name and its path.
    QHash<int, QPair<QString, QString>> located;
    QThreadPool copier;  // one copy at a time, in the order of the photos
    int next = 0;
    StagedCopies() { copier.setMaxThreadCount(1); }
    ~StagedCopies() { copier.waitForDone(); }
};
