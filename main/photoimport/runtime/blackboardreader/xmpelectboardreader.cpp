/*
 * Turns the blackboard properties of a photo's XMP into the fixed-size record. ReadElectBoardInfo
 * fetches the packet and hands it to ElectBoardInfoFromPacket, which zeroes the record and has the
 * parser call Builder::visit for the properties in turn. Single texts and booleans go straight
 * into the record, while remarks and measurements collect in the Builder because their number is
 * known only at the end; finish then allocates the two arrays. The caller owns these until
 * ReleaseElectBoardInfo frees them.
 */
#include "xmpelectboardreader.h"

#include "cp932.h"
#include "xmpcore.h"
#include "xmpfiles.h"

#include <QList>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define XMP_EXPORT __attribute__((visibility("default")))

namespace {
constexpr std::string_view kPhotoNs = "http://dcpadv.org/schema/3.0/photoinfo";
constexpr int kMaxCount = 255;  // the record's counts are 8 bits wide

// Code page 932 bytes of a UTF-8 text, at most size-1 of them, zero-terminated in field.
void putText(char* field, size_t size, const char* utf8)
{
    std::memset(field, 0, size);
    QString text = cp932::toCp932Forms(QString::fromUtf8(utf8));
    if (cp932::hasNonCp932(text)) {
        QString kept;
        for (char32_t c : text.toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            kept += cp932::hasNonCp932(one) ? QStringLiteral("?") : one;
        }
        text = kept;
    }
    // One byte stays for the terminator: majorCategory has 17 bytes, so at most 16 bytes of text
    // are kept, which is eight double-byte characters.
    const QByteArray bytes = cp932::encode(cp932::cutToBytes(text, int(size) - 1));
    std::memcpy(field, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), qsizetype(size) - 1)));
}

// The local name of one path step ("m:MeasurementItems[2]" -> "MeasurementItems", 2).
std::pair<std::string_view, int> step(std::string_view s)
{
    if (const size_t colon = s.find(':'); colon != std::string_view::npos) s.remove_prefix(colon + 1);
    int index = 0;
    if (const size_t open = s.find('['); open != std::string_view::npos) {
        // The bound stops the digits before int can overflow: the largest result is 9999999. A
        // step without brackets gives index 0.
        for (size_t i = open + 1; i < s.size() && s[i] >= '0' && s[i] <= '9' && index < 1000000; ++i) index = index * 10 + (s[i] - '0');
        s = s.substr(0, open);
    }
    return {s, index};
}

// Lives for one packet. The record must already be zeroed, since the methods only add flag bits,
// and finish leaves an array pointer untouched when there is nothing to put in it.
struct Builder {
    ElectBoardInfo* info;
    std::vector<std::string> reserves;
    std::map<std::pair<int, int>, ElectBoardMeasurement> measures;

    void text(uint32_t bit, char* field, size_t size, const char* value)
    {
        if (!*value) return;
        putText(field, size, value);
        info->flags |= bit;
    }
    // A value other than True or False leaves the bit clear, so a reader can tell "not stated"
    // from a stated False, although the byte is 0 in both cases.
    void flag(uint32_t bit, uint8_t* field, const char* value)
    {
        const QString v = QString::fromUtf8(value).trimmed();
        if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) *field = 1;
        else if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) *field = 0;
        else return;
        info->flags |= bit;
    }
    // Example: "Measurements/m:MeasurementItems[2]/it:Name" splits at positions 12 and 34 into
    // block index 0, item 2 and field Name, and fills the item text of the entry with key (0, 2).
    // Paths with fewer or more than two slashes, such as that of the array itself, are not fields
    // and are skipped.
    void measurement(std::string_view path, const char* value)
    {
        // Measurements[/block index]/MeasurementItems[n]/field
        const size_t a = path.find('/');
        if (a == std::string_view::npos) return;
        const size_t b = path.find('/', a + 1);
        if (b == std::string_view::npos || path.find('/', b + 1) != std::string_view::npos) return;
        const auto block = step(path.substr(0, a));
        const auto items = step(path.substr(a + 1, b - a - 1));
        const auto field = step(path.substr(b + 1));
        if (items.first != "MeasurementItems" || items.second < 1 || !*value) return;
        struct Part {
            std::string_view name;
            uint8_t bit;
            size_t offset;
        };
        static const Part parts[] = {
            {"Name", kMeasureItem, offsetof(ElectBoardMeasurement, item)},
            {"Mark", kMeasureSymbol, offsetof(ElectBoardMeasurement, symbol)},
            {"DesignedValue", kMeasureDesign, offsetof(ElectBoardMeasurement, designValue)},
            {"MeasuredValue", kMeasureActual, offsetof(ElectBoardMeasurement, measuredValue)},
            {"UnitName", kMeasureUnit, offsetof(ElectBoardMeasurement, unitName)},
        };
        for (const Part& p : parts)
            if (field.first == p.name) {
                const auto key = std::make_pair(block.second, items.second);
                // At 255 entries a new key is refused, but a known one still takes its remaining
                // fields, so an entry already begun can be completed.
                if (measures.size() >= size_t(kMaxCount) && !measures.count(key)) return;
                ElectBoardMeasurement& m = measures[key];
                putText(reinterpret_cast<char*>(&m) + p.offset, 32, value);
                m.flags |= p.bit;
            }
    }
    void property(std::string_view path, const char* value, int index)
    {
        ElectBoardInfo& r = *info;
        if (path == "ClassificationRemarks") {
            // Empty items are skipped without leaving a gap, so positions in the record can differ
            // from the indexes in the XMP.
            if (index >= 0 && *value && reserves.size() < size_t(kMaxCount)) reserves.emplace_back(value);
            return;
        }
        if (index >= 0) return;  // an array where the standard has a single value
        if (path.rfind("Measurements", 0) == 0 && path.find('/') != std::string_view::npos) return measurement(path, value);
        if (path == "LargeClassification") text(kBoardMajorCategory, r.majorCategory, sizeof r.majorCategory, value);
        else if (path == "PhotoClassification") text(kBoardPhotoSection, r.photoSection, sizeof r.photoSection, value);
        else if (path == "ConstructionType") text(kBoardWorkType, r.workType, sizeof r.workType, value);
        else if (path == "MiddleClassification") text(kBoardKind, r.kind, sizeof r.kind, value);
        else if (path == "SmallClassification") text(kBoardSubKind, r.subKind, sizeof r.subKind, value);
        else if (path == "Title") text(kBoardTitle, r.title, sizeof r.title, value);
        else if (path == "ShootingSpot") text(kBoardLocation, r.location, sizeof r.location, value);
        else if (path == "IsRepresentative") flag(kBoardRepresentative, &r.representative, value);
        else if (path == "IsFrequencyOfSubmission") flag(kBoardFrequency, &r.frequency, value);
        else if (path == "ContractorRemarks") text(kBoardContractorNote, r.contractorNote, sizeof r.contractorNote, value);
    }
    static void visit(void* context, const char* ns, const char* path, const char* value, int index)
    {
        if (!ns || !path || !value || std::string_view(ns) != kPhotoNs) return;
        static_cast<Builder*>(context)->property(path, value, index);
    }
    // The arrays, allocated here and freed by ReleaseElectBoardInfo.
    bool finish()
    {
        ElectBoardInfo& r = *info;
        if (!reserves.empty()) {
            r.reserveTexts = static_cast<ElectBoardReserveText*>(std::calloc(reserves.size(), sizeof(ElectBoardReserveText)));
            if (!r.reserveTexts) return false;
            for (size_t i = 0; i < reserves.size(); ++i) putText(r.reserveTexts[i], sizeof(ElectBoardReserveText), reserves[i].c_str());
            // The count fits its eight bits because property stops at 255; 256 << 6 would be bit
            // 14, which is kBoardLocation. Three texts give 192, bits 6 and 7.
            r.flags |= uint32_t(reserves.size()) << kBoardReserveShift;
        }
        std::vector<ElectBoardMeasurement> list;
        // The map is ordered by block and then by item number, so item 10 follows item 2 whatever
        // the order of the visits.
        for (const auto& [key, m] : measures)
            if (m.flags) list.push_back(m);
        if (!list.empty()) {
            r.measurements = static_cast<ElectBoardMeasurement*>(std::calloc(list.size(), sizeof(ElectBoardMeasurement)));
            if (!r.measurements) return false;
            std::memcpy(r.measurements, list.data(), list.size() * sizeof(ElectBoardMeasurement));
            r.flags |= uint32_t(list.size()) << kBoardMeasureShift;
        }
        return true;
    }
};
}  // namespace

extern "C" XMP_EXPORT int ElectBoardInfoFromPacket(const char* packet, size_t length, ElectBoardInfo* info)
{
    if (!info) return -1;
    std::memset(info, 0, sizeof *info);
    if (!packet) return 0;
    Builder builder{info, {}, {}};
    if (XmpCoreVisitPacket(packet, length, &Builder::visit, &builder) != 0) return -1;
    if (!builder.finish()) {
        // finish may have allocated the first array before failing on the second; the release
        // frees it, so nothing leaks on this path.
        ReleaseElectBoardInfo(info);
        return -1;
    }
    return info->flags != 0 ? 1 : 0;
}

extern "C" XMP_EXPORT int ReadElectBoardInfo(const char* path, ElectBoardInfo* info)
{
    if (!path || !info) return -1;
    char* packet = nullptr;
    size_t length = 0;
    const int found = XmpFilesReadPacket(path, &packet, &length);
    if (found != 1) {
        // The record is cleared here too, so releasing it after a missing packet only meets null
        // pointers.
        std::memset(info, 0, sizeof *info);
        return found;
    }
    const int result = ElectBoardInfoFromPacket(packet, length, info);
    XmpFilesFreePacket(packet);
    return result;
}

extern "C" XMP_EXPORT void ReleaseElectBoardInfo(ElectBoardInfo* info)
{
    if (!info) return;
    std::free(info->reserveTexts);
    std::free(info->measurements);
    info->reserveTexts = nullptr;
    info->measurements = nullptr;
    // With null pointers and zero counts a second release changes nothing more, while the single
    // texts and their flag bits remain usable.
    info->flags &= ~((0xFFu << kBoardReserveShift) | (0xFFu << kBoardMeasureShift));
}
