#pragma once
// One XML link of a frame's picture slot (album table 77, "XML"): the slot carries the PhotoID
// of a work photo as decimal text. Not streamed.
#include <QString>
#include <QtGlobal>

class CXmlLinkInfo {
public:
    CXmlLinkInfo() = default;
    virtual ~CXmlLinkInfo() = default;
    CXmlLinkInfo(const CXmlLinkInfo&) = default;
    CXmlLinkInfo& operator=(const CXmlLinkInfo&) = default;

    qint32 frameNo = 0;  // "フレーム№"
    qint32 indexNo = 0;  // "インデックス№"
    QString xmlId;       // "XMLID"
};
