/*
 * Test scaffolding that builds a fresh album on disk for each test and lets the test steer what
 * the application would answer. SetUp makes the book, then the album inside it, and last installs
 * the pool, context and message script as global state the documents run against. Tests get
 * documents from newDoc or openDoc and compare the disk before and after through snapshot or
 * onDisk. TearDown releases the documents first and then takes the global state away again.
 */
#pragma once
// The album document's tests over a real sample album: a local book on the test's server
// folder, the sample album made in its shared folder, the application's pool and a scripted
// application context (launcher answers, posted commands, read-only flag).
#include "albumchange.h"
#include "appcontext.h"
#include "daodatabasepool.h"
#include "messagebox.h"
#include "samplealbum.h"
#include "testenv.h"
#include "vidavudoc.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTextStream>
#include <memory>
#include <vector>

namespace docfixture {

struct ScriptedApp : CAppContext {
    int answer = 0;
    QList<int> askedModes;
    QList<int> posted;
    // Stays -1 until SetReadOnlyMode is called, so a test can tell "never told" from a flag of 0.
    int readOnly = -1;
    // The answers of "編集モードの選択", one per showing: 3 sorting, 1 album, 0 cancelled (also
    // when none is left).
    QList<int> editModes;
    // Not owned. While it is null a showing is still counted and its answer used up, but no
    // document gets the mode.
    CVidavuDoc* editModeDoc = nullptr;
    int editModeChosen = 0;
    int editModeShown = 0;
    void ChooseEditMode() override
    {
        ++editModeShown;
        const int mode = editModes.isEmpty() ? 0 : editModes.takeFirst();
        // A cancelled showing also clears an earlier choice: with editModes {3, 0} the first
        // showing leaves 1 here, the second 0.
        editModeChosen = mode != 0;
        if (mode && editModeDoc) editModeDoc->SetChosenScreenMode(mode);
    }
    int IsEditModeChosen() const override { return editModeChosen; }
    void SetEditModeChosen(int flag) override { editModeChosen = flag; }
    void PostCommand(int id) override { posted.append(id); }
    void SetReadOnlyMode(int flag) override { readOnly = flag; }
    int AskIndexClose(const QString&, int mode) override
    {
        askedModes.append(mode);
        return answer;
    }
};

// Every file below a folder with a digest of its content (the lock file's content is nothing).
inline QMap<QString, QString> snapshot(const QString& folder)
{
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // The key keeps its leading slash, "/sub/x.jpg" for a file in sub, so snapshots of two
        // different folders can be compared directly.
        out.insert(path.mid(folder.size()), QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex()));
    }
    return out;
}

inline void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        // QFile::copy neither creates folders nor overwrites, so folders are made here and a file
        // already at the target keeps its content.
        if (it.fileInfo().isDir()) QDir().mkpath(dst);
        else QFile::copy(src, dst);
    }
}

using MessageBoxScript::shownTexts;

class SampleAlbum : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        ZaVELocalBookRequest book;
        book.serverRoot = TestEnv::serverFolder();
        book.bookName = QStringLiteral("工事A");
        const ZaVELocalBookResult made = ZaVEMakeLocalBook(book);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        launchPath = made.launchPath;
        QString log;
        QTextStream logStream(&log);
        const SampleAlbumResult album = MakeSampleAlbum(launchPath, 6, logStream);
        ASSERT_TRUE(album.ok) << album.error.toStdString() << log.toStdString();
        ASSERT_EQ(album.photos, 6) << log.toStdString();
        info = album.infoFile;
        // Dropping the four characters of an extension such as ".pex" gives the album's own
        // folder, which lies beside the information file.
        folder = info.chopped(4);
        shared = QFileInfo(info).absolutePath();
        photoId = albumchange::firstPhotoId(folder);
        photoFile = albumchange::photoFile(folder, photoId);
        ASSERT_FALSE(photoFile.isEmpty());
        ZaVESetMenuRegPath(launchPath);
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        SetAppContext(&ctx);
        MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
        MessageBoxScript::clearShown();
        CVidavuDoc::SetFolderWaitForTesting(1, 0);
    }
    void TearDown() override
    {
        // The documents go while the context and the open pool are still installed. GoogleTest
        // runs TearDown even after a failed ASSERT in SetUp.
        docs.clear();
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        pool.CloseAll();
        MessageBoxScript::clear();
        // The wait is static and outlives the fixture, so the short one from SetUp must not reach
        // later tests.
        CVidavuDoc::SetFolderWaitForTesting(50, 500);
        ZaVEEnd();
    }

public:
    CVidavuDoc* newDoc()
    {
        docs.push_back(std::make_unique<CVidavuDoc>());
        // The pointer stays valid when further documents are added, since the vector moves only
        // the owning pointers. It ends with TearDown.
        return docs.back().get();
    }
    CVidavuDoc* openDoc()
    {
        CVidavuDoc* doc = newDoc();
        // ASSERT cannot be used in a function returning a value, so a failed opening is recorded
        // and the document is returned all the same.
        EXPECT_TRUE(doc->OnOpenDocument(info)) << shownTexts().join(u'|').toStdString();
        return doc;
    }
    albumchange::State onDisk() const { return albumchange::read(folder, photoFile); }

    QString launchPath, info, folder, shared, photoFile;
    qint32 photoId = 0;
    CDaoDatabasePool pool;
    ScriptedApp ctx;
    std::vector<std::unique_ptr<CVidavuDoc>> docs;
};

}  // namespace docfixture

using namespace docfixture;
