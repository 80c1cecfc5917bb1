#pragma once
// One delivered-set import without windows, as tools/importset, the benchmark and the tests run
// it: the album's databases in the application pool (made when the folder holds none), the photo
// file store over the album folder, the work's standard in a work photo store, and the import of
// the main program reading the set. The run is saved only when it succeeded: a failure or a kill
// leaves the album as it was (the file store puts a killed run's files back at the next opening).
// Messages go to the stream and are answered with their default button; the standard is the one
// of the work's edition when the set allows it, else the first offered.
#include <QString>
#include <QStringList>
#include <QTextStream>

struct ImportSetRunOptions {
    QString albumFolder;    // the album's data folder
    QStringList setFolders; // the set's root (the folder holding "PHOTO"), then the further media in order
    QString edition = QStringLiteral("令和5年3月");  // the work's shipped standard edition
    QString setEdition;     // the edition chosen for the set when offered; empty: the work's
    QString prefix = QStringLiteral("P");
};

struct ImportSetRunResult {
    bool ok = false;
    int photos = 0;           // photos read into the work
    int findings = 0;         // rows of the findings list
    QStringList findingTexts; // "place|file|item|message" per row
    QString standard;         // the standard chosen
    QString error;
};

ImportSetRunResult RunSetImport(const ImportSetRunOptions& options, QTextStream& out);
