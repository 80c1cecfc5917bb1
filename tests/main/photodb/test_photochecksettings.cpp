// "Check.ini" of a standard folder read into the photo-check settings.
#include "cp932.h"
#include "itemdefinitiontable.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Writes the text with CRLF line ends in code page 932, which matters for the Japanese division
// names, and returns the folder to hand to SetStandardFolder. An existing file of that name is
// overwritten.
QString writeCheckIni(const QString& name, const QString& text)
{
    const QString folder = TestEnv::root() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/Check.ini"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(cp932::encode(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))));
    return folder;
}

// Null settings give an empty list, so cases with a failed load can be compared in the same way as
// the others.
QStringList divisions(const PhotoCheckSettings* s)
{
    QStringList out;
    if (s)
        for (const PhotoCheckEntry& e : s->entries) out << e.division;
    return out;
}

}  // namespace

TEST(PhotoCheckSettings, SectionsAreAcceptedByTheirRules)
{
    struct Case {
        const char* what;
        QString ini;
        int result;
        QStringList divisions;
        int flag;
    };
    const QString sec1 = QStringLiteral("[1]\nKUBUN=施工状況写真\nKOUSYU=DF_NECESSARY\nSYUBETU=DF_NECESSARY\nSAIBETU=DF_OPTIONAL\n");
    const QString sec3 = QStringLiteral("[3]\nKUBUN=安全管理写真\nKOUSYU=DF_OPTIONAL\nSYUBETU=DF_UNNECESSARY\nSAIBETU=DF_OPTIONAL\n");
    const QString sec5 = QStringLiteral("[5]\nKUBUN=災害写真\nKOUSYU=DF_OPTIONAL\nSYUBETU=DF_OPTIONAL\nSAIBETU=DF_OPTIONAL\n");
    // With a count of 4, the missing section 2 doesn't stop the reading of 3, but 5 lies beyond
    // the count and is ignored. A section with an unknown necessity word such as DF_Optional is
    // left out as a whole, while the load still succeeds through section 1. Result 0 means that no
    // section was accepted. A count of 2000000000 must still end with just the one section
    // present.
    const Case cases[] = {
        {"gap and a section beyond the count", QStringLiteral("[PHOTOCHECKCOUNT]\ndatacount=4\n") + sec1 + sec3 + sec5 +
             QStringLiteral("[FREQUENTSUBMITCHECKFLAG]\ncheck=1\n"),
         1, {QStringLiteral("施工状況写真"), QStringLiteral("安全管理写真")}, 1},
        {"no flag section", QStringLiteral("[PHOTOCHECKCOUNT]\ndatacount=1\n") + sec1, 1, {QStringLiteral("施工状況写真")}, 0},
        {"necessity in other letter case",
         QStringLiteral("[PHOTOCHECKCOUNT]\ndatacount=2\n") + sec1 +
             QStringLiteral("[2]\nKUBUN=品質管理写真\nKOUSYU=DF_NECESSARY\nSYUBETU=DF_NECESSARY\nSAIBETU=DF_Optional\n"),
         1, {QStringLiteral("施工状況写真")}, 0},
        {"empty division", QStringLiteral("[PHOTOCHECKCOUNT]\ndatacount=1\n[1]\nKUBUN=\nKOUSYU=DF_OPTIONAL\n"
                                          "SYUBETU=DF_OPTIONAL\nSAIBETU=DF_OPTIONAL\n"),
         0, {}, 0},
        {"no count", sec1, 0, {}, 0},
        {"damaged count", QStringLiteral("[PHOTOCHECKCOUNT]\ndatacount=2000000000\n") + sec1, 1,
         {QStringLiteral("施工状況写真")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItemDefinitionTable t;
        // The case's index names its folder (c0, c1, ...), which keeps the files apart. The
        // subtraction works only because c is a reference into the array.
        t.SetStandardFolder(writeCheckIni(QStringLiteral("c%1").arg(&c - cases), c.ini));
        EXPECT_EQ(t.LoadPhotoCheckSettings(), c.result);
        EXPECT_EQ(divisions(t.GetPhotoCheckSettings()), c.divisions);
        if (c.result) {
            const PhotoCheckSettings* s = t.GetPhotoCheckSettings();
            EXPECT_EQ(s->frequentSubmissionFlag, c.flag);
            // These words appear in none of the ini texts, so they have to be present after every
            // successful load.
            EXPECT_EQ(s->constructionWord, QStringLiteral("工事"));
            EXPECT_EQ(s->otherKinds, (QStringList{QStringLiteral("測量"), QStringLiteral("調査"), QStringLiteral("地質"),
                                                  QStringLiteral("広報"), QStringLiteral("設計"), QStringLiteral("その他")}));
        } else {
            // A failed load leaves no settings object at all, not an empty one.
            EXPECT_EQ(t.GetPhotoCheckSettings(), nullptr);
        }
    }
}

TEST(PhotoCheckSettings, ReloadReplacesAndMissingFileUnloads)
{
    const QString folder = writeCheckIni(
        QStringLiteral("r"), QStringLiteral("[PHOTOCHECKCOUNT]\ndatacount=1\n[1]\nKUBUN=その他\nKOUSYU=DF_OPTIONAL\n"
                                            "SYUBETU=DF_OPTIONAL\nSAIBETU=DF_UNNECESSARY\n"));
    CItemDefinitionTable t;
    t.SetStandardFolder(folder);
    ASSERT_EQ(t.LoadPhotoCheckSettings(), 1);
    // Loading twice must replace the settings: appending would give 2 entries and 12 other kinds
    // instead of 1 and 6.
    ASSERT_EQ(t.LoadPhotoCheckSettings(), 1);
    ASSERT_EQ(t.GetPhotoCheckSettings()->entries.size(), 1);
    EXPECT_EQ(t.GetPhotoCheckSettings()->otherKinds.size(), 6);
    EXPECT_EQ(t.GetPhotoCheckSettings()->entries[0].subKindNecessity, DF_UNNECESSARY);

    // With the file gone, the next load has to drop the settings of the earlier one instead of
    // keeping them.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Check.ini")));
    EXPECT_EQ(t.LoadPhotoCheckSettings(), 0);
    EXPECT_EQ(t.GetPhotoCheckSettings(), nullptr);
}

TEST(PhotoCheckSettings, ParseNecessity)
{
    // The match is exact, including letter case, and anything else, even an empty string, gives
    // -1. That value is what lets a loader tell a bad section from the valid codes 0 to 2.
    EXPECT_EQ(ParseNecessity(QStringLiteral("DF_NECESSARY")), 0);
    EXPECT_EQ(ParseNecessity(QStringLiteral("DF_OPTIONAL")), 1);
    EXPECT_EQ(ParseNecessity(QStringLiteral("DF_UNNECESSARY")), 2);
    EXPECT_EQ(ParseNecessity(QStringLiteral("df_necessary")), -1);
    EXPECT_EQ(ParseNecessity(QString()), -1);
}
