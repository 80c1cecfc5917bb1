/*
 * Converts between RTF bytes and QTextDocument, and loads and saves such texts as files. Reading
 * goes through Reader, which walks the bytes once, keeps a stack of group states and builds a
 * separate document that replaces the caller's only on success. Writing first reduces a document,
 * or a list of lines, to paragraphs of runs with numbered formats, which writeParagraphs turns
 * into one code page 932 RTF text. The two directions are matched: what the writer emits for
 * paragraphs, breaks, colours and characters beyond the code page is what Reader turns back into
 * the same thing.
 */
#include "rtftext.h"

#include "cp932.h"
#include "fontsubstitution.h"
#include "regularfile.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the characters of a group go: into the document, nowhere, or into the font or colour table
// being collected.
enum class Dest { Text, Skip, FontTable, ColourTable };

// What a group inherits and gives back: parse copies it at an opening brace and restores the copy
// at the closing one, so a format set inside a group ends with it.
struct GroupState {
    Dest dest = Dest::Text;
    // -1 stands for the document's default font, looked up only when text is decoded or formatted,
    // so a \deff read later still counts.
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;
    int align = 0;  // 0 left, 1 centre, 2 right, 3 justify
    int uc = 1;
};

struct FontEntry {
    QString name;
    int charset = 1;  // 1: the document's code page
};

// Code page 0 is treated as 1252, and others are looked up by name, 1251 as "windows-1251". When
// Qt has no such decoder the bytes are read as Latin-1, which has a character for each byte, so
// the text may look wrong but does not shrink.
QString decodeBytes(const QByteArray& bytes, int codePage)
{
    if (bytes.isEmpty()) return {};
    if (codePage == 932) return cp932::decode(bytes);
    if (codePage == 65001) return QString::fromUtf8(bytes);
    QStringDecoder decoder(codePage == 1252 || codePage == 0 ? "windows-1252" : QByteArray("windows-") + QByteArray::number(codePage));
    if (!decoder.isValid()) return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

// Maps the \fcharset number of a font to the code page of its text; a number not listed, including
// 1, means the document's own code page.
int codePageOfCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 128: return 932;
    case 0: return 1252;
    case 134: return 936;
    case 136: return 950;
    case 129: return 949;
    case 161: return 1253;
    case 162: return 1254;
    case 204: return 1251;
    case 238: return 1250;
    default: return documentCodePage;
    }
}

// Groups whose content is not body text. Without this list a picture's hex digits or the style
// names would be read as text. Of a field only the instruction is listed, so its visible result
// stays.
const QHash<QByteArray, bool>& skippedDestinations()
{
    static const QHash<QByteArray, bool> names = [] {
        QHash<QByteArray, bool> h;
        for (const char* n : {"stylesheet", "info", "pict", "object", "header", "footer", "headerl", "headerr",
                              "headerf", "footerl", "footerr", "footerf", "fldinst", "listtable", "listoverridetable",
                              "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
                              "datastore", "pntext", "pntxta", "pntxtb", "footnote", "annotation", "filetbl",
                              "revtbl", "nonshppict", "shp", "template", "userprops", "operator", "author",
                              "title", "subject", "keywords", "comment", "doccomm"})
            h.insert(n, true);
        return h;
    }();
    return names;
}

// Reads one RTF text. Bytes gather in m_bytes, are decoded into m_text and go into the document by
// flush, so flush must run before a change of format, font or group. The members are not reset by
// parse, so each text needs a Reader of its own.
class Reader {
public:
    explicit Reader(const QByteArray& rtf) : m_rtf(rtf) {}

    bool parse(QTextDocument* doc, QString* error)
    {
        if (!m_rtf.trimmed().startsWith("{\\rtf")) {
            if (error) *error = QStringLiteral("not an RTF text");
            return false;
        }
        // The text is built in a document of its own, so a text that turns out broken leaves the
        // caller's document as it was.
        QTextDocument target;
        target.setDefaultFont(doc->defaultFont());
        m_cursor = QTextCursor(&target);
        std::vector<GroupState> stack;
        GroupState state;
        bool started = false;
        bool groupStart = false;
        const int n = int(m_rtf.size());
        int i = 0;
        while (i < n) {
            const char c = m_rtf[i];
            if (c == '{') {
                // Text before the brace belongs to the outer group and is put out in its format.
                flush(state);
                // The outermost group is not pushed. A closing brace that finds the stack empty is
                // therefore the end of the text, and whatever follows it is ignored.
                if (started) stack.push_back(state);
                started = true;
                groupStart = true;
                ++i;
                continue;
            }
            if (c == '}') {
                // Must come before the state is restored, or the group's last characters would
                // take the font and code page of the group around it.
                flush(state);
                // Closes an entry whose name had no semicolon; after a semicolon there is no open
                // entry and the call changes nothing.
                if (state.dest == Dest::FontTable) endFontEntry();
                if (stack.empty()) {
                    ++i;
                    m_closed = true;
                    break;
                }
                state = stack.back();
                stack.pop_back();
                groupStart = false;
                ++i;
                continue;
            }
            if (!started) {
                ++i;
                continue;
            }
            if (c == '\\') {
                ++i;
                if (i >= n) break;
                const char d = m_rtf[i];
                if (std::isalpha(static_cast<unsigned char>(d))) {
                    int s = i;
                    while (i < n && std::isalpha(static_cast<unsigned char>(m_rtf[i]))) ++i;
                    const QByteArray word = m_rtf.mid(s, i - s);
                    bool hasParam = false;
                    int param = 0;
                    if (i < n && (m_rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(m_rtf[i])))) {
                        s = i;
                        ++i;
                        while (i < n && std::isdigit(static_cast<unsigned char>(m_rtf[i]))) ++i;
                        param = m_rtf.mid(s, i - s).toInt();
                        hasParam = true;
                    }
                    // One space after a control word is its delimiter and not text; a second one
                    // is text.
                    if (i < n && m_rtf[i] == ' ') ++i;
                    if (word == "bin" && hasParam) {
                        // The bytes after \binN are raw data and may hold braces or backslashes,
                        // so they are jumped over unread. A negative count jumps over nothing.
                        i += std::max(0, param);
                        continue;
                    }
                    controlWord(word, hasParam, param, state, groupStart);
                } else if (d == '\'') {
                    // \'82 becomes the byte 0x82. A pair that is not a hex number is dropped; with
                    // fewer than two characters left the text ends here and is refused below as
                    // unclosed.
                    if (i + 2 < n) {
                        bool ok = false;
                        const int v = m_rtf.mid(i + 1, 2).toInt(&ok, 16);
                        i += 3;
                        if (ok) textByte(char(v), state);
                    } else {
                        i = n;
                    }
                } else {
                    ++i;
                    controlSymbol(d, state, groupStart);
                }
                // Only the first control after a brace can name a destination.
                groupStart = false;
                continue;
            }
            ++i;
            groupStart = false;
            // Raw line breaks merely wrap the file; paragraphs come from control words.
            if (c == '\r' || c == '\n' || c == '\0') continue;
            textByte(c, state);
        }
        // A text cut off in the middle is refused as a whole instead of being shown in part.
        if (!m_closed || !stack.empty()) {
            if (error) *error = QStringLiteral("the RTF text ends inside a group");
            return false;
        }
        flush(state);
        applyAlignment(state);
        doc->clear();
        doc->setDefaultFont(target.defaultFont());
        QTextCursor out(doc);
        out.insertFragment(QTextDocumentFragment(&target));
        // insertFragment keeps the block formats of every block but the first.
        QTextCursor first(doc);
        first.setBlockFormat(target.begin().blockFormat());
        return true;
    }

private:
    void controlWord(const QByteArray& w, bool hasParam, int p, GroupState& s, bool groupStart)
    {
        // Nested groups copy the state, so everything down to the brace that closes the skipped
        // group is dropped.
        if (s.dest == Dest::Skip) return;
        // In mid-group the same words are not destinations and fall through to the tests below.
        if (groupStart && skippedDestinations().contains(w)) {
            flush(s);
            s.dest = Dest::Skip;
            return;
        }
        if (s.dest == Dest::FontTable) {
            if (w == "f") {
                // Fonts may follow each other without groups, so a new number also ends the entry
                // before it.
                endFontEntry();
                m_fontNo = p;
                m_fontEntry = FontEntry{};
            } else if (w == "fcharset") {
                m_fontEntry.charset = p;
            }
            return;
        }
        if (s.dest == Dest::ColourTable) {
            if (w == "red") m_colour.setRed(std::clamp(p, 0, 255)), m_colourSet = true;
            else if (w == "green") m_colour.setGreen(std::clamp(p, 0, 255)), m_colourSet = true;
            else if (w == "blue") m_colour.setBlue(std::clamp(p, 0, 255)), m_colourSet = true;
            return;
        }
        if (w == "fonttbl") {
            flush(s);
            s.dest = Dest::FontTable;
            m_fontNo = -1;
            return;
        }
        if (w == "colortbl") {
            flush(s);
            s.dest = Dest::ColourTable;
            m_colours.clear();
            m_colour = QColor(0, 0, 0);
            m_colourSet = false;
            return;
        }
        if (w == "ansicpg") {
            m_codePage = p;
            return;
        }
        if (w == "mac") {
            m_codePage = 10000;
            return;
        }
        if (w == "deff") {
            m_defaultFont = p;
            return;
        }
        if (w == "uc") {
            // Part of the group state, so a count set in a group ends with it.
            s.uc = std::max(0, p);
            return;
        }
        if (w == "u" && hasParam) {
            // Bytes still waiting stand before this character, so they have to be decoded first to
            // keep the order.
            flushBytes(s);
            if (m_skip > 0) {
                --m_skip;
                return;
            }
            // The number is a signed 16-bit value: -10179 becomes 55357, 0xD83D. A character
            // beyond 16 bits comes as two such units, which meet again in m_text.
            const char16_t unit = char16_t(p < 0 ? p + 65536 : p);
            m_text += QChar(unit);
            m_skip = s.uc;
            return;
        }
        // Anything else ends a run of skipped fallback characters.
        if (m_skip > 0) {
            --m_skip;
            if (w != "par" && w != "line" && w != "tab") return;
        }
        // Tables are flattened: a cell ends in a tab and a row in a paragraph, so "a\cell
        // b\cell\row" becomes one paragraph with a, tab, b, tab.
        if (w == "par" || w == "row" || w == "page" || w == "sect") {
            flush(s);
            paragraph(s);
            return;
        }
        if (w == "line") return addText(QString(QChar::LineSeparator), s);
        if (w == "tab" || w == "cell") return addText(QStringLiteral("\t"), s);
        if (w == "emdash") return addText(QString(QChar(0x2014)), s);
        if (w == "endash") return addText(QString(QChar(0x2013)), s);
        if (w == "bullet") return addText(QString(QChar(0x2022)), s);
        if (w == "lquote") return addText(QString(QChar(0x2018)), s);
        if (w == "rquote") return addText(QString(QChar(0x2019)), s);
        if (w == "ldblquote") return addText(QString(QChar(0x201C)), s);
        if (w == "rdblquote") return addText(QString(QChar(0x201D)), s);

        // Formats: the pending text keeps the format it was typed in.
        flush(s);
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParam || p != 0;
        if (w == "plain") {
            // Resets character formats only; the alignment belongs to the paragraph and is reset
            // by \pard.
            s.font = -1;
            s.halfPoints = 24;
            s.bold = s.italic = s.underline = false;
            s.colour = 0;
        } else if (w == "pard") {
            s.align = 0;
        } else if (w == "b") {
            s.bold = on;
        } else if (w == "i") {
            s.italic = on;
        } else if (w == "ul") {
            s.underline = on;
        } else if (w == "ulnone") {
            s.underline = false;
        } else if (w == "f") {
            s.font = p;
        } else if (w == "fs") {
            // Zero and negative sizes are ignored, so the point size handed to the document stays
            // positive.
            if (p > 0) s.halfPoints = p;
        } else if (w == "cf") {
            s.colour = p;
        } else if (w == "ql") {
            s.align = 0;
        } else if (w == "qc") {
            s.align = 1;
        } else if (w == "qr") {
            s.align = 2;
        } else if (w == "qj") {
            s.align = 3;
        }
    }

    void controlSymbol(char d, GroupState& s, bool groupStart)
    {
        // \* marks a group that a reader may pass over if it does not know it. Here such groups
        // are dropped whatever word follows, which also keeps alternative font names out of the
        // font table.
        if (d == '*') {
            if (groupStart) {
                flush(s);
                s.dest = Dest::Skip;
            }
            return;
        }
        if (s.dest == Dest::Skip) return;
        switch (d) {
        case '\\':
        case '{':
        case '}': textByte(d, s); break;
        case '~': addText(QString(QChar(0x00A0)), s); break;
        case '_': addText(QStringLiteral("-"), s); break;
        // A backslash before a line break means \par. With CR LF the backslash takes the CR, and
        // the LF is then dropped as a raw line break, so one paragraph results.
        case '\r':
        case '\n':
            flush(s);
            paragraph(s);
            break;
        default: break;  // \- optional hyphen, \| and the others
        }
    }

    void textByte(char c, GroupState& s)
    {
        if (s.dest == Dest::Skip) return;
        if (s.dest == Dest::FontTable) {
            if (c == ';') endFontEntry();
            else m_fontBytes += c;
            return;
        }
        if (s.dest == Dest::ColourTable) {
            if (c == ';') {
                // An entry without components, like the usual empty first one, is kept as an
                // invalid colour. It holds its place in the numbering and makes charFormat set no
                // colour.
                m_colours.push_back(m_colourSet ? m_colour : QColor());
                m_colour = QColor(0, 0, 0);
                m_colourSet = false;
            }
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        // Bytes are collected instead of decoded singly because a character can take two, and the
        // second may be written plainly: in code page 932 \'83\'41 and \'83A are the same
        // character.
        m_bytes += c;
    }

    void endFontEntry()
    {
        if (m_fontNo < 0) {
            m_fontBytes.clear();
            return;
        }
        QByteArray bytes = m_fontBytes.trimmed();
        // An entry without a name does not replace one already known under that number, but a new
        // number is recorded even so, for the sake of its character set.
        if (!bytes.isEmpty() || !m_fonts.contains(m_fontNo)) {
            m_fontEntry.name = decodeBytes(bytes, codePageOfCharset(m_fontEntry.charset, m_codePage)).trimmed();
            m_fonts.insert(m_fontNo, m_fontEntry);
        }
        m_fontBytes.clear();
        // Marks that no entry is open, so stray bytes up to the next \f are thrown away.
        m_fontNo = -1;
    }

    // The code page follows the font in force. A number missing from the font table counts as
    // character set 1, the document's code page.
    int codePageOf(const GroupState& s) const
    {
        const int font = s.font >= 0 ? s.font : m_defaultFont;
        const auto it = m_fonts.constFind(font);
        return codePageOfCharset(it == m_fonts.cend() ? 1 : it->charset, m_codePage);
    }

    void flushBytes(const GroupState& s)
    {
        if (m_bytes.isEmpty()) return;
        m_text += decodeBytes(m_bytes, codePageOf(s));
        m_bytes.clear();
    }

    void addText(const QString& text, GroupState& s)
    {
        if (s.dest != Dest::Text) return;
        flushBytes(s);
        m_text += text;
    }

    QTextCharFormat charFormat(const GroupState& s) const
    {
        QTextCharFormat f;
        const int font = s.font >= 0 ? s.font : m_defaultFont;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.cend() && !it->name.isEmpty()) {
            const QString sub = SubstituteFontFamily(it->name);
            // The name from the file stays first and the substitute only backs it up. faceOf
            // writes the first family, so saving gives back the original name.
            f.setFontFamilies(sub == it->name ? QStringList{it->name} : QStringList{it->name, sub});
        }
        // \fs21 gives 10.5 points.
        f.setFontPointSize(s.halfPoints / 2.0);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        // A colour number beyond the table is passed over, and the text keeps the default colour.
        if (s.colour >= 0 && s.colour < int(m_colours.size()) && m_colours[s.colour].isValid())
            f.setForeground(m_colours[s.colour]);
        return f;
    }

    void flush(GroupState& s)
    {
        flushBytes(s);
        // Control characters other than tabs and breaks, and object marks without an object,
        // have no form in a document: the writer could not give them back.
        m_text.removeIf([](QChar c) {
            const char16_t u = c.unicode();
            return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFC;
        });
        if (m_text.isEmpty() || s.dest != Dest::Text) {
            m_text.clear();
            return;
        }
        // The block for a new paragraph is made only now that there is text for it.
        if (m_parPending) {
            m_cursor.insertBlock();
            m_parPending = false;
        }
        applyAlignment(s);
        m_cursor.insertText(m_text, charFormat(s));
        m_text.clear();
    }

    // Ends the current paragraph. Callers flush first, so its text is already in. The next block
    // is left pending, so a \par at the end of the file adds no empty paragraph, while two in a
    // row do: "a\par\par b" gives a, an empty paragraph and b.
    void paragraph(GroupState& s)
    {
        if (s.dest != Dest::Text) return;
        if (m_parPending) m_cursor.insertBlock();
        applyAlignment(s);
        m_parPending = true;
    }

    // insertBlock carries the format of the block before it over, so a left paragraph after a
    // centred one has to be set back here.
    void applyAlignment(const GroupState& s)
    {
        QTextBlockFormat b = m_cursor.blockFormat();
        const Qt::Alignment a = s.align == 1 ? Qt::AlignHCenter : s.align == 2 ? Qt::AlignRight : s.align == 3 ? Qt::AlignJustify : Qt::AlignLeft;
        if (b.alignment() != a) {
            b.setAlignment(a);
            m_cursor.setBlockFormat(b);
        }
    }

    // Only a reference: the bytes must outlive the reader.
    const QByteArray& m_rtf;
    QTextCursor m_cursor;
    QHash<int, FontEntry> m_fonts;
    int m_fontNo = -1;
    FontEntry m_fontEntry;
    QByteArray m_fontBytes;
    std::vector<QColor> m_colours;
    QColor m_colour;
    bool m_colourSet = false;
    int m_codePage = 1252;
    int m_defaultFont = 0;
    QByteArray m_bytes;
    QString m_text;
    int m_skip = 0;
    bool m_parPending = false;
    bool m_closed = false;
};

// The code page 932 bytes of one UTF-16 unit (not a surrogate), learned once a thread from
// cp932::encode: false when the code page has none. The code page is stateless, so a run's bytes
// are its characters' bytes one after the other (an encoder for each run was most of the time of
// writing a frame's text).
bool unitBytes(char16_t unit, char (&bytes)[2], int& count)
{
    constexpr quint32 kNone = 0xFFFFFFFFu;
    thread_local std::unique_ptr<quint32[]> table;
    if (!table) table = std::make_unique<quint32[]>(0x10000);
    // 0 means not looked up yet. Otherwise the entry holds the byte count above the two bytes,
    // such as 0x28341 for the bytes 83 41. The count is at least 1, so a known entry is never 0.
    quint32& entry = table[unit];
    if (entry == 0) {
        bool ok = false;
        const QByteArray b = cp932::encode(QString(QChar(unit)), &ok);
        entry = ok && (b.size() == 1 || b.size() == 2)
                    ? (quint32(b.size()) << 16) | (quint32(uchar(b[0])) << 8) | (b.size() == 2 ? quint32(uchar(b[1])) : 0u)
                    : kNone;
    }
    if (entry == kNone) return false;
    count = int(entry >> 16);
    bytes[0] = char((entry >> 8) & 0xFF);
    // Zero for a one-byte character; callers read only count bytes.
    bytes[1] = char(entry & 0xFF);
    return true;
}

void appendNumber(std::string& out, int value)
{
    // Enough for an int, whose longest form "-2147483648" has 11 characters; no terminating zero
    // is needed.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, size_t(end - digits));
}

// Characters beyond ASCII as \'hh escapes of their code-page bytes, or \uN? where the code
// page has none. A high surrogate takes the next unit with it: the pair is \uN? twice.
void escapeRun(QStringView run, std::string& out)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (qsizetype k = 0; k < run.size(); ++k) {
        const char16_t u = run[k].unicode();
        char bytes[2];
        int count = 0;
        if (QChar::isHighSurrogate(u) && k + 1 < run.size()) {
            for (const char16_t unit : {u, char16_t(run[++k].unicode())}) {
                out += "\\u";
                appendNumber(out, qint16(unit));
                out += '?';
            }
        } else if (!QChar::isSurrogate(u) && unitBytes(u, bytes, count)) {
            for (int b = 0; b < count; ++b) {
                const char escaped[4] = {'\\', '\'', kHex[uchar(bytes[b]) >> 4], kHex[uchar(bytes[b]) & 15]};
                out.append(escaped, 4);
            }
        } else {
            out += "\\u";
            appendNumber(out, qint16(u));
            out += '?';
        }
    }
}

// The text escaped onto out. The forms code page 932 lacks (cp932::toCp932Forms) are mapped by
// cp932::encode as it learns each character's bytes: none of them is ASCII or a character
// written by name, and each maps to a character the code page has.
void escapeTextTo(QStringView forms, std::string& out)
{
    for (qsizetype k = 0; k < forms.size(); ++k) {
        const ushort u = forms[k].unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            // The space ends the control word and is not text; without it a following letter would
            // become part of the word.
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n' || u == '\r') {
            // Reader turns \line into U+2028, so a break within a paragraph survives saving and
            // loading.
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u == 0xFFFC) {
            continue;  // an embedded object has no form here
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (u < 0x20) {
            continue;
        } else {
            // Takes the whole stretch up to the next character that needs one of the forms above,
            // and escapes it in one call.
            qsizetype end = k + 1;
            while (end < forms.size()) {
                const ushort v = forms[end].unicode();
                if (v < 0x7F || v == 0x00A0 || v == 0x2028 || v == 0xFFFC) break;
                ++end;
            }
            escapeRun(forms.mid(k, end - k), out);
            // The loop's own step then moves on to end.
            k = end - 1;
        }
    }
}

QString faceOf(const QTextCharFormat& f, const QFont& defaultFont)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
    return defaultFont.family();
}

double sizeOf(const QTextCharFormat& f, const QFont& defaultFont)
{
    if (f.fontPointSize() > 0) return f.fontPointSize();
    const double d = defaultFont.pointSizeF();
    // A font sized in pixels reports -1 points, and 12 is used instead.
    return d > 0 ? d : 12.0;
}

// A text to write: paragraphs of runs, each run in one of the formats.
struct WriteRun {
    QString text;
    int format;
};
// The runs from firstRun up to but not including endRun; equal numbers make an empty paragraph.
struct WritePara {
    Qt::Alignment align;
    qsizetype firstRun, endRun;
};

// The file of the paragraphs. The font and colour tables list the faces and colours in the
// order the runs first use them; what a format writes before its runs is worked out once.
QByteArray writeParagraphs(const QList<WritePara>& paras, const QList<WriteRun>& runs, const QList<QTextCharFormat>& formats,
                           const QFont& defaultFont)
{
    QStringList fonts;
    QList<QColor> colours;
    struct FormatOut {
        bool used = false;
        int font = 0;
        int colour = -1;  // the colour table's entry; -1 without a colour
        std::string head;
    };
    std::vector<FormatOut> out(size_t(formats.size()));
    qsizetype textSize = 0;
    for (const WriteRun& r : runs) {
        textSize += r.text.size();
        // The format number is used unchecked, so both callers must pass only numbers that lie
        // within formats.
        FormatOut& o = out[size_t(r.format)];
        if (o.used) continue;
        o.used = true;
        const QTextCharFormat& f = formats.at(r.format);
        const QString face = faceOf(f, defaultFont);
        o.font = int(fonts.indexOf(face));
        if (o.font < 0) {
            o.font = int(fonts.size());
            fonts.push_back(face);
        }
        if (f.hasProperty(QTextFormat::ForegroundBrush)) {
            const QColor c = f.foreground().color();
            o.colour = int(colours.indexOf(c));
            if (o.colour < 0) {
                o.colour = int(colours.size());
                colours.push_back(c);
            }
        }
    }
    // Without runs no face was collected, yet \deff0 in the head refers to font 0.
    if (fonts.isEmpty()) fonts.push_back(defaultFont.family());

    std::string rtf;
    // An estimate that saves regrowing: a double-byte character takes eight bytes as two \'hh
    // escapes.
    rtf.reserve(size_t(200 + fonts.size() * 60 + colours.size() * 30 + paras.size() * 20 + runs.size() * 40 + textSize * 8));
    rtf += "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl";
    for (int k = 0; k < fonts.size(); ++k) {
        rtf += "{\\f";
        appendNumber(rtf, k);
        // Character set 128 tells a reader to decode the \'hh bytes as code page 932, which is how
        // escapeRun writes them.
        rtf += "\\fnil\\fcharset128 ";
        escapeTextTo(fonts[k], rtf);
        rtf += ";}";
    }
    // The lone semicolon is entry 0, the automatic colour. The collected colours therefore start
    // at 1, and the second one is written as \cf2.
    rtf += "}\r\n{\\colortbl ;";
    for (const QColor& c : std::as_const(colours)) {
        rtf += "\\red";
        appendNumber(rtf, c.red());
        rtf += "\\green";
        appendNumber(rtf, c.green());
        rtf += "\\blue";
        appendNumber(rtf, c.blue());
        rtf += ';';
    }
    rtf += "}\r\n";
    for (size_t k = 0; k < out.size(); ++k) {
        FormatOut& o = out[k];
        if (!o.used) continue;
        const QTextCharFormat& f = formats.at(qsizetype(k));
        // \plain comes first so that nothing carries over from the run before: bold need not be
        // switched off, it is merely not switched on again.
        o.head = "\\plain\\f";
        appendNumber(o.head, o.font);
        o.head += "\\fs";
        // 10.5 points become \fs21; RTF sizes are whole half points.
        appendNumber(o.head, qRound(sizeOf(f, defaultFont) * 2));
        if (o.colour >= 0) {
            o.head += "\\cf";
            appendNumber(o.head, o.colour + 1);
        }
        if (f.fontWeight() >= QFont::Bold) o.head += "\\b";
        if (f.fontItalic()) o.head += "\\i";
        if (f.fontUnderline()) o.head += "\\ul";
        // Ends the last control word, so a run that begins with a digit or letter does not become
        // part of it.
        o.head += ' ';
    }
    for (const WritePara& p : paras) {
        // Resets the alignment of the paragraph before; a left paragraph needs nothing more.
        rtf += "\\pard";
        if (p.align & Qt::AlignHCenter) rtf += "\\qc";
        else if (p.align & Qt::AlignRight) rtf += "\\qr";
        else if (p.align & Qt::AlignJustify) rtf += "\\qj";
        for (qsizetype k = p.firstRun; k < p.endRun; ++k) {
            const WriteRun& r = runs.at(k);
            rtf += out[size_t(r.format)].head;
            escapeTextTo(r.text, rtf);
        }
        // The last paragraph gets its \par as well. Reader leaves a final one pending, so the
        // number of paragraphs is the same after loading.
        rtf += "\\par\r\n";
    }
    rtf += "}\r\n";
    return QByteArray(rtf.data(), qsizetype(rtf.size()));
}

}  // namespace

bool CRtfText::Read(const QByteArray& rtf, QTextDocument* document, QString* error)
{
    // A missing document returns false without an error text.
    if (!document) return false;
    Reader reader(rtf);
    return reader.parse(document, error);
}

QByteArray CRtfText::Write(const QTextDocument& document)
{
    QList<WritePara> paras;
    QList<WriteRun> runs;
    QList<QTextCharFormat> formats;
    // The document's format numbers to the writer's: each format is read once.
    QHash<int, int> formatOf;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        WritePara p{block.blockFormat().alignment(), runs.size(), 0};
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            auto f = formatOf.constFind(frag.charFormatIndex());
            // The map goes by the document's own format index, so fragments that share a format
            // share one number and one head.
            if (f == formatOf.cend()) {
                f = formatOf.insert(frag.charFormatIndex(), int(formats.size()));
                formats.push_back(frag.charFormat());
            }
            runs.push_back({frag.text(), *f});
        }
        p.endRun = runs.size();
        paras.push_back(p);
    }
    return writeParagraphs(paras, runs, formats, document.defaultFont());
}

QByteArray CRtfText::WriteLines(const QList<Line>& lines, const QList<QTextCharFormat>& formats, const QFont& defaultFont)
{
    QList<WritePara> paras;
    QList<WriteRun> runs;
    paras.reserve(lines.size());
    runs.reserve(lines.size());
    for (const Line& line : lines) {
        // A line whose format number is out of range also becomes an empty paragraph, so the
        // result has one paragraph for each line.
        WritePara p{Qt::AlignLeft, runs.size(), runs.size()};
        // An empty paragraph has no run, whatever format it was given.
        if (!line.text.isEmpty() && line.format >= 0 && line.format < formats.size()) runs.push_back({line.text, line.format});
        p.endRun = runs.size();
        paras.push_back(p);
    }
    return writeParagraphs(paras, runs, formats, defaultFont);
}

bool CRtfText::LoadFile(const QString& path, QTextDocument* document, QString* error)
{
    // A text lies in its own folder: a pipe there is never waited on, a link out never followed.
    QByteArray content;
    FileRefusal refusal = FileRefusal::None;
    if (!ReadRegularFile(path, &content, {}, &refusal)) {
        if (error) *error = FileRefusalText(refusal);
        return false;
    }
    return Read(content, document, error);
}

namespace {

bool saveBytes(const QString& path, const QByteArray& bytes, bool sync)
{
    if (!sync) {
        // A run writes many small files: each with plain calls, as QFile adds a status call and
        // its buffers to every one.
        const QByteArray target = QFile::encodeName(path), part = target + ".part";
        // The new content goes into a ".part" file beside the target and takes its name only when
        // complete. O_TRUNC empties one left over from an interrupted save.
        const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        // As the file it replaces, or a new file of its folder: a group sharing the work writes it.
        struct stat old {};
        TakeModeAndGroupOf(fd, ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode) ? path : QFileInfo(path).absolutePath());
        bool written = true;
        // write() may take only part of the bytes, so the loop goes on from where it stopped. An
        // interrupted call is repeated, any other failure ends it, and an empty text skips the
        // loop and gives an empty file.
        for (qsizetype at = 0; written && at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            if (written) at += n;
        }
        // The close stands first so that the descriptor is released even after a failed write. A
        // failing close counts as a failed save, since a write error can surface there.
        written = ::close(fd) == 0 && written;
        // rename(2) replaces the old file whole.
        if (!written || ::rename(part.constData(), target.constData()) != 0) {
            ::unlink(part.constData());
            // The old file still has its content here, since the rename did not happen.
            return false;
        }
        return true;
    }
    CWholeFileSave file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A short write is cancelled, so commit is never reached with incomplete content.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

bool CRtfText::SaveFile(const QString& path, const QTextDocument& document, bool sync)
{
    return saveBytes(path, Write(document), sync);
}

bool CRtfText::SaveLinesFile(const QString& path, const QList<Line>& lines, const QList<QTextCharFormat>& formats,
                             const QFont& defaultFont, bool sync)
{
    return saveBytes(path, WriteLines(lines, formats, defaultFont), sync);
}

QString CRtfText::PlainText(const QByteArray& rtf)
{
    QTextDocument doc;
    // A text that cannot be read gives an empty string, the same as a text without content.
    if (!Read(rtf, &doc)) return {};
    return doc.toPlainText();
}
