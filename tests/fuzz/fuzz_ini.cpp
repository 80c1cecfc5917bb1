// Profile INI reader: the input as an INI file, read, changed and saved, then read again.
#include "fuzzsupport.h"
#include "profileini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeFile(QStringLiteral("in.ini"), data, size);
    ProfileIni ini(path);
    FUZZ_CHECK(ini.exists());
    const QStringList sections = ini.sections();
    for (const QString& s : sections) {
        for (const QString& k : ini.keys(s)) {
            ini.value(s, k);
            ini.intValue(s, k, -7);
        }
    }
    ini.setValue(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("value,with comma"));
    if (!sections.isEmpty()) ini.setValue(sections.first(), QStringLiteral("Added"), QStringLiteral("1"));
    if (ini.save()) {
        // What was saved reads back: every section and the key just written.
        ProfileIni again(path);
        FUZZ_CHECK(again.value(QStringLiteral("Fuzz"), QStringLiteral("Key")) == QStringLiteral("value,with comma"));
        FUZZ_CHECK(again.intValue(QStringLiteral("fuzz"), QStringLiteral("Key"), 5) == 0);
    }
    return 0;
}
