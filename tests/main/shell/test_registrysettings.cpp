/*
 * Checks how settings are written to and read from a registry-like store, through
 * CRegistrySettings for window positions and preferences and through free functions that take a
 * full path of root, key and value name. Many tests save through the interface, then use
 * RegistryKey to look at stored types, remove a value or plant an odd one, and load again. Load
 * calls with output pointers write into variables that the caller fills beforehand, so the tests
 * preset them with marks and check that a failed load leaves them alone. Several tests count on
 * finding no key when they start.
 */
#include "registrysettings.h"

#include "registry.h"

#include <gtest/gtest.h>

#include "testenv.h"

#include <QDir>
#include <QFile>

namespace {
const QString kHkcu = QStringLiteral("HKEY_CURRENT_USER");

// Creates the key when it is missing. It uses EXPECT because the ASSERT macros cannot be used in a
// function that returns a value.
RegistryKey openKey(const QString& path)
{
    RegistryKey k;
    EXPECT_TRUE(k.open(kHkcu, path, true));
    return k;
}
}  // namespace

TEST(RegistrySettings, WindowPlacementsRoundTrip)
{
    CRegistrySettings s;
    QRect r(1, 2, 3, 4);
    bool max = true;
    EXPECT_EQ(s.LoadMainWindowPosition(&r, &max), 0);  // no key yet
    EXPECT_EQ(r, QRect(1, 2, 3, 4));

    // The main and detail windows are saved first because the toolbar save does not make the key
    // and would return 0 without it.
    ASSERT_EQ(s.SaveMainWindowPosition(QRect(-1200, 40, 800, 600), true), 1);
    ASSERT_EQ(s.SaveDetailWindowPosition(QRect(10, 20, 300, 200), false), 1);
    ASSERT_EQ(s.SaveToolBarPosition(true, 0xF000u, QRect(-5, -6, 70, 30)), 1);

    ASSERT_EQ(s.LoadMainWindowPosition(&r, &max), 1);
    EXPECT_EQ(r, QRect(-1200, 40, 800, 600));  // a window on a screen left of the primary one
    EXPECT_TRUE(max);
    ASSERT_EQ(s.LoadDetailWindowPosition(&r, &max), 1);
    EXPECT_EQ(r, QRect(10, 20, 300, 200));
    EXPECT_FALSE(max);
    bool floating = false;
    quint32 style = 0;
    ASSERT_EQ(s.LoadToolBarPosition(&floating, &style, &r), 1);
    EXPECT_TRUE(floating);
    EXPECT_EQ(style, 0xF000u);
    EXPECT_EQ(r, QRect(-5, -6, 70, 30));

    // The edges are stored as window placements have them: right and bottom exclusive.
    RegistryKey k = openKey(CRegistrySettings::PositionKey());
    // The left edge -1200 plus the width 800 is -400, stored as its 32-bit unsigned pattern;
    // QRect::right() would give -401. The bottom is 40 + 600 = 640.
    EXPECT_EQ(k.query(QStringLiteral("MainPosRight"))->dword, quint32(-400));
    EXPECT_EQ(k.query(QStringLiteral("MainPosBottom"))->dword, 640u);
    EXPECT_EQ(k.query(QStringLiteral("MainShowCmd"))->type, RegType::Dword);
}

TEST(RegistrySettings, APartlyWrittenWindowPlacementCountsAsNone)
{
    struct Case { const char* missing; int (*load)(QRect*); };
    // Each lambda captures nothing, so it converts to the plain function pointer in Case, and its
    // local flag and style are thrown away. Only the rectangle is checked.
    const Case cases[] = {
        {"MainPosTop", [](QRect* r) { bool m = false; return CRegistrySettings().LoadMainWindowPosition(r, &m); }},
        {"MainPosLeft", [](QRect* r) { bool m = false; return CRegistrySettings().LoadMainWindowPosition(r, &m); }},
        {"MainPosBottom", [](QRect* r) { bool m = false; return CRegistrySettings().LoadMainWindowPosition(r, &m); }},
        {"MainPosRight", [](QRect* r) { bool m = false; return CRegistrySettings().LoadMainWindowPosition(r, &m); }},
        {"MainShowCmd", [](QRect* r) { bool m = false; return CRegistrySettings().LoadMainWindowPosition(r, &m); }},
        {"DetailPosTop", [](QRect* r) { bool m = false; return CRegistrySettings().LoadDetailWindowPosition(r, &m); }},
        {"DetailShowCmd", [](QRect* r) { bool m = false; return CRegistrySettings().LoadDetailWindowPosition(r, &m); }},
        {"ToolStyle", [](QRect* r) { bool f = false; quint32 st = 0; return CRegistrySettings().LoadToolBarPosition(&f, &st, r); }},
        {"ToolPosRight", [](QRect* r) { bool f = false; quint32 st = 0; return CRegistrySettings().LoadToolBarPosition(&f, &st, r); }},
    };
    for (const Case& c : cases) {
        CRegistrySettings s;
        // All three placements are saved again in each pass, which puts back the value removed by
        // the pass before.
        s.SaveMainWindowPosition(QRect(1, 1, 100, 100), false);
        s.SaveDetailWindowPosition(QRect(1, 1, 100, 100), false);
        s.SaveToolBarPosition(false, 1, QRect(1, 1, 100, 100));
        openKey(CRegistrySettings::PositionKey()).remove(QLatin1String(c.missing));
        // Differs from the saved rectangle, so a load that filled in some edges before noticing
        // the gap would show.
        QRect r(7, 7, 7, 7);
        EXPECT_EQ(c.load(&r), 0) << c.missing;
        EXPECT_EQ(r, QRect(7, 7, 7, 7)) << c.missing;
    }
}

TEST(RegistrySettings, ToolBarSaveDoesNotCreateThePositionKey)
{
    CRegistrySettings s;
    EXPECT_EQ(s.SaveToolBarPosition(true, 2, QRect(0, 0, 10, 10)), 0);
    RegistryKey k;
    // Opened with false so that the check does not create the key it looks for.
    EXPECT_FALSE(k.open(kHkcu, CRegistrySettings::PositionKey(), false));
}

TEST(RegistrySettings, PreferenceGroupsRoundTripWithTheirTypes)
{
    CRegistrySettings s;
    ASSERT_EQ(s.SaveDisplayPreferences(1, 1, 3, 1, 1042, 1), 1);
    ASSERT_EQ(s.SaveImportPreferences(1, 2, 1, 1), 1);
    ASSERT_EQ(s.SaveOutputPreferences(1, 80, QStringLiteral("1280x960"), QString::fromUtf8("１MB,以下")), 1);
    ASSERT_EQ(s.SavePhotoMoveMode(0), 1);
    ASSERT_EQ(s.SaveAutoSavePreferences(1, 1, 60), 1);
    ASSERT_EQ(s.SaveLastTakePath(QString::fromUtf8("/home/u/写真 2024")), 1);

    int v[6] = {};
    ASSERT_EQ(s.LoadDisplayPreferences(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 1);
    EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{1, 1, 3, 1, 1042, 1}));
    ASSERT_EQ(s.LoadImportPreferences(&v[0], &v[1], &v[2], &v[3]), 1);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{1, 2, 1, 1}));
    QString pixel, size;
    ASSERT_EQ(s.LoadOutputPreferences(&v[0], &v[1], &pixel, &size), 1);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 80);
    EXPECT_EQ(pixel, QStringLiteral("1280x960"));
    EXPECT_EQ(size, QString::fromUtf8("１MB,以下"));
    // A mark other than the stored 0, so a load that wrote nothing would be noticed.
    v[0] = 9;
    ASSERT_EQ(s.LoadPhotoMoveMode(&v[0]), 1);
    EXPECT_EQ(v[0], 0);
    ASSERT_EQ(s.LoadAutoSavePreferences(&v[0], &v[1], &v[2]), 1);
    EXPECT_EQ(std::vector<int>(v, v + 3), (std::vector<int>{1, 1, 60}));
    EXPECT_EQ(s.LoadLastTakePath(), QString::fromUtf8("/home/u/写真 2024"));

    RegistryKey k = openKey(CRegistrySettings::PreferenceKey());
    EXPECT_EQ(k.query(QStringLiteral("ThumbnailText"))->type, RegType::Dword);
    EXPECT_EQ(k.query(QStringLiteral("OutputPicCompress"))->type, RegType::Dword);
    EXPECT_EQ(k.query(QStringLiteral("OutputPixelSelect"))->type, RegType::Sz);
    EXPECT_EQ(k.query(QStringLiteral("LastTakePath"))->type, RegType::Sz);
}

TEST(RegistrySettings, MissingPreferencesLeaveTheDocumentDefaults)
{
    CRegistrySettings s;
    using namespace PreferenceDefaults;
    // The caller supplies the defaults and the load overwrites only what it finds.
    int d[6] = {ChangeFileDate, PhotoTitleConnected, PTitleConnectedItemID, SubPhotoTitleConnected, ThumbnailText, AlbumDispMode};
    // No Preference key at all: 0, nothing touched.
    EXPECT_EQ(s.LoadDisplayPreferences(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 0);
    int moveMode = CustomTreePhotoMoveType;
    EXPECT_EQ(s.LoadPhotoMoveMode(&moveMode), 0);
    EXPECT_EQ(moveMode, 2);

    // A key that lacks only "ThumbnailText" keeps 1017 and takes the rest.
    s.SaveDisplayPreferences(1, 1, 2, 1, 4, 1);
    openKey(CRegistrySettings::PreferenceKey()).remove(QStringLiteral("ThumbnailText"));
    // The result is 1 in spite of the gap: this group is taken value by value, unlike window
    // placements and the output group, which count only when complete.
    ASSERT_EQ(s.LoadDisplayPreferences(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5]), 1);
    EXPECT_EQ(std::vector<int>(d, d + 6), (std::vector<int>{1, 1, 2, 1, 1017, 1}));

    // A value of the wrong type counts as absent.
    openKey(CRegistrySettings::PreferenceKey()).setString(QStringLiteral("AutoSaveInterval"), QStringLiteral("30"));
    // Only the interval was stored, and as text, yet the load returns 1 because the key exists.
    // The preset 10 therefore survives.
    int a[3] = {AutoSaveEnabled, DisplayAutoSaveConfirm, AutoSaveInterval};
    ASSERT_EQ(s.LoadAutoSavePreferences(&a[0], &a[1], &a[2]), 1);
    EXPECT_EQ(a[2], 10);
}

TEST(RegistrySettings, AnOutputGroupCountsOnlyWhenAllFourValuesExist)
{
    for (const char* missing : {"EnableOutputKousyuData", "OutputPicCompress", "OutputPixelSelect", "OutputFileSizeSelect"}) {
        CRegistrySettings s;
        s.SaveOutputPreferences(1, 2, QStringLiteral("p"), QStringLiteral("s"));
        openKey(CRegistrySettings::PreferenceKey()).remove(QLatin1String(missing));
        // Presets that differ from the saved 1, 2, p and s, so a load that copied the present
        // values before finding the missing one would fail.
        int kousyu = 0, compress = 0;
        QString pixel = QStringLiteral("keep"), size = QStringLiteral("keep");
        EXPECT_EQ(s.LoadOutputPreferences(&kousyu, &compress, &pixel, &size), 0) << missing;
        EXPECT_EQ(kousyu, 0) << missing;
        EXPECT_EQ(compress, 0) << missing;
        EXPECT_EQ(pixel, QStringLiteral("keep")) << missing;
        EXPECT_EQ(size, QStringLiteral("keep")) << missing;
    }
}

TEST(RegistrySettings, TextsAreExpandedOnlyWhenStoredAsExpandableAndCutAtAZero)
{
    CRegistrySettings s;
    EXPECT_EQ(s.LoadLastTakePath(), QString());
    // Reading "LastTakePath" or "ExifData" makes the Preference key.
    int v = 5;
    // One variable serves for all three outputs, since none of the values exists and none may be
    // written. The result is still 1 because the key is there.
    EXPECT_EQ(s.LoadAutoSavePreferences(&v, &v, &v), 1);
    EXPECT_EQ(v, 5);

    // With the variable unset, the expected path shows %USERPROFILE% resolving to the home folder.
    qunsetenv("USERPROFILE");
    RegistryKey k = openKey(CRegistrySettings::PreferenceKey());
    k.setString(QStringLiteral("LastTakePath"), QStringLiteral("%USERPROFILE%/Pictures"), RegType::ExpandSz);
    EXPECT_EQ(s.LoadLastTakePath(), QDir::homePath() + QStringLiteral("/Pictures"));
    k.setString(QStringLiteral("LastTakePath"), QStringLiteral("%USERPROFILE%/Pictures"), RegType::Sz);
    EXPECT_EQ(s.LoadLastTakePath(), QStringLiteral("%USERPROFILE%/Pictures"));

    k.setString(QStringLiteral("ExifData"), QStringLiteral("DELETEEXIF"));
    EXPECT_EQ(s.GetPreferenceString(QStringLiteral("ExifData")), QStringLiteral("DELETEEXIF"));
    // A QString can hold a zero character, so the junk is part of the text handed over; the load
    // must return only what stands before the zero.
    k.setString(QStringLiteral("ExifData"), QStringLiteral("deleteexif") + QChar(0) + QStringLiteral("junk"));
    EXPECT_EQ(s.GetPreferenceString(QStringLiteral("ExifData")), QStringLiteral("deleteexif"));
}

TEST(RegistrySettings, AKeyThatCannotBeMadeWritesNothingAndLoadsNothing)
{
    // A settings root under a plain file cannot hold any key.
    const QString blocker = TestEnv::root() + QStringLiteral("/blocker");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Set before the settings object is made. The path runs through a plain file, so no folder can
    // be created below it.
    qputenv("RZ_SETTINGS_ROOT", (blocker + QStringLiteral("/settings")).toLocal8Bit());

    CRegistrySettings s;
    EXPECT_EQ(s.SaveMainWindowPosition(QRect(0, 0, 10, 10), true), 0);
    EXPECT_EQ(s.SaveDisplayPreferences(1, 1, 1, 1, 1, 1), 0);
    QRect r(3, 3, 3, 3);
    bool max = false;
    EXPECT_EQ(s.LoadMainWindowPosition(&r, &max), 0);
    EXPECT_EQ(r, QRect(3, 3, 3, 3));
    // The same variable is passed six times, so a write to any output would show as a change from
    // 1017.
    int t = 1017;
    EXPECT_EQ(s.LoadDisplayPreferences(&t, &t, &t, &t, &t, &t), 0);
    EXPECT_EQ(t, 1017);
    EXPECT_EQ(s.LoadLastTakePath(), QString());
    EXPECT_FALSE(WriteRegistryPathValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\X\\V"), QStringLiteral("v")));
}

TEST(RegistryPath, SplitsAtTheFirstAndLastBackslash)
{
    struct Case { const char* path; bool ok; const char* root; const char* key; const char* value; };
    // The first backslash ends the root, the last one starts the value name, and the key is what
    // lies between. With a single backslash both are the same one, so the key is empty; a trailing
    // backslash gives an empty value name, and a path with none is refused.
    const Case cases[] = {
        {"HKEY_CURRENT_USER\\SOFTWARE\\Duvudivi\\Menu\\WorkFolderPath", true, "HKEY_CURRENT_USER", "SOFTWARE\\Duvudivi\\Menu", "WorkFolderPath"},
        {"HKEY_LOCAL_MACHINE\\Key\\Value", true, "HKEY_LOCAL_MACHINE", "Key", "Value"},
        {"HKEY_CURRENT_USER\\Value", true, "HKEY_CURRENT_USER", "", "Value"},
        {"HKEY_CURRENT_USER\\Key\\", true, "HKEY_CURRENT_USER", "Key", ""},
        {"NoBackslash", false, "", "", ""},
    };
    for (const Case& c : cases) {
        QString root, key, value;
        EXPECT_EQ(SplitRegistryPath(QLatin1String(c.path), &root, &key, &value), c.ok) << c.path;
        if (!c.ok) continue;
        EXPECT_EQ(root, QLatin1String(c.root)) << c.path;
        EXPECT_EQ(key, QLatin1String(c.key)) << c.path;
        EXPECT_EQ(value, QLatin1String(c.value)) << c.path;
    }
}

TEST(RegistryPath, ReadsAndWritesTextValuesWithinTheByteLimit)
{
    // Ends in a backslash so that a value name can be appended directly.
    const QString launch = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Duvudivi\\Menu\\Book1\\");
    ASSERT_TRUE(WriteRegistryPathValue(launch + QStringLiteral("WorkFolderPath"), QString::fromUtf8("/data/工事 1")));
    QString text = QStringLiteral("unchanged");
    ASSERT_TRUE(ReadRegistryPathValue(launch + QStringLiteral("WorkFolderPath"), &text));
    EXPECT_EQ(text, QString::fromUtf8("/data/工事 1"));

    // 259 bytes of code page 932 is the most a value may hold; 129 kanji take 258.
    const QString at259 = QString(129, QChar(0x5199)) + QLatin1Char('a');
    const QString at260 = at259 + QLatin1Char('b');
    EXPECT_TRUE(WriteRegistryPathValue(launch + QStringLiteral("Long"), at259));
    EXPECT_TRUE(ReadRegistryPathValue(launch + QStringLiteral("Long"), &text));
    EXPECT_EQ(text, at259);
    EXPECT_FALSE(WriteRegistryPathValue(launch + QStringLiteral("TooLong"), at260));
    // The refused write must not leave a shortened value behind, so nothing is found here.
    EXPECT_FALSE(ReadRegistryPathValue(launch + QStringLiteral("TooLong"), &text));
    RegistryKey k;
    ASSERT_TRUE(k.open(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("SOFTWARE\\Duvudivi\\Menu\\Book1"), false));
    // Stored through the key itself, which skips the limit of the path function, so the read has
    // to enforce it too.
    k.setString(QStringLiteral("Stored260"), at260);  // written by someone else
    k.setDword(QStringLiteral("Number"), 5);
    qputenv("RZ_TEST_DRIVE", "/mnt/d");
    k.setString(QStringLiteral("Expand"), QStringLiteral("%RZ_TEST_DRIVE%/out"), RegType::ExpandSz);

    RegistryKey root;
    // An empty path opens the root itself, which is what a path with a single backslash refers to.
    ASSERT_TRUE(root.open(QStringLiteral("HKEY_CURRENT_USER"), QString(), true));
    root.setString(QStringLiteral("AtRoot"), QStringLiteral("root value"));

    struct Case { QString path; bool ok; QString expected; };
    // Root names must match in full and in case: HKCU and the lower-case spelling fail although
    // the value Long exists under that key.
    const Case cases[] = {
        {launch + QStringLiteral("Long"), true, at259},
        {launch + QStringLiteral("Stored260"), false, {}},
        {launch + QStringLiteral("Number"), false, {}},  // not a text
        {launch + QStringLiteral("Missing"), false, {}},
        {launch + QStringLiteral("Expand"), true, QStringLiteral("/mnt/d/out")},
        {QStringLiteral("HKEY_CURRENT_USER\\AtRoot"), true, QStringLiteral("root value")},
        {QStringLiteral("HKCU\\SOFTWARE\\Duvudivi\\Menu\\Book1\\Long"), false, {}},
        {QStringLiteral("hkey_current_user\\SOFTWARE\\Duvudivi\\Menu\\Book1\\Long"), false, {}},
        {QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Nowhere\\Long"), false, {}},
    };
    for (const Case& c : cases) {
        QString out = QStringLiteral("unchanged");
        EXPECT_EQ(ReadRegistryPathValue(c.path, &out), c.ok) << qPrintable(c.path);
        // A failed read must leave the output as it was, even when a value of the wrong length or
        // type was found.
        EXPECT_EQ(out, c.ok ? c.expected : QStringLiteral("unchanged")) << qPrintable(c.path);
    }
    EXPECT_FALSE(WriteRegistryPathValue(QStringLiteral("HKCU\\SOFTWARE\\X\\V"), QStringLiteral("v")));
}
