#pragma once
// A run of the layout program for the tests: the shipped layout databases in the test's own
// program folder, a local book on the test's server folder selected as the program's launcher
// entry, and the program's one database component pointed at the folders.
#include "database.h"
#include "layout.h"
#include "layoutquorlan.h"
#include "messagebox.h"
#include "testenv.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class LayoutRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        ZaVELocalBookRequest req;
        req.serverRoot = TestEnv::serverFolder();
        req.bookName = QStringLiteral("Book");
        const ZaVELocalBookResult r = ZaVEMakeLocalBook(req);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        launchPath = r.launchPath;
        ASSERT_EQ(ZaVESetMenuRegPath(launchPath), ZAVE_OK);
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(TestEnv::programFolder());
    }
    void TearDown() override
    {
        ResetLayoutQuorlan();
        ZaVEEnd();
    }

    static QString userFile(const QString& name = QStringLiteral("Layout2.pho"))
    {
        return TestEnv::programFolder() + QStringLiteral("/User/") + name;
    }
    static QStringList shownTexts()
    {
        QStringList t;
        for (const ShownMessage& m : MessageBoxScript::shown()) t << m.text;
        return t;
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The stored server copy of a file of table 31 (empty when there is none).
    static QByteArray serverFile(const QString& name)
    {
        const QString to = TestEnv::root() + QStringLiteral("/fromserver.bin");
        QFile::remove(to);
        const QString db = QString::fromLatin1(kZaVEUserCommonDb);
        ZaVEOpen(db);
        ZaVETblOpen(db, ZAVE_TABLE_FILES);
        const int r = ZaVEFileDownLoad(db, ZAVE_TABLE_FILES, name, to);
        ZaVEClose(db, ZAVE_CLOSE_ROLLBACK);
        return r == ZAVE_OK ? readFile(to) : QByteArray();
    }
    static void putOnServer(const QString& name, const QString& localPath)
    {
        const QString db = QString::fromLatin1(kZaVEUserCommonDb);
        ASSERT_EQ(ZaVEOpen(db), ZAVE_OK);
        ZaVETblOpen(db, ZAVE_TABLE_FILES);
        ASSERT_EQ(ZaVEFileUpLoad(db, ZAVE_TABLE_FILES, name, localPath), ZAVE_OK);
        ASSERT_EQ(ZaVEClose(db, ZAVE_CLOSE_COMMIT), ZAVE_OK);
    }

    // Writes a user layout: `frames` frames of 80 x 60 mm one under another, each with one
    // picture slot and one text box of `rows` rows.
    static void writeLayout(Layout& l, qint32 code, const QString& name, qint16 sizeCode, int frames = 2, int rows = 3)
    {
        ASSERT_TRUE(l.Output_Layout(code, 1, 1, sizeCode, name, qint16(frames), 105, 148.5));
        for (int f = 1; f <= frames; ++f) {
            const double top = 20 + (f - 1) * 70;
            ASSERT_TRUE(l.Output_Frame(code, 1, qint16(f), {20, top, 20, top + 60, 100, top + 60, 100, top}));
            ASSERT_TRUE(l.Output_Pic(code, 1, qint16(f), 1, {0, 0, 0, 60, 50, 60, 50, 0}));
            ASSERT_TRUE(l.Output_Text(code, 1, qint16(f), 1, qint16(rows), {52, 0, 52, 60, 80, 60, 80, 0}));
            for (int r = 1; r <= rows; ++r)
                ASSERT_TRUE(l.Output_TextLine(code, 1, qint16(f), 1, qint16(r), 0, 20.0 * r, 28, 20.0 * r, 0, {}, 0));
        }
    }

    QString launchPath;
};
