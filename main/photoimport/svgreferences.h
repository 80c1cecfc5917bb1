#pragma once
// SVG drawings are outside input that can name other files: an image or a "use" pointing at a
// path or an address, a style sheet processing instruction, entities of a document type. The
// renderer would read such files, so a drawing is rendered only from the text this returns.
#include <QByteArray>

// The drawing with every reference outside itself removed: "href" attributes (any namespace)
// whose value is neither a "#fragment" nor an inline "data:" address, processing instructions
// and the document type declaration. Elements, other attributes and text stay. Empty when the
// text is not well-formed XML or a namespace name holds a quote, "&", "<" or a control character.
// outsideReferences, when given, receives how many references to other files or addresses were
// taken out: "href" attributes, style sheet instructions and entities declared from a file.
QByteArray StripSvgExternalReferences(const QByteArray& svg, int* outsideReferences = nullptr);
