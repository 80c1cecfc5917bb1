#include "inputchecker.h"

#include "cp932.h"
#include "profileini.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// One line of "CheckNG.csv": two fields, a field in double quotes may hold commas ("" is a quote).
QStringList splitRuleLine(const QString& line)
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
}  // namespace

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
        return 0;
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
    *exists = QFileInfo::exists(path);
    if (!*exists) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = cp932::decode(f.readAll()).split(u'\n');
    for (QString line : lines) {
        line.remove(u'\r');
        if (line.isEmpty()) continue;
        const QStringList fields = splitRuleLine(line);
        if (fields.value(0).isEmpty()) continue;
        rules->append({fields.value(0), fields.value(1)});
    }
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
