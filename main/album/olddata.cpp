/*
 * Finds, moves and reads the photo data left by an older product. Moving renames a kind's file and
 * folder as one set and puts back what was moved when an entry fails. The standard id comes by a
 * chain: the input XML gives a choice and a path, the path becomes a section name, and section and
 * choice look up a number in an ini table. The album index is parsed line by line, with unusable
 * lines counted instead of stopping the read. A mark file in the old-data folder tells a later
 * start that the import is done.
 */
#include "olddata.h"
#include "regularfile.h"

#include "cp932.h"
#include "messagebox.h"
#include "profileini.h"
#include "xmldocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace OldData {

namespace {
constexpr int kAttributeBuffer = 514;

QString Join(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// QFileInfo::exists follows links, so a link whose target is gone counts as absent; the second
// test still sees it, since it occupies the name.
bool Exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// One rename that must be seen to have happened: the target there, the source gone.
bool MoveChecked(const QString& source, const QString& target)
{
    if (Exists(target)) return false;
    if (!QDir().rename(source, target)) return false;
    return Exists(target) && !Exists(source);
}
}  // namespace

QStringList EntryNames(int kind)
{
    if (kind == 1 || kind == 3) return {QStringLiteral("Velmora.pex"), QStringLiteral("Velmora")};
    if (kind == 2) return {QStringLiteral("Quistal.pxm"), QStringLiteral("Quistal")};
    return {};
}

int MoveOldPhotoData(int kind, const QString& from, const QString& to)
{
    const QStringList names = EntryNames(kind);
    // An unknown kind stops here, before the target folder is created.
    if (names.isEmpty()) return 0;
    if (!MakeWorkFolder(to)) return 0;
    QStringList moved;
    for (const QString& name : names) {
        const QString source = Join(from, name);
        // A missing entry is no failure: a set with only the file, or with neither entry, still
        // gives 1.
        if (!Exists(source)) continue;
        if (MoveChecked(source, Join(to, name))) {
            moved << name;
            continue;
        }
        // Leave the data where it was found: a half-moved set would be taken for no data.
        for (const QString& back : moved) QDir().rename(Join(to, back), Join(from, back));
        // The entry that failed is not in the moved list, so only the ones before it are renamed
        // back.
        return 0;
    }
    return 1;
}

QString SectionOfInputPath(const QString& inputXmlPath)
{
    // "XMLInputTemp\A\B\in.xml" becomes "A\B\in.xml", then "A\B", then "A/B". A path left without
    // a backslash gives an empty section.
    QString path = inputXmlPath;
    path.remove(QStringLiteral("XMLInputTemp\\"));
    const qsizetype last = path.lastIndexOf(QLatin1Char('\\'));
    path = last < 0 ? QString() : path.left(last);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

InputDataChoice ReadInputDataChoice(const QString& xmlPath)
{
    // The result starts as 0, so each early return below for a missing node reports 0; a choice
    // already read stays in it.
    InputDataChoice out;
    CXmlDocument xml;
    // The paths are the document's (the wrapper evaluates a relative path against no node).
    if (xml.Load(xmlPath) != 0) {
        out.result = -1;
        out.errorText = xml.LastErrorText();
        return out;
    }
    if (xml.SelectNodes(QStringLiteral("/RSaveElement")) != 1 || xml.GetNodeCount() < 1 || xml.NextNode() != XmlResult::Ok)
        return out;
    xml.GetAttribute(QStringLiteral("ChoiceNo"), kAttributeBuffer, &out.choice);
    if (out.choice.isEmpty()) out.choice = QStringLiteral("-1");
    xml.ReleaseSelection();
    if (xml.SelectNodes(QStringLiteral("/RSaveElement/RSaveRoot")) != 1 || xml.GetNodeCount() < 1 ||
        xml.NextNode() != XmlResult::Ok)
        return out;
    QString inputPath;
    xml.GetAttribute(QStringLiteral("InputXML_Path"), kAttributeBuffer, &inputPath);
    xml.ReleaseSelection();
    xml.Close();
    out.section = SectionOfInputPath(inputPath);
    out.result = 1;
    return out;
}

qint32 StandardIdFromTable(const QString& iniPath, const QString& section, const QString& choice)
{
    // The table's value is read into 260 bytes; only its leading number counts.
    const QString text = cp932::cutToBytes(GetPrivateProfileString(section, choice, QStringLiteral("-1"), iniPath), 259).trimmed();
    // Reads an optional sign, then digits up to the first other character: "-12abc" gives -12 and
    // "abc" gives 0.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) negative = text[i++] == QLatin1Char('-');
    qint64 value = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value; the limit of 128 keeps ASCII only.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the number is.
        // 2147483648 gives -1, with either sign.
        if (value > 0x7fffffffLL) return -1;  // no standard id is that large
    }
    return qint32(negative ? -value : value);
}

qint32 GetOldDataStandardId(int kind, const QString& sharedFolder, const QString& programFolder)
{
    const QString base = Join(sharedFolder, QStringLiteral("OldPhotoData"));
    QString input;
    if (kind == 1) {
        const QString folder = Join(base, QStringLiteral("Velmora"));
        if (!QFileInfo(Join(folder, QStringLiteral("phoxml_i.dat"))).isFile()) return -1;
        input = Join(folder, QStringLiteral("InputData.xml"));
    } else if (kind == 2) {
        input = Join(base, QStringLiteral("Quistal/pht.xml"));
    } else {
        return -1;
    }
    // A missing file ends silently here, so the message below appears only for a file that is
    // there.
    if (!QFileInfo(input).isFile()) return -1;
    const InputDataChoice read = ReadInputDataChoice(input);
    if (read.result < 0) {
        MessageBoxEx(QStringLiteral("旧データの入力データファイルを読み込めません。基準は選択されません。\n") + input, MB_OK | MB_ICONWARNING);
        return -1;
    }
    if (read.result == 0) return -1;
    return StandardIdFromTable(Join(programFolder, QStringLiteral("ConvertStandardID.ini")), read.section, read.choice);
}

bool IsPlainEntryName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

OldAlbumIndex ParseOldAlbumIndex(const QByteArray& text)
{
    OldAlbumIndex index;
    index.readable = true;
    const QList<QByteArray> lines = text.split('\n');
    // A text of fewer than three lines gives a readable index with no entries and no damaged
    // lines.
    for (qsizetype n = 2; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        // Splitting at the line feed leaves the carriage return of a Windows line end, which would
        // otherwise become part of the album name.
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        bool ok = false;
        // Decoded before the name check, because in code page 932 the second byte of a character
        // can equal the backslash that IsPlainEntryName refuses.
        const QString decoded = cp932::decode(line, &ok);
        // Fields split at every "," and "=" as the index writer left them; blanks belong to the names.
        QStringList fields;
        QString field;
        for (const QChar c : decoded) {
            if (c == QLatin1Char(',') || c == QLatin1Char('=')) {
                fields << field;
                field.clear();
            } else {
                field += c;
            }
        }
        fields << field;
        // "A01=Trip,Spring" gives folder A01, group Trip and name Spring. The group may be empty,
        // and fields after the third are ignored.
        if (!ok || fields.size() < 3 || !IsPlainEntryName(fields[0]) || fields[2].isEmpty()) {
            ++index.damagedLines;
            continue;
        }
        index.entries.append({fields[0], fields[1], fields[2]});
    }
    return index;
}

OldAlbumIndex ReadOldAlbumIndex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // An index is a few lines; a file far larger is no index.
    constexpr qint64 kLargestIndex = 16 * 1024 * 1024;
    // Reported as readable with one damaged line, which keeps it apart from a file that could not
    // be opened.
    if (file.size() > kLargestIndex) {
        OldAlbumIndex index;
        index.readable = true;
        index.damagedLines = 1;
        return index;
    }
    return ParseOldAlbumIndex(file.readAll());
}

namespace {
const QString kImportedMark = QStringLiteral("imported.mark");
}

bool MarkImported(const QString& oldFolder)
{
    QFile mark(QDir(oldFolder).filePath(kImportedMark));
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The flush brings a failed write to light here, and the error is read once more after
    // closing.
    const bool written = mark.write("1") == 1 && mark.flush();
    mark.close();
    return written && mark.error() == QFileDevice::NoError;
}

int PendingOldDataKind(const QString& sharedFolder)
{
    const QDir old(QDir(sharedFolder).filePath(QStringLiteral("OldPhotoData")));
    // An empty shared folder would make the path relative to the current directory, so it counts
    // as nothing found.
    if (sharedFolder.isEmpty() || !old.exists()) return 0;
    // Tested before the kinds, since old data can still lie beside the mark and would otherwise be
    // reported as waiting for import.
    if (QFileInfo(old.filePath(kImportedMark)).isFile()) return -1;
    // Either the file or the folder is enough. Kind 3 has the same names, so it is reported as 1,
    // and this kind wins when both are there.
    if (QFileInfo(old.filePath(QStringLiteral("Velmora.pex"))).isFile() || QFileInfo(old.filePath(QStringLiteral("Velmora"))).isDir()) return 1;
    if (QFileInfo(old.filePath(QStringLiteral("Quistal.pxm"))).isFile() || QFileInfo(old.filePath(QStringLiteral("Quistal"))).isDir()) return 2;
    return 0;
}

}  // namespace OldData
