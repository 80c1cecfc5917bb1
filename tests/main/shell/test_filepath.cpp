/*
 * Fixes what CFilePath does to the text of a path and what it answers about real files and
 * folders. The text tests are tables run on values alone, with one reachability answer among them.
 * The later tests build small trees under TestEnv::root() and compare the answers with what is
 * there. Two of them change the current folder, which belongs to the whole process, and set it
 * back at their end.
 */
#include "filepath.h"

#include <gtest/gtest.h>

#include "shelltestutil.h"
#include "testenv.h"

#include <QDir>
#include <functional>

using namespace shelltest;

TEST(FilePath, OnlyAssignmentFromAPathValueTrims)
{
    const CFilePath padded(QStringLiteral("  /x/a.jpg \t"));
    // Construction, from text or from another path, keeps the blanks; the assignment below is
    // where they go.
    const CFilePath copy(padded);
    EXPECT_EQ(copy.text(), QStringLiteral("  /x/a.jpg \t"));
    CFilePath assigned;
    assigned = padded;
    EXPECT_EQ(assigned.text(), QStringLiteral("/x/a.jpg"));
    CFilePath fromString;
    // A QString turned into a CFilePath and then assigned as a value would lose its blanks, so
    // keeping them depends on assignment from a string staying a separate case.
    fromString = QStringLiteral("  /x/a.jpg \t");
    EXPECT_EQ(fromString.text(), QStringLiteral("  /x/a.jpg \t"));
    // An ideographic space belongs to the name.
    assigned = CFilePath(QStringLiteral("/x/写真　"));
    EXPECT_EQ(assigned.text(), QStringLiteral("/x/写真　"));
    // Self-assignment and appending the value to itself change nothing.
    CFilePath self(QStringLiteral(" /x "));
    // Going through the ordinary trimming assignment would turn " /x " into "/x".
    self = self;
    EXPECT_EQ(self.text(), QStringLiteral(" /x "));
    self.Append(self);
    EXPECT_EQ(self.text(), QStringLiteral(" /x "));
    // CombinePath keeps the first value untrimmed.
    EXPECT_EQ(CombinePath(CFilePath(QStringLiteral(" /x")), CFilePath(QStringLiteral("a"))).text(), QStringLiteral(" /x/a"));
}

TEST(FilePath, TextOperations)
{
    using Op = std::function<QString(CFilePath)>;
    // The operations change the object they are called on, so each of these functions takes its
    // path by value and works on a copy.
    auto add = [](CFilePath p) { return p.AddBackslash().text(); };
    auto rem = [](CFilePath p) { return p.RemoveBackslash().text(); };
    // Blanks around the component go, and one leading separator is dropped: "//sub" on "/dir/"
    // gives "/dir//sub". An empty base still gets a separator, so "x" becomes "/x". The captured
    // pointer stays valid because the callers pass string literals.
    auto app = [](const char* c) { return Op([c](CFilePath p) { return p.Append(QString::fromUtf8(c)).text(); }); };
    // A separator at the very end is passed over together with the name before it: "/dir/sub/"
    // gives "/dir", not "/dir/sub". The root itself becomes empty.
    auto spec = [](CFilePath p) { return p.RemoveFileSpec().text(); };
    auto folder = [](CFilePath p) { return p.StripToFolder().text(); };
    // A bare name has no folder to keep, so "a.jpg" becomes "/b.jpg", just as Append does with an
    // empty path.
    auto renSpec = [](CFilePath p) { return p.RenameFileSpec(QStringLiteral("b.jpg")).text(); };
    // Leading dots and surrounding blanks of the new extension do not count: "png", ".png",
    // "..png" and " png " all give "name.png". An empty one leaves the dot, "name.". A dot in a
    // folder name is not taken for an extension.
    auto renExt = [](const char* e) { return Op([e](CFilePath p) { return p.RenameExtension(QString::fromUtf8(e)).text(); }); };
    // Only the last extension goes, so "a.tar.gz" gives "a.tar", and a blank left in front of the
    // dot goes with it.
    auto remExt = [](CFilePath p) { return p.RemoveExtension().text(); };
    // Dot parts are resolved in the text after trimming. A separator at the end stays, and the two
    // leading ones of a network path are not folded into one.
    auto canon = [](CFilePath p) { return p.Canonicalize().text(); };
    auto name = [](CFilePath p) { return p.GetFileName().text(); };
    auto title = [](CFilePath p) { return p.GetFileTitle().text(); };
    // The result includes the dot, and a dot in a folder name such as "/dir.d/file" gives no
    // extension.
    auto ext = [](CFilePath p) { return p.GetExtension().text(); };
    auto getFolder = [](CFilePath p) { return p.GetFolder().text(); };
    auto dirPart = [](CFilePath p) { return p.GetDirPart().text(); };
    auto drive = [](CFilePath p) { return p.GetDrive().text(); };
    struct Case {
        const char* what;
        Op op;
        const char* in;
        const char* out;
    };
    // Despite the names, the separator added and removed is "/". The cases with 表 are there
    // because its second byte in code page 932 is the code of the backslash; a search by bytes
    // would cut the character in half.
    const Case cases[] = {
        {"AddBackslash empty", add, "", "/"},
        {"AddBackslash", add, "/x", "/x/"},
        {"AddBackslash blanks and doubles", add, "/x// ", "/x/"},
        {"AddBackslash root", add, "/", "/"},
        {"RemoveBackslash root", rem, "/", ""},
        {"RemoveBackslash", rem, "/x/// ", "/x"},
        {"RemoveBackslash keeps 表", rem, "/dir/表/", "/dir/表"},
        {"RemoveBackslash ends in 表", rem, "/dir/表", "/dir/表"},
        {"Append trims component", app(" a.jpg "), "/dir", "/dir/a.jpg"},
        {"Append empty", app(""), "/dir", "/dir"},
        {"Append blanks", app(" \t "), "/dir/", "/dir/"},
        {"Append to empty", app("x"), "", "/x"},
        {"Append leading separator", app("/sub"), "/dir/", "/dir/sub"},
        {"Append keeps further separators", app("//sub"), "/dir/", "/dir//sub"},
        {"RemoveFileSpec", spec, "/dir/file", "/dir"},
        {"RemoveFileSpec below root", spec, "/file", "/"},
        {"RemoveFileSpec root", spec, "/", ""},
        {"RemoveFileSpec bare name", spec, "file", ""},
        {"RemoveFileSpec empty", spec, "", ""},
        {"RemoveFileSpec trailing separator", spec, "/dir/sub/", "/dir"},
        {"StripToFolder", folder, "/x/a.jpg", "/x"},
        {"StripToFolder below root", folder, "/a.jpg", "/"},
        {"StripToFolder bare name", folder, "a.jpg", ""},
        {"RenameFileSpec", renSpec, "/x/a.jpg", "/x/b.jpg"},
        {"RenameFileSpec below root", renSpec, "/a.jpg", "/b.jpg"},
        {"RenameFileSpec bare name", renSpec, "a.jpg", "/b.jpg"},
        {"RenameExtension .png", renExt(".png"), "name.jpg", "name.png"},
        {"RenameExtension png", renExt("png"), "name.jpg", "name.png"},
        {"RenameExtension ..png", renExt("..png"), "name.jpg", "name.png"},
        {"RenameExtension blanks", renExt(" png "), "name.jpg", "name.png"},
        {"RenameExtension empty", renExt(""), "name.jpg", "name."},
        {"RenameExtension dotted folder", renExt("txt"), "/d.d/file", "/d.d/file.txt"},
        {"RemoveExtension", remExt, "/x/a.tar.gz", "/x/a.tar"},
        {"RemoveExtension blank before dot", remExt, "/x/name .jpg", "/x/name"},
        {"Canonicalize", canon, " /a/./b/../c ", "/a/c"},
        {"Canonicalize to root", canon, "/a/..", "/"},
        {"Canonicalize keeps trailing separator", canon, "/a/b/", "/a/b/"},
        {"Canonicalize network", canon, "//srv/share/x/..", "//srv/share"},
        {"GetFileName", name, "/x/a.jpg ", "a.jpg"},
        {"GetFileTitle", title, "a.tar.gz", "a.tar"},
        {"GetExtension none", ext, "/dir.d/file", ""},
        {"GetExtension last dot", ext, "a.tar.gz", ".gz"},
        {"GetFolder", getFolder, "/x/a.jpg", "/x"},
        {"GetFolder below root", getFolder, "/a.jpg", "/"},
        {"GetFolder bare name", getFolder, "a.jpg", ""},
        {"GetDirPart", dirPart, "/x/a.jpg", "/x"},
        {"GetDrive", drive, "/x/a.jpg", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.op(CFilePath(QString::fromUtf8(c.in))), QString::fromUtf8(c.out)) << c.what;
}

TEST(FilePath, TextTests)
{
    struct Case {
        const char* path;
        // The flag question covers more than a literal "?": a character without a code page 932
        // form counts too. The flag system compares whole leading components, so "/usr/lib/x"
        // counts while "/usrdata" and "/home/usr" do not. An empty path is relative.
        bool root, relative, unc, question, system;
    };
    const Case cases[] = {
        {"", false, true, false, false, false},
        {"/", true, false, false, false, false},
        {"/./", true, false, false, false, false},
        {"//srv/share", false, false, true, false, false},  // not reachable here
        {"//srv/share/x", false, false, true, false, false},
        {"/tmp", false, false, false, false, false},
        {"rel/x", false, true, false, false, false},
        {"/a?b", false, false, false, true, false},
        {"/髙﨑/表", false, false, false, false, false},
        {"/photo\xF0\x9F\x98\x80", false, false, false, true, false},  // no code page 932 form
        {"/usr", false, false, false, false, true},
        {"/usr/lib/x", false, false, false, false, true},
        {"/etc/", false, false, false, false, true},
        {"/usrdata", false, false, false, false, false},
        {"/home/usr", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const CFilePath p(QString::fromUtf8(c.path));
        // This needs more than the text: "/./" counts as the root, while a network share that
        // cannot be reached does not.
        EXPECT_EQ(p.IsExistingRoot(), c.root) << c.path;
        EXPECT_EQ(p.IsRelative(), c.relative) << c.path;
        EXPECT_EQ(p.IsUNC(), c.unc) << c.path;
        EXPECT_EQ(p.ContainsQuestionMark(), c.question) << c.path;
        EXPECT_EQ(p.IsUnderSystemFolder(), c.system) << c.path;
    }
}

TEST(FilePath, StripToRoot)
{
    struct Case {
        const char* in;
        // On failure the path must stay as it was, so "rel/x" comes back whole. On success it is
        // trimmed and cut to "/" or, for a network path, to server and share.
        bool ok;
        const char* out;
    };
    const Case cases[] = {
        {"/a/b", true, "/"},       {" /a/b ", true, "/"},   {"//srv/share/x", true, "//srv/share"},
        {"", false, ""},           {"rel/x", false, "rel/x"},
    };
    for (const Case& c : cases) {
        CFilePath p(QString::fromUtf8(c.in));
        EXPECT_EQ(p.StripToRoot(), c.ok) << c.in;
        EXPECT_EQ(p.text(), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(FilePath, FileSystemTests)
{
    const QString r = TestEnv::root();
    ASSERT_TRUE(writeFile(r + "/dir/file.jpg", "x"));
    ASSERT_TRUE(writeFile(r + QString::fromUtf8("/写真\xF0\x9F\x98\x80/表.jpg"), "x"));
    // Linux file systems commonly allow 255 bytes in a name, so 300 are refused outright instead
    // of being merely not found.
    const QString longName = QString(300, QLatin1Char('n'));
    struct Case {
        QString path;
        // The flag valid asks whether the path could exist, not whether it does: a missing file is
        // valid, an empty path or a refused name is not.
        bool dir, file, valid;
    };
    const Case cases[] = {
        {r + "/dir", true, false, true},
        {r + "/dir/", true, false, true},
        {r + "/dir/file.jpg", false, true, true},
        {r + "/missing", false, false, true},
        {r + "/missing/below/x.jpg", false, false, true},
        {r + "/dir/file.jpg/below", false, false, true},  // through a file: not there
        {r + "/" + longName, false, false, false},        // a name the file system rejects
        {QString(), false, false, false},
        {"/", true, false, true},
        {"//", true, false, true},  // the network root, reachable as a folder
        {r + QString::fromUtf8("/写真\xF0\x9F\x98\x80/表.jpg"), false, true, true},
    };
    for (const Case& c : cases) {
        const CFilePath p(c.path);
        EXPECT_EQ(p.IsDirectory(), c.dir) << qPrintable(c.path);
        // The emoji path must be found as a file although code page 932 cannot hold it, so file
        // access may not go through that encoding.
        EXPECT_EQ(p.IsFile(), c.file) << qPrintable(c.path);
        EXPECT_EQ(p.IsValid(), c.valid) << qPrintable(c.path);
    }
}

TEST(FilePath, SamePath)
{
    const QString r = TestEnv::root();
    QDir().mkpath(r + "/A");
    // "B" and "b" must be two separate folders here, so this test needs a case-sensitive volume.
    QDir().mkpath(r + "/B");
    QDir().mkpath(r + "/b");
    ASSERT_TRUE(QFile::link(r + "/B", r + "/linkB"));
    const QString oldCurrent = QDir::currentPath();
    // The relative path "B" in the table is resolved from here.
    ASSERT_TRUE(QDir::setCurrent(r));
    struct Case {
        QString a, b;
        bool same;
    };
    // Existing paths are compared by the folder they lead to, so a link equals its target. Missing
    // ones can only be compared by their resolved text: "/x/../missing" equals "/missing" although
    // "/x" does not exist, and "/MISSING" stays different.
    const Case cases[] = {
        {r + "/A/../B", r + "/B", true},
        {"B", r + "/B", true},              // relative to the current folder
        {r + "/B/", r + "/B", true},
        {r + "/linkB", r + "/B", true},     // the same folder through a link
        {r + "/b", r + "/B", false},        // two folders on a case-sensitive volume
        {r + "/missing", r + "/MISSING", false},
        {r + "/x/../missing", r + "/missing", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSamePath(CFilePath(c.a), CFilePath(c.b)), c.same) << qPrintable(c.a) << " " << qPrintable(c.b);
        // The two functions must be exact opposites for every pair.
        EXPECT_EQ(IsDifferentPath(CFilePath(c.a), CFilePath(c.b)), !c.same);
    }
    // Left in place, the changed folder would alter relative paths in tests that run later in this
    // process.
    QDir::setCurrent(oldCurrent);
}

TEST(FilePath, FullFormsUseTheCurrentFolder)
{
    const QString r = TestEnv::root();
    QDir().mkpath(r + "/x");
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(r + "/x"));
    // Read back instead of built from r, since the system may report the folder with its links
    // resolved.
    const QString cur = QDir::currentPath();
    EXPECT_EQ(CFilePath(QStringLiteral(" a.jpg ")).MakeFullPath().text(), cur + "/a.jpg");
    // From "x", the path "../y/./a.jpg" leads to "y" beside it. That folder does not exist, so the
    // full form is worked out from the text.
    EXPECT_EQ(CFilePath(QStringLiteral("../y/./a.jpg")).GetFolder(true).text(), QFileInfo(cur).path() + "/y");
    // Without the full form a bare name has no folder part, and the result is empty.
    EXPECT_EQ(CFilePath(QStringLiteral("a.jpg")).GetFolder(false).text(), QString());
    QDir::setCurrent(oldCurrent);
}
