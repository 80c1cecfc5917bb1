#include "treetemplatedlg.h"
#include "treetemplatewriter.h"

#include "messagebox.h"
#include "pooledalbum.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

class TreeTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(album.ok());
        folder = TestEnv::makeFolder(QStringLiteral("XML/Tree/User"));
        MessageBoxScript::set([this](const ShownMessage& m) { return answers.isEmpty() ? MessageBoxScript::defaultAnswer(m) : answers.takeFirst(); });
    }
    void TearDown() override { MessageBoxScript::clear(); }
    void category(qint32 no, qint32 level, qint32 parent, qint32 order, const QString& name)
    {
        album.insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"),
                     {{QStringLiteral("FolderNo"), no}, {QStringLiteral("LevelCode"), level}, {QStringLiteral("ParentFolderNo"), parent},
                      {QStringLiteral("ViewOder"), order}, {QStringLiteral("Name"), name}, {QStringLiteral("Attribute"), 1}},
                     QStringLiteral("TreeFrm.mdb"));
    }
    // "FolderNo LevelCode ParentFolderNo ViewOder Name Attribute" per row, by FolderNo.
    QStringList rowsOf(const QString& path, const QString& table)
    {
        db::Database d;
        d.open(path, db::Database::ReadOnly);
        auto rs = d.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY FolderNo").arg(table), db::RecordsetType::Snapshot);
        QStringList out;
        const bool custom = table.contains(QStringLiteral("CUSTOM"));
        for (; !rs->isEOF(); rs->moveNext()) {
            QStringList f;
            for (const char* c : {"FolderNo", "LevelCode", "ParentFolderNo", "ViewOder", "Name", "Attribute", "Property1"}) {
                if (custom && QLatin1String(c) == QLatin1String("LevelCode")) continue;
                if (!custom && QLatin1String(c) == QLatin1String("Property1")) continue;
                f << rs->value(QString::fromLatin1(c)).toString();
            }
            out << f.join(QLatin1Char(' '));
        }
        return out;
    }
    db::Database* tree() { return album.database(QStringLiteral("TreeFrm.mdb")); }

    album::PooledAlbum album{album::kIssueYears[1], QStringLiteral("tmpl")};
    QString folder;
    QList<int> answers;
};

TEST_F(TreeTemplate, CategoryRenumberedCollapsedAndOverwrittenThroughOrg)
{
    // Numbers with gaps left by deletions.
    category(5, 0, 0, 1, QStringLiteral("施工状況"));
    category(9, 1, 5, 2, QStringLiteral("品質"));
    category(12, 1, 5, 1, QStringLiteral("出来形"));
    category(20, 2, 12, 1, QStringLiteral("表層"));
    CTreeTemplateWriter writer(CTreeTemplateWriter::KindCategory, tree(), folder);
    const QString path = writer.TemplatePath(QStringLiteral("工事A"));
    EXPECT_EQ(path, folder + QStringLiteral("T_工事A.mdb"));
    ASSERT_EQ(writer.Write(QStringLiteral("工事A")), CTreeTemplateWriter::Written);
    const QStringList expected = {QStringLiteral("1 0 0 1 施工状況 0"), QStringLiteral("2 1 1 1 出来形 0"), QStringLiteral("3 1 1 2 品質 0"),
                                  QStringLiteral("4 2 2 1 表層 0")};
    EXPECT_EQ(rowsOf(path, QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY")), expected);

    // A cancelled overwrite leaves the old template; a finished one replaces it; no ".ORG" stays.
    category(30, 0, 0, 2, QStringLiteral("着手前"));
    int polls = 0;
    writer.SetCancelCheck([&] { return ++polls == 3; });
    EXPECT_EQ(writer.Write(QStringLiteral("工事A")), CTreeTemplateWriter::Cancelled);
    EXPECT_EQ(rowsOf(path, QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY")), expected);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".ORG")));
    writer.SetCancelCheck({});
    ASSERT_EQ(writer.Write(QStringLiteral("工事A")), CTreeTemplateWriter::Written);
    EXPECT_EQ(rowsOf(path, QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY")).size(), 5);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".ORG")));
}

TEST_F(TreeTemplate, CustomCopiedUnchangedRootIncluded)
{
    db::Database* custom = album.database(QStringLiteral("CustomTree.mdb"));
    CTreeTemplateWriter writer(CTreeTemplateWriter::KindCustom, custom, folder);
    EXPECT_FALSE(writer.HasFolders());  // the root alone
    EXPECT_EQ(writer.Write(QStringLiteral("x")), CTreeTemplateWriter::SourceEmpty);
    album.insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CUSTOM"),
                 {{QStringLiteral("FolderNo"), 7}, {QStringLiteral("ParentFolderNo"), 0}, {QStringLiteral("ViewOder"), 3},
                  {QStringLiteral("Name"), QStringLiteral("現場A")}, {QStringLiteral("Attribute"), 1}, {QStringLiteral("Property1"), 19}},
                 QStringLiteral("CustomTree.mdb"));
    ASSERT_EQ(writer.Write(QStringLiteral("工事A")), CTreeTemplateWriter::Written);
    EXPECT_EQ(rowsOf(folder + QStringLiteral("CT_工事A.mdb"), QStringLiteral("TBL_PHOTO_MNG_TREE_CUSTOM")),
              (QStringList{QStringLiteral("0 -10 1  1 19"), QStringLiteral("7 0 3 現場A 1 19")}));
}

TEST_F(TreeTemplate, DialogRefusesBadNamesAndAsksBeforeOverwriting)
{
    category(1, 0, 0, 1, QStringLiteral("A"));
    CTreeTemplateDlg dlg(nullptr, tree(), folder);
    dlg.SetTreeKind(0);
    auto* edit = dlg.findChild<QLineEdit*>();
    QPushButton* create = nullptr;
    for (auto* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("作成(&C)")) create = b;
    ASSERT_TRUE(edit && create);
    edit->setText(QStringLiteral(" 　 "));
    EXPECT_FALSE(create->isEnabled());

    struct Case {
        const char* name;
        const char* message;  // empty: written
        const char* file;
    } cases[] = {
        {"a<b", "ファイル名に不正な文字が使用されています", nullptr},
        {"a|b", "ファイル名に不正な文字が使用されています", nullptr},
        {"表", "", "T_表.mdb"},                 // second byte 0x5C in Shift-JIS is no backslash
        {" 工事B  ", "", "T_ 工事B.mdb"},       // trailing blanks dropped, leading kept
    };
    for (const Case& c : cases) {
        MessageBoxScript::clearShown();
        edit->setText(QString::fromUtf8(c.name));
        dlg.accept();
        const QString message = QString::fromUtf8(c.message);
        if (message.isEmpty()) {
            EXPECT_TRUE(MessageBoxScript::shown().isEmpty()) << c.name;
            EXPECT_TRUE(QFile::exists(folder + QString::fromUtf8(c.file))) << c.name;
        } else {
            ASSERT_EQ(MessageBoxScript::shown().size(), 1) << c.name;
            EXPECT_EQ(MessageBoxScript::shown()[0].text, message);
        }
    }
    // Overwrite answered No: nothing changes.
    MessageBoxScript::clearShown();
    const QDateTime before = QFileInfo(folder + QStringLiteral("T_表.mdb")).lastModified();
    answers = {IDNO};
    edit->setText(QStringLiteral("表"));
    dlg.accept();
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("同名のファイルが存在します。\n上書きしてもよろしいですか？"));
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("T_表.mdb")).lastModified(), before);

    edit->setText(QStringLiteral("工事C"));
    dlg.show();
    QDir().mkpath(RZ_SCREENSHOT_DIR);
    dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/tree_template_dialog.png"));
}

TEST_F(TreeTemplate, DialogClosesForATreeWithoutFolders)
{
    CTreeTemplateDlg dlg(nullptr, album.database(QStringLiteral("CustomTree.mdb")), folder);
    dlg.SetTreeKind(3);
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("カスタム仕分けデータが作成されていないため、\n雛形ファイルの作成は実行できません。"));
    CTreeTemplateDlg other(nullptr, tree(), folder);
    other.SetTreeKind(1);
    EXPECT_EQ(other.exec(), QDialog::Rejected);
}

}  // namespace
