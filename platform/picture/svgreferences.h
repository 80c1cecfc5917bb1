#pragma once
// SVG drawings are outside input that can name other files: an image or a "use" pointing at a
// path or an address, a style sheet processing instruction, entities of a document type. The
// renderer would read such files, and it reads an inline "data:" image that is itself a drawing
// as a second drawing with references of its own; so a drawing is rendered only from the text
// this returns.
#include <QByteArray>

// The drawing with every reference outside itself removed: "href" attributes (any namespace)
// whose value is neither a "#fragment" (on an image: never) nor an inline "data:" address,
// processing instructions and the document type declaration. An inline image whose content is
// itself a drawing is cleaned the same way, to any depth up to kMaxInlineDrawingDepth, and put
// back as base64; one that cannot be cleaned (not well-formed, compressed, too deep) is taken
// out. Elements, other attributes and text stay. Empty when the text is not well-formed XML or a
// namespace name holds a quote, "&", "<" or a control character.
// outsideReferences, when given, receives how many references to other files or addresses were
// taken out: "href" attributes, style sheet instructions, entities declared from a file and
// inline drawings that were taken out, counted through every depth.
QByteArray StripSvgExternalReferences(const QByteArray& svg, int* outsideReferences = nullptr);

// Inline drawings inside inline drawings deeper than this are taken out.
constexpr int kMaxInlineDrawingDepth = 8;

// Whether bytes (a file's first few KiB will do) are SVG text, told the same on every road: a
// byte order mark, UTF-16, blanks, an XML declaration, comments and a document type may come
// before the first element, which must be "svg" (with or without a prefix). Compressed drawings
// (.svgz) are not text and answer false.
bool IsDrawingText(const QByteArray& bytes);

// A drawing's text as the cleaner and the renderer take it: UTF-8 without a byte order mark or
// leading blanks; UTF-16 text decoded, its XML declaration (which names UTF-16) dropped.
QByteArray DrawingTextAsUtf8(const QByteArray& bytes);
