#pragma once
// Camera JPEGs carrying the digital-photo small-blackboard XMP, written through exiv2 as a raw
// packet (so that damaged packets can be written too).
#include "importfixture.h"

#include <QFile>
#include <QString>
#include <string>

namespace boardtest {

inline const char* kHead =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:photo=\"http://dcpadv.org/schema/3.0/photoinfo\""
    " xmlns:measurement=\"http://dcpadv.org/schema/3.0/measurement\""
    " xmlns:item=\"http://dcpadv.org/schema/3.0/measurementitem\">";
inline const char* kTail = "</rdf:Description></rdf:RDF></x:xmpmeta>";

// One measurement item of the standard's MeasurementItems sequence.
inline std::string measureItem(const std::string& name, const std::string& mark, const std::string& design,
                               const std::string& measured, const std::string& unit)
{
    auto field = [](const char* tag, const std::string& v) {
        return v.empty() ? std::string() : "<item:" + std::string(tag) + ">" + v + "</item:" + tag + ">";
    };
    return "<rdf:li rdf:parseType=\"Resource\">" + field("Name", name) + field("Mark", mark) + field("DesignedValue", design) +
           field("MeasuredValue", measured) + field("UnitName", unit) + "</rdf:li>";
}

// A packet of the standard with the given inner elements.
inline std::string packet(const std::string& body) { return std::string(kHead) + body + kTail; }

// The complete blackboard of a photo: classification, title, two reserve texts, location, both
// flags, two measurements and the contractor's explanation.
inline std::string completeBody()
{
    return "<photo:ConstructionName>市道改良工事</photo:ConstructionName>"
           "<photo:LargeClassification>工事</photo:LargeClassification>"
           "<photo:PhotoClassification>施工状況写真</photo:PhotoClassification>"
           "<photo:ConstructionType>道路土工</photo:ConstructionType>"
           "<photo:MiddleClassification>路体盛土工</photo:MiddleClassification>"
           "<photo:SmallClassification>敷均し</photo:SmallClassification>"
           "<photo:Title>盛土敷均し状況</photo:Title>"
           "<photo:ClassificationRemarks><rdf:Seq><rdf:li>第1層</rdf:li><rdf:li>No.12</rdf:li></rdf:Seq></photo:ClassificationRemarks>"
           "<photo:ShootingSpot>No.12+5.0</photo:ShootingSpot>"
           "<photo:IsRepresentative>True</photo:IsRepresentative>"
           "<photo:IsFrequencyOfSubmission>False</photo:IsFrequencyOfSubmission>"
           "<photo:Measurements><rdf:Description><measurement:Classification>0</measurement:Classification>"
           "<measurement:MeasurementItems><rdf:Seq>" +
           measureItem("幅", "W", "3000", "3010", "mm") + measureItem("厚さ", "t", "300", "305", "mm") +
           "</rdf:Seq></measurement:MeasurementItems></rdf:Description></photo:Measurements>"
           "<photo:ContractorRemarks>転圧完了後</photo:ContractorRemarks>";
}

// A camera JPEG whose APP1 XMP segment holds exactly packetText (an empty text: no XMP). The
// segment is put in by hand: exiv2 will not write a packet it cannot parse.
inline QString boardJpeg(const QString& path, const std::string& packetText, QSize size = QSize(320, 240))
{
    importtest::cameraJpeg(path, size);
    if (packetText.empty()) return path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return path;
    QByteArray jpeg = f.readAll();
    f.close();
    const QByteArray body = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + QByteArray::fromStdString(packetText);
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    jpeg.insert(2, segment);  // right after the start-of-image marker
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(jpeg);
    return path;
}

}  // namespace boardtest
