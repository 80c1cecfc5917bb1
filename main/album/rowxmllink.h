#pragma once
// One text row of a page layout as the XML-link settings show it: the caption of its text area,
// its row number and the XML-link item it feeds. A plain value.
#include <QString>
#include <QtGlobal>

class CRowXmlLink {
public:
    CRowXmlLink() = default;
    virtual ~CRowXmlLink() = default;
    CRowXmlLink(const CRowXmlLink&) = default;
    CRowXmlLink& operator=(const CRowXmlLink&) = default;

    QString caption;     // "説明文 1", "写真タイトル", "参考図1タイトル", ...
    qint16 rowNo = 0;    // "行№"
    qint16 xmlLink = 0;  // "ＸＭＬ連携", 0 = not linked
    qint32 changed = 0;  // set by the settings dialog, 0 on reading
};
