#include "cp932.h"

#include <QHash>

#include <QStringDecoder>
#include <QStringEncoder>

namespace cp932 {

static char32_t mapJisForm(char32_t c)
{
    switch (c) {
    case 0x301C: return 0xFF5E;  // WAVE DASH -> FULLWIDTH TILDE
    case 0x2016: return 0x2225;  // DOUBLE VERTICAL LINE -> PARALLEL TO
    case 0x2212: return 0xFF0D;  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    case 0x00A2: return 0xFFE0;
    case 0x00A3: return 0xFFE1;
    case 0x00AC: return 0xFFE2;
    case 0x2014: return 0x2015;  // EM DASH -> HORIZONTAL BAR
    default: return c;
    }
}

QString toCp932Forms(const QString& text)
{
    QString out = text;
    for (QChar& ch : out) {
        const char32_t m = mapJisForm(ch.unicode());
        if (m != ch.unicode()) ch = QChar(char16_t(m));
    }
    return out;
}

// Encodes one code point; empty when code page 932 has no form for it.
static QByteArray encodeOne(char32_t cp)
{
    cp = mapJisForm(cp);
    if (cp < 0x80) return QByteArray(1, char(cp));
    QStringEncoder enc("windows-31j");
    const QString s = QString::fromUcs4(&cp, 1);
    QByteArray b = enc.encode(s);
    if (enc.hasError() || b.isEmpty()) return {};
    // The codec writes 0xFCFC for what it cannot map; only U+FFFD-free input may yield it.
    if (b == QByteArray("\xFC\xFC", 2)) return {};
    return b;
}

// The ICU table behind the codec swaps the control codes 0x1A, 0x1C and 0x7F among themselves;
// code page 932 maps every ASCII byte to itself, and so must every path here (or a CSV file
// changes on its way through). What the codec does with them is learned once and undone.
struct ControlCodes {
    char fromCodec[3] = {0x1A, 0x1C, 0x7F};     // the codec's bytes for U+001A, U+001C, U+007F
    char16_t toCodec[3] = {0x1A, 0x1C, 0x7F};   // the codec's characters for 0x1A, 0x1C, 0x7F
    bool swapped = false;
    ControlCodes()
    {
        static const char16_t codes[3] = {0x1A, 0x1C, 0x7F};
        QStringEncoder enc("windows-31j", QStringEncoder::Flag::Stateless);
        const QByteArray b = enc.encode(QStringView(codes, 3));
        QStringDecoder dec("windows-31j", QStringDecoder::Flag::Stateless);
        const QString t = dec.decode(QByteArray("\x1A\x1C\x7F", 3));
        if (b.size() != 3 || t.size() != 3) return;
        for (int i = 0; i < 3; ++i) {
            fromCodec[i] = b.at(i);
            toCodec[i] = t.at(i).unicode();
            swapped = swapped || fromCodec[i] != char(codes[i]) || toCodec[i] != codes[i];
        }
    }
};

static const ControlCodes& controlCodes()
{
    static const ControlCodes c;
    return c;
}

// None of the three bytes can be the second byte of a double-byte character, so each one found
// in the codec's output is the control code itself.
static void fixEncodedControls(QByteArray& bytes)
{
    const ControlCodes& cc = controlCodes();
    if (!cc.swapped) return;
    static const char codes[3] = {0x1A, 0x1C, 0x7F};
    for (char& b : bytes) {
        if (b != 0x1A && b != 0x1C && b != 0x7F) continue;
        for (int i = 0; i < 3; ++i)
            if (b == cc.fromCodec[i]) { b = codes[i]; break; }
    }
}

static void fixDecodedControls(QString& text)
{
    const ControlCodes& cc = controlCodes();
    if (!cc.swapped) return;
    static const char16_t codes[3] = {0x1A, 0x1C, 0x7F};
    for (QChar& ch : text) {
        const char16_t c = ch.unicode();
        if (c != 0x1A && c != 0x1C && c != 0x7F) continue;
        for (int i = 0; i < 3; ++i)
            if (c == cc.toCodec[i]) { ch = QChar(codes[i]); break; }
    }
}

QByteArray encode(const QString& text, bool* ok, char32_t* badChar)
{
    const QString mapped = toCp932Forms(text);
    // Stateless: a high surrogate at the end is an error, not held back for more input. Made once
    // a thread (opening the codec cost more than encoding a line) and cleared for each text.
    thread_local QStringEncoder enc("windows-31j", QStringEncoder::Flag::Stateless);
    enc.resetState();
    QByteArray out = enc.encode(mapped);
    bool good = !enc.hasError() && !out.contains(QByteArray("\xFC\xFC", 2));
    if (good) {
        fixEncodedControls(out);
    } else {
        // Walk it again per character so a real character and the substitute are told apart.
        out.clear();
        good = true;
        const qsizetype n = mapped.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t cp = mapped.at(i).unicode();
            if (QChar::isHighSurrogate(cp) && i + 1 < n && mapped.at(i + 1).isLowSurrogate())
                cp = QChar::surrogateToUcs4(mapped.at(i), mapped.at(i + 1)), ++i;
            // An unpaired surrogate is no character at all.
            const QByteArray b = QChar::isSurrogate(cp) ? QByteArray() : encodeOne(cp);
            if (b.isEmpty()) {
                if (good && badChar) *badChar = cp;
                good = false;
                out.append('?');
            } else {
                out.append(b);
            }
        }
    }
    if (ok) *ok = good;
    return out;
}

static bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

QString decode(const QByteArray& bytes, bool* ok)
{
    // Stateless: a lead byte cut off at the end is an error, not held back for more input.
    QStringDecoder dec("windows-31j", QStringDecoder::Flag::Stateless);
    QString s = dec.decode(bytes);
    if (!dec.hasError()) {
        fixDecodedControls(s);
        if (ok) *ok = true;
        return s;
    }
    // Broken input: decode character by character so that every bad byte becomes one U+FFFD
    // (the codec would drop a cut-off lead byte and write U+001A for the others) and the
    // bytes around it are kept.
    s.clear();
    s.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        qsizetype len = 1;
        if (b < 0x80) {
            s += QChar(char16_t(b));
            ++i;
            continue;
        }
        if (isLeadByte(b)) {
            if (i + 1 >= n || !isTrailByte(static_cast<unsigned char>(bytes.at(i + 1)))) {
                s += QChar::ReplacementCharacter;
                ++i;
                continue;
            }
            len = 2;
        }
        QStringDecoder one("windows-31j", QStringDecoder::Flag::Stateless);
        const QString ch = one.decode(QByteArrayView(bytes).sliced(i, len));
        s += one.hasError() || ch.size() != 1 ? QString(QChar::ReplacementCharacter) : ch;
        i += len;
    }
    if (ok) *ok = false;
    return s;
}

int byteLength(const QString& text)
{
    // Each character's length kept once measured: measuring makes an encoder, and long runs
    // (the data check, cutting texts) measure the same few characters over and over.
    static thread_local QHash<uint, int> lengths;
    int n = 0;
    for (uint cp : toCp932Forms(text).toUcs4()) {
        if (cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F)) { ++n; continue; }
        auto it = lengths.constFind(cp);
        if (it == lengths.constEnd()) {
            const QByteArray b = encodeOne(cp);
            it = lengths.insert(cp, b.isEmpty() ? 1 : int(b.size()));
        }
        n += *it;
    }
    return n;
}

QString cutToBytes(const QString& text, int maxBytes)
{
    if (maxBytes <= 0) return {};
    // No character takes more than two bytes: a text of at most half the limit fits whole.
    if (text.size() <= maxBytes / 2) return text;
    int used = 0;
    int i = 0;
    while (i < text.size()) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString one = text.mid(i, pair ? 2 : 1);
        const int len = byteLength(one);
        if (used + len > maxBytes) break;
        used += len;
        i += one.size();
    }
    return text.left(i);
}

bool hasNonCp932(const QString& text)
{
    bool ok = true;
    encode(text, &ok);
    return !ok;
}

}  // namespace cp932

QString FoldWidth(const QString& text)
{
    // Half-width katakana U+FF61..U+FF9F to their full-width forms.
    static const char16_t kana[] = {
        0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
        0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
        0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
        0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
        0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
        0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out.append(QChar(char16_t(c - 0xFF01 + 0x21)));
        } else if (c == 0x3000) {
            out.append(QChar(u' '));
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            char16_t f = kana[c - 0xFF61];
            const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
            const bool canVoice = (f >= 0x30AB && f <= 0x30C8 && f != 0x30C3) || (f >= 0x30CF && f <= 0x30DB) || f == 0x30A6;
            const bool canSemi = f >= 0x30CF && f <= 0x30DB;
            if (next == 0xFF9E && canVoice) {
                f = (f == 0x30A6) ? 0x30F4 : char16_t(f + 1);
                ++i;
            } else if (next == 0xFF9F && canSemi) {
                f = char16_t(f + 2);
                ++i;
            }
            out.append(QChar(f));
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

QString NameKey(const QString& name) { return FoldWidth(name).toCaseFolded(); }
