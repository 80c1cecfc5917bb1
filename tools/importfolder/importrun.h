#pragma once
// One run of the folder import without windows, as tools/importfolder, the benchmark and the
// tests use it: the album's databases in the pool, the photo file store over the album folder
// (a run that was killed is put back to its last save when the next run opens the album), the
// import of a folder tree as a new classification folder under the root, and a save after
// every folder (or only at the end).
#include <QString>
#include <QTextStream>

struct ImportRunOptions {
    QString albumFolder;     // the album's data folder
    QString pictureFolder;   // the folder tree to import
    QString edition = QStringLiteral("令和5年3月");  // edition of the shipped standard
    QString prefix = QStringLiteral("P");             // album item prefix of the stored files
    int prefetch = -1;       // small images decoded ahead on other cores; -1: by the core count
    bool saveEveryFolder = true;
    bool quiet = false;      // no line per file
};

struct ImportRunResult {
    int imported = 0;
    int skipped = 0;
    int refused = 0;
    bool ok = false;
    QString error;
};

ImportRunResult RunFolderImport(const ImportRunOptions& options, QTextStream& out);
