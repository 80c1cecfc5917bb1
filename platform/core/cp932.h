#pragma once
// Code page 932 ("windows-31j") at the file and database boundaries. In memory every text is a
// QString; where a stored value or a file line is limited in bytes, the limit is counted here.
#include <QByteArray>
#include <QString>

namespace cp932 {

// Maps the JIS-style code points that code page 932 lacks (U+301C WAVE DASH, U+2016, U+2212,
// U+00A2, U+00A3, U+00AC, U+2014) to the forms code page 932 has.
QString toCp932Forms(const QString& text);

// Encodes to code page 932. Characters that cannot be encoded are reported through ok=false and
// badChar (the first one); the codec's silent 0xFCFC substitute is never taken for success.
QByteArray encode(const QString& text, bool* ok = nullptr, char32_t* badChar = nullptr);
// Decodes code page 932. Bytes that are not code page 932 text (a lead byte without its second
// byte, an unassigned code) each become U+FFFD and set ok=false; the other bytes are kept.
QString decode(const QByteArray& bytes, bool* ok = nullptr);

// Number of code page 932 bytes the text takes (a character that cannot be encoded counts 1).
int byteLength(const QString& text);

// The longest leading part of text that fits in maxBytes code page 932 bytes, never splitting
// a double-byte character.
QString cutToBytes(const QString& text, int maxBytes);

// True when the text holds a character code page 932 cannot encode.
bool hasNonCp932(const QString& text);

// True when the byte is a lead byte of a double-byte code page 932 character.
inline bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace cp932

// Folds full-width ASCII forms and the ideographic space to ASCII and half-width katakana to
// full-width katakana (voiced marks joined), so that names compare regardless of width.
QString FoldWidth(const QString& text);

// FoldWidth plus case folding: the key under which table and column names match.
QString NameKey(const QString& name);
