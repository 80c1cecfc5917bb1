#pragma once
// A local book ("工事A" unless named) on the test's server folder holding the sample album (three photos a page
// of template layout 1): where the album tests start. Fails the test when either is not made
// (call it under ASSERT_NO_FATAL_FAILURE).
#include "samplealbum.h"
#include "testenv.h"
#include "zavelocalbook.h"

#include <QTextStream>
#include <gtest/gtest.h>

struct SampleBook {
    QString launchPath;  // the book's launcher entry
    QString infoFile;    // the album's information file; the album folder is it without its suffix
};

// A local book of the test's server without an album yet: its launcher entry.
inline void MakeLocalBook(const QString& bookName, QString* launchPath)
{
    ZaVELocalBookRequest request;
    request.serverRoot = TestEnv::serverFolder();
    request.bookName = bookName;
    const ZaVELocalBookResult made = ZaVEMakeLocalBook(request);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    *launchPath = made.launchPath;
}

inline void MakeSampleBook(int photos, SampleBook* book, const QString& bookName = QStringLiteral("工事A"))
{
    QString launchPath;
    ASSERT_NO_FATAL_FAILURE(MakeLocalBook(bookName, &launchPath));
    QString log;
    QTextStream logStream(&log);
    const SampleAlbumResult album = MakeSampleAlbum(launchPath, photos, logStream);
    ASSERT_TRUE(album.ok) << album.error.toStdString() << log.toStdString();
    book->launchPath = launchPath;
    book->infoFile = album.infoFile;
}
