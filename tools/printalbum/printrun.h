#pragma once
// The print run of tools/printalbum: opens an album folder on its own document and prints a
// range of its pages to a PDF file through CVidavuView::PrintPages, as the print command does.
#include "vidavuview.h"

#include <QList>
#include <QString>
#include <QTextStream>

struct PrintRunOptions {
    QString albumFolder;
    QString pdfPath;
    int fromPage = 1;   // printed page numbers
    int toPage = -1;    // -1: the last page
    int dpi = 300;
};

struct PrintRunResult {
    bool ok = false;  // the file was made
    int pages = 0;    // pages printed whole: every photo as itself
    QString error;    // why no file, or which photos were not printed as themselves
    QList<CVidavuView::UnprintedPicture> unprinted;
};

// Needs a QApplication (the view is a widget; it is never shown).
PrintRunResult RunPrintAlbum(const PrintRunOptions& options, QTextStream& out);
