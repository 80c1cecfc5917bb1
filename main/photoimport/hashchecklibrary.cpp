/*
 * Runs picture files through a check function loaded at run time and writes the collected answers
 * as CSV. The constructor resolves the function once; without it a check answers kMissing and
 * Check() still records an entry. Check() hands back the entry's index, with which the caller
 * later marks the photo through SetImported(). Both CSV writers go through the entries in the
 * order of checking and number them from 1.
 */
#include "hashchecklibrary.h"

#include "cp932.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const char* const CHashCheckLibrary::kFileName = "JACIC_CheckHash.dll";

namespace {
// Code page 932 like every list the delivery side reads; a character it lacks becomes "?".
QByteArray sjis(const QString& text)
{
    // The whole text is tried first; only if that fails is it encoded character by character, so
    // one lacking character costs one "?" and not the whole field.
    bool ok = true;
    const QByteArray bytes = cp932::encode(cp932::toCp932Forms(text), &ok);
    if (ok) return bytes;
    QByteArray out;
    for (const QChar c : cp932::toCp932Forms(text)) {
        bool one = true;
        const QByteArray b = cp932::encode(QString(c), &one);
        out += one ? b : QByteArray("?");
    }
    return out;
}

QByteArray quoted(const QString& text) { return '"' + sjis(text) + '"'; }

QByteArray line(std::initializer_list<QString> fields)
{
    QByteArray out;
    for (const QString& f : fields) {
        // A quoted field has at least its two quotes, so even an empty first field makes out
        // non-empty and the comma before the second is not lost.
        if (!out.isEmpty()) out += ',';
        out += quoted(f);
    }
    return out;
}

QString timeText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy年MM月dd日HH時mm分")); }
}  // namespace

CHashCheckLibrary::CHashCheckLibrary() : m_module(LibraryPath())
{
    // The file test comes first because QLibrary may try other spellings of a name it cannot load.
    if (QFileInfo(m_module.fileName()).isFile() && m_module.load())
        m_check = reinterpret_cast<CheckFunction>(m_module.resolve("JACIC_CheckHashValue"));
}

CHashCheckLibrary::~CHashCheckLibrary()
{
    // m_check points into the library and must not be called after this.
    if (m_module.isLoaded()) m_module.unload();
}

QString CHashCheckLibrary::LibraryPath() { return QDir(ProgramFolder()).filePath(QString::fromLatin1(kFileName)); }

int CHashCheckLibrary::CheckHashValue(const QString& path)
{
    if (!m_check) return kMissing;
    bool ok = true;
    // No "?" replacement as in sjis(): a changed path would name a different file.
    const QByteArray name = cp932::encode(cp932::toCp932Forms(path), &ok);
    // A path the code page cannot hold cannot be handed over: an error of the check.
    if (!ok) return -302;
    return m_check(name.constData());
}

int CHashCheckLibrary::Check(const QString& path, int* outIndex, const QString& readFrom)
{
    const int result = CheckHashValue(readFrom.isEmpty() ? path : readFrom);
    // The entry keeps path even when readFrom was read, so the lists show the photo's own name.
    m_entries << HashCheckEntry{path, result, 0};
    // Entries are only appended, so the index stays valid for SetImported().
    if (outIndex) *outIndex = int(m_entries.size()) - 1;
    return result;
}

void CHashCheckLibrary::SetImported(int index, int value)
{
    // An index outside the list, such as -1, is ignored.
    if (index >= 0 && index < m_entries.size()) m_entries[index].imported = value;
}

QString CHashCheckLibrary::GetResultText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("OK");
    case 0: return QStringLiteral("NG");
    case -1: return QStringLiteral("NG(画像)");
    case -2: return QStringLiteral("NG(撮影日時)");
    default:
        // For example -301 gives "対象外", while -900 falls through to "エラー：-900".
        if (IsNotApplicable(code)) return QStringLiteral("対象外");
        return QStringLiteral("エラー：") + QString::number(code);
    }
}

bool CHashCheckLibrary::IsPlainResult(int code) { return code == 1 || IsNotApplicable(code); }

QString CHashCheckLibrary::MakeCsvFileName(const QDateTime& time)
{
    return QStringLiteral("信憑性確認結果") + time.toString(QStringLiteral("-yyyyMMdd-HHmmss")) + QStringLiteral(".csv");
}

bool CHashCheckLibrary::WriteImportCsv(const QString& path, const QDateTime& time) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray out = line({QStringLiteral("チェック日時"), timeText(time)}) + "\r\n\r\n";
    out += line({QStringLiteral("No."), QStringLiteral("ファイル名"), QStringLiteral("チェック結果"), QStringLiteral("取り込み")});
    for (int i = 0; i < m_entries.size(); ++i) {
        const HashCheckEntry& e = m_entries[i];
        // The line break stands before each row, so the file ends without one and an empty list
        // ends after the headings.
        out += "\r\n" + line({QString::number(i + 1), QFileInfo(e.path).fileName(), GetResultText(e.result),
                              e.imported == 1 ? QStringLiteral("○") : QStringLiteral("×")});
    }
    return f.write(out) == out.size();
}

bool CHashCheckLibrary::WriteDeliveryCsv(const QString& path, const QDateTime& time, const QString& workName, const QString& workNumber) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    QByteArray out = line({QStringLiteral("チェック日時"), timeText(time)}) + "\r\n";
    out += line({QStringLiteral("工事名称"), workName}) + "\r\n";
    out += line({QStringLiteral("工事番号"), workNumber}) + "\r\n\r\n";
    out += line({QStringLiteral("No."), QStringLiteral("ファイル名"), QStringLiteral("チェック結果")});
    for (int i = 0; i < m_entries.size(); ++i) {
        const HashCheckEntry& e = m_entries[i];
        out += "\r\n" + line({QString::number(i + 1), QFileInfo(e.path).fileName(), GetResultText(e.result)});
    }
    // Fewer bytes taken than given also answers false, not only a failed open.
    return f.write(out) == out.size();
}
