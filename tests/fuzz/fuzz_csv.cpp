// CSV reader: the input as a file read line by line and split, each line also through the
// field splitter.
#include "csvfieldsplitter.h"
#include "csvfile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeFile(QStringLiteral("in.csv"), data, size);
    CCsvFile csv;
    FUZZ_CHECK(csv.Open(path, CCsvFile::modeRead | CCsvFile::typeText));
    // The first input byte picks the separators, so inputs reach both a two-character set and a
    // single comma.
    csv.Splitter().SetSeparators(size > 0 && data[0] == '\t' ? QStringLiteral("\t/") : QStringLiteral(","));
    CCsvFieldSplitter fields;
    int lines = 0;
    while (csv.ReadRecord()) {
        // Caps the loop at one record more than there are bytes, so a reader that stops advancing
        // fails here.
        FUZZ_CHECK(++lines <= int(size) + 1);
        const QString& line = csv.LastLine();
        FUZZ_CHECK(!line.contains(QLatin1Char('\n')));
        int separators = 0;
        for (QChar c : line) separators += csv.Splitter().Separators().contains(c) ? 1 : 0;
        // With commas, "a,,b" has 2 separators, so 3 fields, which join to "ab": 4 - 2 characters.
        FUZZ_CHECK(csv.GetFieldCount() == separators + 1);
        QString joined;
        for (int i = 0; i < csv.GetFieldCount(); ++i) joined += csv.GetField(i);
        FUZZ_CHECK(joined.size() == line.size() - separators);
        if (csv.LastLineHadBadBytes()) FUZZ_CHECK(line.contains(QChar::ReplacementCharacter));
        fields.SetLine(line);
        FUZZ_CHECK(fields.GetField(0) == line);
        // Runs one past the last field; an empty result passes, since every string contains the
        // empty one.
        for (int n = 1; n <= csv.GetFieldCount() + 1; ++n) FUZZ_CHECK(line.contains(fields.GetField(n)));
    }
    FUZZ_CHECK(!csv.HasError());
    csv.Close();
    return 0;
}
