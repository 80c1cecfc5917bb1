#pragma once
// The prolog of an XML file from outside (a delivered set's index), read by libxml2 up to the
// document element and no further: what its DOCTYPE names and whether it declares entities.
#include <QString>

struct XmlProlog {
    bool doctype = false;
    bool entity = false;    // an entity (general or parameter) declared in the internal subset
    bool rootSeen = false;
    QString systemId;       // of the first DOCTYPE
    qint64 badByteAt = -1;  // offset of the first byte that is no code page 932 text, when one stopped the read
};

// Reads file's prolog in slices through libxml2's push parser and stops at the document element:
// the rest of the file is not read, however large. Nothing from outside is loaded (no DTD, no
// entity). Code page 932 text is decoded here slice by slice, never inside a character, and handed
// on as UTF-8, as the XML component reads it. False when the file cannot be read or its prolog is
// not well-formed (out still tells what was read before).
bool ReadXmlProlog(const QString& file, XmlProlog* out);
