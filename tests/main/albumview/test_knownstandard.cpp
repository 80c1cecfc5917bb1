// A building-works standard is one that "SpecialStandardID.ini" lists; any other standard, set or
// not, is not.
#include "albumviewfixture.h"
#include "testenv.h"

#include <QFile>

using namespace albumviewtest;

namespace {

class KnownStandard : public SampleAlbumView {};

TEST_F(KnownStandard, OnlyTheListedIdsAreKnown)
{
    openAlbum(3);
    {
        QFile ini(TestEnv::programFolder() + QStringLiteral("/SpecialStandardID.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Process_BuildingType]\r\nDataCount=3\r\n[Process_BuildingTypeData]\r\nCount1=105\r\nCount2= 207\r\nCount3=\r\n");
    }
    doc->OnNewDocument();
    struct Case {
        qint32 id;
        bool known;
    } const cases[] = {
        {105, true},
        {207, true},
        {106, false},
        {-1, false},
        // An empty entry is the number 0: an album without a standard id then counts as listed.
        {0, true},
    };
    for (const Case& c : cases) {
        doc->SetStandardId(c.id);
        EXPECT_EQ(doc->IsKnownStandard(), c.known) << c.id;
        // The standard in use is another question: its folders stay set whatever the id.
        EXPECT_TRUE(doc->HasStandard()) << c.id;
    }
    // Without the list no standard is a building-works one.
    QFile::remove(TestEnv::programFolder() + QStringLiteral("/SpecialStandardID.ini"));
    CVidavuDoc fresh;
    fresh.OnNewDocument();
    fresh.SetStandardId(105);
    EXPECT_FALSE(fresh.IsKnownStandard());
}

}  // namespace
