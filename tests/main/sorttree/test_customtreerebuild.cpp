/*
 * Runs the custom tree rebuild against a small pooled album: a definition database is read into a
 * list of node records, and those records then replace the album's custom folders and refile its
 * photos by their values. The fixture prepares the album and a definition file for every test, and
 * the helpers read the folder table and the photo filing back for comparison. Reading and
 * rebuilding are separate calls, so a refused definition can be told apart from a rebuild that
 * failed part way. The last test takes the same route through the dialog and expects the same
 * filing.
 */
#include "customtreerebuild.h"

#include "daodatabasepool.h"
#include "messagebox.h"
#include "pooledalbum.h"
#include "progresswatch.h"
#include "sortfoldercheckdlg.h"
#include "treecustomtable.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Four photos cover the filing outcomes: 1 matches a folder path of the definition, 2 matches its
// first level but not its second, 3 has no values, and 4 has the values of 1 but lies in the
// trash.
class Rebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(album.ok());
        SetApplicationDatabasePool(album.pool());
        auto photo = [&](qint32 id, const QString& a, const QString& b, qint32 folder) {
            QVariantMap m{{QStringLiteral("FolderIDCustom"), folder}, {QStringLiteral("PrePhotoIDCustom"), -2},
                          {QStringLiteral("NextPhotoIDCustom"), -2}};
            // An empty argument leaves the column out of the map instead of storing an empty text.
            if (!a.isEmpty()) m.insert(QStringLiteral("ID_19"), a);
            if (!b.isEmpty()) m.insert(QStringLiteral("ID_18"), b);
            // A trashed photo carries -2 in the classification, location and date columns as well
            // as in the custom one.
            if (folder == -2)
                for (const char* c : {"FolderIDAssort", "FolderIDPosition", "FolderIDDate"}) m.insert(QString::fromLatin1(c), -2);
            album.addPhoto(id, m);
        };
        photo(1, QStringLiteral("施工"), QStringLiteral("出来形"), -1);
        photo(2, QStringLiteral("施工"), QStringLiteral("品質"), -1);
        photo(3, QString(), QString(), -1);
        photo(4, QStringLiteral("施工"), QStringLiteral("出来形"), -2);  // in the trash

        definition = TestEnv::makeFolder(QStringLiteral("defs")) + QStringLiteral("CT_現場A.mdb");
        CTreeCustomTable t;
        t.SetFolder(TestEnv::makeFolder(QStringLiteral("defs")));
        ASSERT_EQ(t.CreateCustomTreeFile(QStringLiteral("CT_現場A.mdb"), true), 0);
        ASSERT_EQ(t.OpenDatabase(definition, false, false), 0);
        // 出来形 (6) hangs below 施工 (5), so the parent is added first. The numbers start at 5, which
        // lets a test see that the rebuild keeps the definition's own FolderNo values.
        for (auto [no, parent, name] : {std::tuple{5, 0, "施工"}, {6, 5, "出来形"}}) {
            CustomNodeRecord n;
            n.FolderNo = no;
            n.ParentFolderNo = parent;
            n.Name = QString::fromUtf8(name);
            n.Attribute = 1;
            n.Properties = CTreeCustomTable::kDefaultProperties;
            ASSERT_EQ(t.AddNode(&n), 0);
        }
        // The definition must be closed here, because the tests open it again by path and copy the
        // file.
        t.CloseDatabase();
    }
    // The album member outlives TearDown and is destroyed with the fixture, so the
    // application-wide pool is reset before that happens.
    void TearDown() override { SetApplicationDatabasePool(nullptr); }

    QStringList treeRows()
    {
        QStringList out;
        auto rs = album.database(QStringLiteral("CustomTree.mdb"))
                      ->openRecordset(QStringLiteral("SELECT FolderNo, ParentFolderNo, Name FROM TBL_PHOTO_MNG_TREE_CUSTOM ORDER BY FolderNo"));
        for (; !rs->isEOF(); rs->moveNext())
            out << QStringLiteral("%1/%2/%3").arg(rs->value(0).toInt()).arg(rs->value(1).toInt()).arg(rs->value(2).toString());
        return out;
    }
    // Sorted by PhotoID, so the first entry belongs to photo 1 and the last to photo 4.
    QList<qint32> folders()
    {
        QList<qint32> out;
        auto rs = album.database()->openRecordset(QStringLiteral("SELECT FolderIDCustom FROM TBL_PHOTO_MAIN ORDER BY PhotoID"));
        for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toInt();
        return out;
    }

    album::PooledAlbum album{album::kIssueYears[1], QStringLiteral("rebuild")};
    QString definition;
};

TEST_F(Rebuild, PhotosRefiledMissingFoldersMadeTrashKept)
{
    QList<CustomNodeRecord> rows;
    ASSERT_EQ(CCustomTreeRebuild::ReadDefinition(definition, &rows), CCustomTreeRebuild::Done);
    // The two added folders plus the root row that the created file already holds.
    ASSERT_EQ(rows.size(), 3);
    CCustomTreeRebuild rebuild(album.folder());
    ASSERT_EQ(rebuild.Rebuild(rows), CCustomTreeRebuild::Done);
    // 品質 is missing in the definition, so photo 2 gets a new folder with the next number, 7, below
    // 施工 (5).
    EXPECT_EQ(treeRows(), (QStringList{QStringLiteral("0/-10/"), QStringLiteral("5/0/施工"), QStringLiteral("6/5/出来形"), QStringLiteral("7/5/品質")}));
    // Photo 1 goes to 6 and photo 2 to the new 7; photo 3 has no value to file by and stays at -1.
    // Photo 4 would match 6 but stays in the trash at -2.
    EXPECT_EQ(folders(), (QList<qint32>{6, 7, -1, -2}));
}

TEST_F(Rebuild, AFailurePartWayRestoresTreeAndPhotos)
{
    const QStringList treeBefore = treeRows();
    const QList<qint32> foldersBefore = folders();
    QList<CustomNodeRecord> rows;
    ASSERT_EQ(CCustomTreeRebuild::ReadDefinition(definition, &rows), CCustomTreeRebuild::Done);
    // Failing while the rows are copied, and after some photos were filed already (a folder
    // made, photos moved): both times the old tree and filing come back.
    for (auto [phase, at] : {std::pair{0, 2}, {2, 1}}) {
        CCustomTreeRebuild rebuild(album.folder());
        // Returning false from the hook stops the rebuild at that phase and step. The bindings are
        // copied through named captures because C++17 does not let a lambda capture structured
        // bindings directly.
        rebuild.SetStepHook([phase = phase, at = at](int p, int i) { return !(p == phase && i == at); });
        EXPECT_EQ(rebuild.Rebuild(rows), CCustomTreeRebuild::RebuildFailed) << phase;
        // The second round starts from what the first one restored, so a single snapshot taken
        // before the loop serves both.
        EXPECT_EQ(treeRows(), treeBefore) << phase;
        EXPECT_EQ(folders(), foldersBefore) << phase;
    }
}

TEST_F(Rebuild, DamagedOrForeignDefinitionsAreRefused)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("bad"));
    {
        QFile f(folder + QStringLiteral("CT_garbage.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no database at all, just text");
    }
    // Copies the good definition and damages one thing in it; an empty sql drops the table
    // instead. The database is closed before the path is returned, so ReadDefinition opens a
    // finished file.
    auto variant = [&](const QString& name, const QString& sql) {
        QFile::copy(definition, folder + name);
        db::Database d;
        d.open(folder + name);
        if (sql.isEmpty()) d.dropTable(QStringLiteral("TBL_PHOTO_MNG_TREE_CUSTOM"));
        else d.execute(sql);
        d.close();
        return folder + name;
    };
    // A file that is absent or no database is unreadable; one that opens but lacks the table or
    // the root row, links an unknown property, or names a parent that does not exist (77) is
    // invalid.
    struct Case {
        QString path;
        CCustomTreeRebuild::Result result;
    } cases[] = {
        {folder + QStringLiteral("CT_none.mdb"), CCustomTreeRebuild::DefinitionUnreadable},
        {folder + QStringLiteral("CT_garbage.mdb"), CCustomTreeRebuild::DefinitionUnreadable},
        {variant(QStringLiteral("CT_noroot.mdb"), QStringLiteral("DELETE FROM TBL_PHOTO_MNG_TREE_CUSTOM WHERE FolderNo = 0")),
         CCustomTreeRebuild::DefinitionInvalid},
        {variant(QStringLiteral("CT_foreign.mdb"), QStringLiteral("UPDATE TBL_PHOTO_MNG_TREE_CUSTOM SET Property2 = 9999")),
         CCustomTreeRebuild::DefinitionInvalid},
        {variant(QStringLiteral("CT_orphan.mdb"), QStringLiteral("UPDATE TBL_PHOTO_MNG_TREE_CUSTOM SET ParentFolderNo = 77 WHERE FolderNo = 6")),
         CCustomTreeRebuild::DefinitionInvalid},
        {variant(QStringLiteral("CT_notable.mdb"), QString()), CCustomTreeRebuild::DefinitionInvalid},
    };
    const QStringList treeBefore = treeRows();
    for (const Case& c : cases) {
        QList<CustomNodeRecord> rows;
        QString why;
        EXPECT_EQ(CCustomTreeRebuild::ReadDefinition(c.path, &rows, &why), c.result) << c.path.toStdString();
        // A refusal must leave the list empty, so no partly read tree can be passed on to Rebuild,
        // and must give a reason.
        EXPECT_TRUE(rows.isEmpty());
        EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_EQ(treeRows(), treeBefore);
}

}  // namespace

TEST_F(Rebuild, TheDialogShowsEachStepsProgress)
{
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    // The watch has to exist before accept(), since the rebuild and its progress steps run inside
    // that call.
    sorttest::ProgressWatch watch;
    CSortFolderCheckDlg dlg(nullptr, album.folder());
    dlg.SetSource(QStringLiteral("現場A"), definition);
    ASSERT_TRUE(dlg.FillPreview());
    dlg.accept();
    MessageBoxScript::clear();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(watch.captions, (QStringList{QStringLiteral("ツリー情報設定中"), QStringLiteral("写真情報収集中"), QStringLiteral("写真情報設定中")}));
    EXPECT_EQ(watch.messages, (QStringList{QStringLiteral("ツリー情報設定中..."), QStringLiteral("写真情報収集中..."), QStringLiteral("写真情報設定中...")}));
    // The same result as calling Rebuild directly, including the new folder 7 for photo 2.
    EXPECT_EQ(folders(), (QList<qint32>{6, 7, -1, -2}));
}
