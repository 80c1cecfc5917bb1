// The old products' input-data file (its choice and the folder section it names) and the
// standard conversion table: the input before a NUL byte as the XML file, the rest as the table.
#include "fuzzsupport.h"
#include "olddata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t xmlSize = nul ? size_t(nul - data) : size;
    const QString xml = fuzz::writeFile(QStringLiteral("InputData.xml"), data, xmlSize);
    const QString ini = fuzz::writeFile(QStringLiteral("ConvertStandardID.ini"), nul ? nul + 1 : data + size,
                                        nul ? size - xmlSize - 1 : 0);
    const OldData::InputDataChoice read = OldData::ReadInputDataChoice(xml);
    FUZZ_CHECK(read.result >= -1 && read.result <= 1);
    FUZZ_CHECK((read.result == -1) == !read.errorText.isEmpty());
    if (read.result != 1) return 0;
    FUZZ_CHECK(!read.choice.isEmpty());
    FUZZ_CHECK(!read.section.contains(QLatin1Char('\\')));
    OldData::StandardIdFromTable(ini, read.section, read.choice);
    return 0;
}
