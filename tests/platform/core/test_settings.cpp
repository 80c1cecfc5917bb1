/*
 * Checks the settings store and the message box calls against what a caller gets back and, for the
 * store, against the ini file behind it. Keys are opened, written and read again through separate
 * RegistryKey objects, while two helpers look at the HKEY_CURRENT_USER file directly to tell when
 * a write reaches the disk. Stored settings, the environment, the string table and the message box
 * script outlive the test that sets them, so the tests use names of their own and set the script
 * before showing a box.
 */
#include "messagebox.h"
#include "registry.h"
#include "stringtable.h"

#include <gtest/gtest.h>

#include "testenv.h"

#include <QFile>

#include <sys/stat.h>

namespace {
// Reads the file past the registry classes, so a test sees what is on disk and not what is
// pending. A file that can't be opened gives the same empty bytes as an empty one.
QByteArray userFile()
{
    QFile f(SettingsRoot() + QStringLiteral("/HKEY_CURRENT_USER.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A new file put at the name has another inode even when its bytes are equal, which a comparison
// of contents would miss. A write in place would keep the inode; 0 means the file could not be
// looked at.
ino_t userFileInode()
{
    struct stat st {};
    return ::stat(QFile::encodeName(SettingsRoot() + QStringLiteral("/HKEY_CURRENT_USER.ini")).constData(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

TEST(Registry, TypedValuesRoundTripUnderTheTestsSettingsRoot)
{
    EXPECT_TRUE(SettingsRoot().startsWith(TestEnv::root()));
    RegistryKey k;
    // Without the create flag a missing key is not opened. This has to come before the creating
    // open below, which makes the key exist.
    EXPECT_FALSE(k.open(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("SOFTWARE\\A\\B"), false));
    ASSERT_TRUE(k.open(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("SOFTWARE\\A\\B"), true));
    // Above 2147483647, so a passage through a signed 32-bit number would show as -294967296.
    ASSERT_TRUE(k.setDword(QStringLiteral("N"), 4000000000u));
    // The comma and equals sign have a meaning of their own in ini text, so the value must be
    // stored in a way that brings it back whole.
    ASSERT_TRUE(k.setString(QStringLiteral("T"), QString::fromUtf8("写真,1=2")));
    ASSERT_TRUE(k.setString(QStringLiteral("E"), QStringLiteral("%HOME%/x"), RegType::ExpandSz));

    RegistryKey again;
    ASSERT_TRUE(again.open(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("SOFTWARE\\A\\B"), false));
    EXPECT_EQ(again.query(QStringLiteral("N"))->dword, 4000000000u);
    EXPECT_EQ(again.query(QStringLiteral("N"))->type, RegType::Dword);
    EXPECT_EQ(again.query(QStringLiteral("T"))->text, QString::fromUtf8("写真,1=2"));
    EXPECT_EQ(again.query(QStringLiteral("E"))->type, RegType::ExpandSz);
    EXPECT_FALSE(again.query(QStringLiteral("missing")).has_value());
    // Parent keys exist once a key below them does.
    RegistryKey parent;
    EXPECT_TRUE(parent.open(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("SOFTWARE\\A"), false));
    EXPECT_EQ(parent.subKeys(), QStringList{QStringLiteral("B")});
    // Only the full root name is accepted: the short form fails even when creating is allowed.
    EXPECT_FALSE(parent.open(QStringLiteral("HKCU"), QStringLiteral("SOFTWARE"), true));
}

// A batch's writes (a close's placements, a first start's settings) reach the file together when
// the outermost batch ends; on the way they read back as written. A value set to what it holds
// leaves the file as it is.
TEST(Registry, ABatchWritesTheFileOnceWhenItEnds)
{
    const QString user = QStringLiteral("HKEY_CURRENT_USER");
    RegistryKey k;
    ASSERT_TRUE(k.open(user, QStringLiteral("SOFTWARE\\Batch"), true));
    ASSERT_TRUE(k.setDword(QStringLiteral("Old"), 1));
    ASSERT_TRUE(k.setDword(QStringLiteral("Gone"), 2));
    const QByteArray before = userFile();
    const ino_t inode = userFileInode();
    // Old already holds 1, so the inode taken just before must survive this call.
    ASSERT_TRUE(k.setDword(QStringLiteral("Old"), 1));
    EXPECT_EQ(userFileInode(), inode) << "an unchanged value rewrote the file";
    {
        RegistryWriteBatch outer;
        {
            RegistryWriteBatch inner;
            RegistryKey made;
            ASSERT_TRUE(made.open(user, QStringLiteral("SOFTWARE\\Batch\\Inner"), true));
            EXPECT_TRUE(made.setString(QStringLiteral("T"), QString::fromUtf8("写真")));
        }
        // The inner batch has ended here but the outer has not, so these changes and the inner key
        // must still be held back from the file.
        EXPECT_TRUE(k.setDword(QStringLiteral("Old"), 3));
        EXPECT_TRUE(k.remove(QStringLiteral("Gone")));
        EXPECT_EQ(userFile(), before) << "written before the batch ended";
        // The file does not have this key yet, so a fresh key object can open it only if pending
        // writes are visible to all key objects.
        RegistryKey seen;
        ASSERT_TRUE(seen.open(user, QStringLiteral("SOFTWARE\\Batch\\Inner"), false));
        EXPECT_EQ(seen.query(QStringLiteral("T"))->text, QString::fromUtf8("写真"));
        EXPECT_EQ(k.query(QStringLiteral("Old"))->dword, 3u);
        EXPECT_FALSE(k.query(QStringLiteral("Gone")).has_value());
        EXPECT_EQ(k.subKeys(), QStringList{QStringLiteral("Inner")});
    }
    const QString written = QString::fromUtf8(userFile());
    EXPECT_TRUE(written.contains(QStringLiteral("Old=dword:3"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("Gone"))) << written.toStdString();
    // Either separator between the subkey and the value name is accepted.
    EXPECT_TRUE(written.contains(QStringLiteral("Inner\\T=")) || written.contains(QStringLiteral("Inner/T="))) << written.toStdString();
}

TEST(Registry, EnvironmentExpansionAndSharedProfile)
{
    qputenv("RZ_TEST_VAR", "/home/u");
    // The last percent sign has no partner and stays as text; a name that is not set, as in the
    // next check, stays with its percent signs.
    EXPECT_EQ(ExpandEnvironmentText(QStringLiteral("%RZ_TEST_VAR%/a%b")), QStringLiteral("/home/u/a%b"));
    EXPECT_EQ(ExpandEnvironmentText(QStringLiteral("%NOT_SET_ANYWHERE%")), QStringLiteral("%NOT_SET_ANYWHERE%"));

    const QString app = QString::fromUtf8("土木ペルシモ設定値");
    EXPECT_EQ(GetProfileSetting(app, QStringLiteral("Environment"), QString::fromUtf8("L丸め設定"), QStringLiteral("d")), QStringLiteral("d"));
    ASSERT_TRUE(SaveProfileSetting(app, QStringLiteral("Environment"), QString::fromUtf8("L丸め設定"), QStringLiteral("5")));
    EXPECT_EQ(GetProfileSetting(app, QStringLiteral("Environment"), QString::fromUtf8("L丸め設定")), QStringLiteral("5"));
}

TEST(MessageBox, ScriptAnswersAndRecordsWhatWasShown)
{
    StringTable::add({{62627, "サーバーとの接続に失敗しました。"}});
    // The script's answer wins over the default button: the second box below has No as its
    // default, yet IDYES comes back.
    MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_YESNO ? IDYES : IDOK; });
    EXPECT_EQ(MessageBoxId(62627, MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxEx(QStringLiteral("q"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDYES);
    ASSERT_EQ(MessageBoxScript::shown().size(), 2);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QString::fromUtf8("サーバーとの接続に失敗しました。"));
    EXPECT_EQ(MessageBoxScript::shown()[0].icon(), unsigned(MB_ICONERROR));
    EXPECT_EQ(MessageBoxScript::shown()[1].defaultButtonIndex(), 1);

    struct Case { unsigned flags; int expected; };
    // The last row asks for a third button on a box that has only OK, and the answer falls back to
    // IDOK.
    const Case defaults[] = {{MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNO, IDYES}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                             {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_OK | MB_DEFBUTTON3, IDOK}};
    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    for (const Case& c : defaults) EXPECT_EQ(MessageBoxEx(QStringLiteral("x"), c.flags), c.expected) << c.flags;
}
