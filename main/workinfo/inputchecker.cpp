#include "inputchecker.h"

#include "cp932.h"
#include "profileini.h"
#include "programfolder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <sys/stat.h>

namespace {
// The full-width ranges of the standard rule, in the order they are tried.
constexpr quint16 kWideRanges[][2] = {
    {0x889F, 0xEAA4}, {0x829F, 0x82F1}, {0x8340, 0x8396}, {0x839F, 0x83B6}, {0x83BF, 0x83D6},
    {0x8440, 0x8460}, {0x8470, 0x8491}, {0x849F, 0x84BE}, {0x8140, 0x81AC}, {0x81B8, 0x81BF},
    {0x81C8, 0x81CE}, {0x81DA, 0x81E8}, {0x81F0, 0x81F7}, {0x81FC, 0x81FC},
};

const char16_t kFileNameChars[] = u"\\/:*?\"<>|";
const char16_t kFileNameWide[] = u"￥／：＊？”＜＞｜";

bool isPunct(char c) { return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E); }

}  // namespace

QStringList CInputChecker::SplitRuleLine(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

CInputChecker::CInputChecker(int standardId, const QList<QPair<quint16, quint16>>& extraRanges)
    : m_extraRanges(extraRanges)
{
    if (standardId == 0) return;
    const ProfileIni ini(QDir(ProgramFolder()).filePath(QStringLiteral("SpecialStandardID.ini")));
    const int count = ini.intValue(QStringLiteral("Check_JHMethod"), QStringLiteral("DataCount"), 0);
    for (int n = 1; n <= count; ++n) {
        if (ini.intValue(QStringLiteral("Check_JHMethodData"), QStringLiteral("Count%1").arg(n), 0) == standardId) {
            m_extended = true;
            break;
        }
    }
}

QString CInputChecker::FirstRefusedChar(unsigned kinds, const QString& text) const
{
    if (kinds & kDate) return {};
    // The shortest refused beginning ends with the culprit (a minus is a signed decimal's own
    // character only in front, so characters are not judged alone).
    for (int i = 0; i < text.size(); ++i) {
        const int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (CheckCharKind(kinds, text.left(i + n)) == kRefused) return text.mid(i, n);
        i += n - 1;
    }
    return {};
}

bool CInputChecker::acceptsWide(quint16 code) const
{
    if (m_extended) {
        if (code >= 0x889F && code <= 0xEAA4) return true;
        for (const auto& r : m_extraRanges)
            if (code >= r.first && code <= r.second) return true;
        return false;
    }
    for (const auto& r : kWideRanges)
        if (code >= r[0] && code <= r[1]) return true;
    return false;
}

int CInputChecker::CheckCharKind(unsigned kinds, const QString& text) const
{
    bool ok = true;
    const QByteArray bytes = cp932::encode(text, &ok);
    const bool anyWide = [&] {
        for (int i = 0; i < bytes.size(); ++i)
            if (cp932::isLeadByte(uchar(bytes[i]))) return true;
        return false;
    }();
    if (kinds & kDate) {
        if (!ok || anyWide || bytes.size() != 10) return kRefused;
        for (int i = 0; i < 10; ++i) {
            const bool digit = bytes[i] >= '0' && bytes[i] <= '9';
            if ((i == 4 || i == 7) ? digit : !digit) return kRefused;
        }
        // The stored value is a date of the calendar; a form that names none fails only later,
        // at saving, with nothing to say which field it was.
        const QDate day(bytes.mid(0, 4).toInt(), bytes.mid(5, 2).toInt(), bytes.mid(8, 2).toInt());
        return day.isValid() ? 0 : kRefused;
    }
    if (kinds & kSignedDecimal) {
        if (!ok || anyWide) return kRefused;
        bool point = false;
        for (int i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c >= '0' && c <= '9') continue;
            if (i == 0 && c == '-') continue;
            if (i > 0 && c == '.' && !point) {
                point = true;
                continue;
            }
            return kRefused;
        }
        return 0;
    }
    if (!ok) return kRefused;
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        if (cp932::isLeadByte(b) && i + 1 < bytes.size()) {
            const quint16 code = quint16(b << 8 | uchar(bytes[i + 1]));
            if (!(kinds & kWide) || !acceptsWide(code)) return kRefused;
            ++i;
            continue;
        }
        const char c = char(b);
        if ((kinds & kDigits) && c >= '0' && c <= '9') continue;
        if ((kinds & kLower) && (c == ' ' || (c >= 'a' && c <= 'z') || isPunct(c))) continue;
        if ((kinds & kUpper) && (c == ' ' || (c >= 'A' && c <= 'Z') || isPunct(c))) continue;
        return kRefused;
    }
    return 0;
}

bool CInputChecker::GetCharKindNames(unsigned kinds, QString* names)
{
    if (!names) return false;
    if (kinds & kDate) {
        *names = QStringLiteral("日付");
        return true;
    }
    if (kinds & kSignedDecimal) {
        *names = QStringLiteral("半角数字<先頭符号を含む>");
        return true;
    }
    QStringList parts;
    if (kinds & kDigits) parts << QStringLiteral("半角数字");
    if (kinds & kLower) parts << QStringLiteral("半角英字<小文字>");
    if (kinds & kUpper) parts << QStringLiteral("半角英字<大文字>");
    if (kinds & kWide) parts << QStringLiteral("全角文字<英数字を含まない>");
    if (parts.isEmpty()) {
        *names = QStringLiteral("不正な文字種です。文字種が見つかりません");
        return false;
    }
    *names = parts.join(u',');
    return true;
}

QString CInputChecker::UserListPath()
{
    return QDir(WritableProgramSubfolder(QStringLiteral("User"))).filePath(QStringLiteral("CheckNG.csv"));
}

QString CInputChecker::FixedListPath() { return QDir(ProgramFolder()).filePath(QStringLiteral("Template/CheckNG.csv")); }

bool CInputChecker::readRules(const QString& path, QList<Rule>* rules, bool* exists)
{
    // Every typed or imported text is checked against both copies: a copy is read again only
    // when the file changed (its time or size), not for each text.
    // The file's identity and times to the nanosecond: a save (a new file renamed in place, or
    // one written over) changes them even within a millisecond.
    struct Stamp {
        quint64 inode = 0;
        qint64 size = -1, mtimeNs = 0, ctimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Kept {
        Stamp stamp;
        bool read = false;
        QList<Rule> rules;
    };
    // Kept only for copies that were read.
    static QMutex mutex;
    static QHash<QString, Kept> kept;
    struct stat st {};
    *exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (!*exists) return false;
    const Stamp stamp{quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    {
        QMutexLocker lock(&mutex);
        const auto it = kept.constFind(path);
        if (it != kept.cend() && it->stamp == stamp) {
            *rules += it->rules;
            return true;
        }
    }
    Kept k{stamp, false, {}};
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        k.read = true;
        const QStringList lines = cp932::decode(f.readAll()).split(u'\n');
        for (QString line : lines) {
            line.remove(u'\r');
            if (line.isEmpty()) continue;
            const QStringList fields = SplitRuleLine(line);
            if (fields.value(0).isEmpty()) continue;
            k.rules.append({fields.value(0), fields.value(1)});
        }
    }
    if (!k.read) return false;  // not kept: the next check tries again
    *rules += k.rules;
    QMutexLocker lock(&mutex);
    kept.insert(path, k);
    return true;
}

int CInputChecker::HasForbiddenChars(const QString& text) const
{
    for (const QString& path : {UserListPath(), FixedListPath()}) {
        QList<Rule> rules;
        bool exists = false;
        readRules(path, &rules, &exists);
        for (const Rule& r : rules)
            if (text.contains(r.from)) return 1;
    }
    return 0;
}

int CInputChecker::ReplaceForbiddenCharsInPlace(QString* text) const
{
    if (!text) return 0;
    QList<Rule> user, fixed;
    bool userExists = false, fixedExists = false;
    const bool userOk = readRules(UserListPath(), &user, &userExists);
    if (userOk)
        for (const Rule& r : user) text->replace(r.from, r.to);
    if (userExists && !userOk) return 0;
    if (!readRules(FixedListPath(), &fixed, &fixedExists)) return 0;
    for (const Rule& r : fixed) text->replace(r.from, r.to);
    return 1;
}

int CInputChecker::ReplaceForbiddenChars(const QString& text, QString* out, int bufferSize) const
{
    if (!out) return 0;
    QString replaced = text;
    QList<Rule> user, fixed;
    bool userExists = false, fixedExists = false;
    const bool userOk = readRules(UserListPath(), &user, &userExists);
    const bool fixedOk = readRules(FixedListPath(), &fixed, &fixedExists);
    const bool done = fixedOk && (userOk || !userExists);
    if (done) {
        for (const Rule& r : user) replaced.replace(r.from, r.to);
        for (const Rule& r : fixed) replaced.replace(r.from, r.to);
    }
    *out = cp932::cutToBytes(done ? replaced : text, qMax(0, bufferSize - 1));
    return done ? 1 : 0;
}

QString CInputChecker::TruncateChars(const QString& text, int maxChars)
{
    const QList<uint> chars = text.toUcs4();
    QString kept;
    for (int i = 0; i < chars.size() && i < maxChars; ++i) kept += QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[i]), 1);
    return cp932::cutToBytes(kept, 512);
}

void CInputChecker::TruncateCharsInPlace(QString* text, int maxChars)
{
    if (text) *text = TruncateChars(*text, maxChars);
}

QString CInputChecker::MidChars(const QString& text, int first, int count)
{
    const QList<uint> chars = text.toUcs4();
    const int from = qMax(0, first - 1);
    if (from >= chars.size() || count <= 0) return {};
    const int n = qMin(count, int(chars.size()) - from);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + from), n);
}

QString CInputChecker::PadNumberText(const QString& text, int width)
{
    const int size = width < 0 ? -width : width;
    QString cut = MidChars(text, 1, size);
    if (width >= 0) return cut;
    const int missing = size - cp932::byteLength(cut);
    if (missing <= 0) return cut;
    const int at = cut.startsWith(u'-') ? 1 : 0;
    cut.insert(at, QString(missing, u'0'));
    return cut;
}

void CInputChecker::ReplaceNonAlnumChars(const QString& text, QString* out, const QString& replacement)
{
    if (!out) return;
    *out = text;
    if (cp932::byteLength(replacement) > 1) return;
    bool ok = true;
    const QByteArray bytes = cp932::encode(text, &ok);
    if (!ok || bytes.size() != text.size()) return;  // a double-byte character (or none of the code page)
    QString result;
    for (QChar c : text) {
        const bool alnum = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        result += alnum ? QString(c) : replacement;
    }
    *out = result;
}

QList<QPair<quint16, quint16>> CInputChecker::LoadExtraCharRanges()
{
    QList<QPair<quint16, quint16>> ranges;
    QFile f(QDir(ProgramFolder()).filePath(QStringLiteral("Template/EMCheck.csv")));
    if (!f.open(QIODevice::ReadOnly)) return ranges;
    const auto code = [](const QString& c) -> int {
        const QByteArray b = cp932::encode(c);
        return b.size() == 2 ? (uchar(b[0]) << 8 | uchar(b[1])) : -1;
    };
    for (QString line : cp932::decode(f.readAll()).split(u'\n')) {
        line.remove(u'\r');
        const QStringList fields = SplitRuleLine(line);
        const int first = code(fields.value(0).trimmed()), last = code(fields.value(1).trimmed());
        if (first >= 0 && last >= 0) ranges.append({quint16(first), quint16(last)});
    }
    return ranges;
}

bool CInputChecker::HasFileNameChars(const QString& text)
{
    for (QChar c : text)
        if (QStringView(kFileNameChars).contains(c)) return true;
    return false;
}

int CInputChecker::ReplaceFileNameChars(QString* text)
{
    if (!text) return 1;
    for (int i = 0; kFileNameChars[i]; ++i) text->replace(QChar(kFileNameChars[i]), QChar(kFileNameWide[i]));
    return 1;
}
