#pragma once
// The print run of tools/printalbum: opens an album folder on its own document and prints a
// range of its pages to a PDF file through CVidavuView::PrintPages, as the print command does.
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
    bool ok = false;
    int pages = 0;
    QString error;
};

// Needs a QApplication (the view is a widget; it is never shown).
PrintRunResult RunPrintAlbum(const PrintRunOptions& options, QTextStream& out);
