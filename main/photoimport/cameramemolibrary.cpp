/*
 * Reads the memo of a photo through a library loaded at run time, and writes the name list that an
 * external editor takes. Reading passes a chain of tests, from the loaded library and the camera
 * maker to the return value of the call, and touches the caller's lists only after the last one.
 * The editor functions do not need the library: LaunchCameraMemoEditor finds the program, writes
 * the list to the temporary folder and starts the program with it.
 */
#include "cameramemolibrary.h"

#include "cp932.h"
#include "picturesource.h"
#include "imagecomments.h"
#include "programfolder.h"
#include "registrysettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

const char* const CCameraMemoLibrary::kFileName = "vsxmeta32.dll";
const char* const CCameraMemoLibrary::kMaker = "VESSIK";

namespace {
// The tool's App Paths key and the list editor's file name (the tool installs both).
const QString kToolKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VsxCameraMemo.exe\\Path");
const QString kEditorFile = QStringLiteral("VsxMemoListEditor.exe");

using ReadFunction = int (*)(const char* path, quint16* count, quint16*, quint16*, char* names, quint16*, char* values, char* extra);

}  // namespace

CCameraMemoLibrary::CCameraMemoLibrary() : m_module(LibraryPath())
{
    // A missing file leaves the object usable; ReadCameraMemo then returns false at its first
    // test.
    if (QFileInfo(m_module.fileName()).isFile()) m_module.load();
}

CCameraMemoLibrary::~CCameraMemoLibrary()
{
    if (m_module.isLoaded()) m_module.unload();
}

QString CCameraMemoLibrary::LibraryPath() { return QDir(ProgramFolder()).filePath(QString::fromLatin1(kFileName)); }

bool CCameraMemoLibrary::ReadCameraMemo(const QString& path, QStringList& names, QStringList& values, QFile* opened)
{
    if (!m_module.isLoaded()) return false;
    CImageComments comments;
    if (!(opened ? comments.ReadFromData(MetadataBytesOf(*opened)) : comments.Read(path))) return false;
    // The maker as the camera wrote it, at most 20 bytes, trailing blanks off.
    QByteArray maker = cp932::encode(comments.ExifText("Exif.Image.Make")).left(20);
    while (!maker.isEmpty() && QChar::isSpace(uchar(maker.back()))) maker.chop(1);
    // Case is ignored but the whole text has to match: "vessik" passes, while the name followed by
    // a further word does not.
    if (QString::fromLatin1(maker).compare(QLatin1String(kMaker), Qt::CaseInsensitive) != 0) return false;
    // The compiler cannot check this cast, so ReadFunction must agree with the library's own
    // signature.
    auto read = reinterpret_cast<ReadFunction>(m_module.resolve("GetXIFRMetaRootFile"));
    if (!read) return false;
    bool ok = true;
    const QByteArray file = cp932::encode(cp932::toCp932Forms(opened ? OpenedFileName(*opened) : path), &ok);
    // A name that does not survive the encoding would no longer point to the same file, so the
    // read is given up.
    if (!ok) return false;
    quint16 count = 0, a = 0, b = 0, c = 0;
    QByteArray nameBuffer(kBufferSize, '\0'), valueBuffer(kBufferSize, '\0'), extra(80, '\0');
    if (read(file.constData(), &count, &a, &b, nameBuffer.data(), &c, valueBuffer.data(), extra.data()) != 0) return false;
    // The buffers are passed at their full size, which is what bounds the walk when count is too
    // large.
    SplitCameraMemoBuffers(count, nameBuffer, valueBuffer, &names, &values);
    return true;
}

void GetCameraMemoCategoryTitles(QStringList& titles)
{
    titles = {QStringLiteral("大分類"), QStringLiteral("区分"), QStringLiteral("工種"), QStringLiteral("種別"), QStringLiteral("細別")};
}

bool WriteCameraMemoList(const QString& path, const QStringList* titles, const CameraMemoLists& lists)
{
    if (!titles) return false;
    QByteArray out = "//**0 S-JIS\r\n";
    // The first null list ends the loop: with lists 0 and 2 given and list 1 null, only category 1
    // is written.
    for (int i = 0; i < 5 && i < titles->size() && lists[size_t(i)]; ++i) {
        out += "//**" + QByteArray::number(i + 1) + ' ' + cp932::encode(cp932::toCp932Forms(titles->at(i))) + "\r\n";
        const QStringList& names = *lists[size_t(i)];
        for (int n = 0; n < qMin<qsizetype>(50, names.size()); ++n) {
            QByteArray name = cp932::encode(cp932::toCp932Forms(names[n]));
            if (name.size() > 32) {
                // Cut to 32 bytes, or 31 when byte 32 would be the first half of a character.
                int keep = 0;
                // Whole characters are stepped over, as a cut at a fixed byte could split one.
                // After 31 single-byte characters a double-byte one would reach 33, so keep stays
                // at 31.
                while (keep < 32) {
                    const int step = cp932::isLeadByte(uchar(name[keep])) ? 2 : 1;
                    if (keep + step > 32) break;
                    keep += step;
                }
                name.truncate(keep);
            }
            out += name + "\r\n";
        }
    }
    QSaveFile f(path);
    // QSaveFile replaces the target only at commit(), so a failed write leaves an earlier list
    // file as it was.
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size() && f.commit();
}

bool FindCameraMemoEditor(QString* outPath)
{
    QString folder;
    if (!ReadRegistryPathValue(kToolKey, &folder) || folder.isEmpty()) return false;
    const QString editor = QDir(QDir::fromNativeSeparators(folder)).filePath(kEditorFile);
    if (!QFileInfo(editor).isFile()) return false;
    if (outPath) *outPath = editor;
    return true;
}

bool LaunchCameraMemoEditor(bool withList, const QStringList* titles, const CameraMemoLists& lists)
{
    QString editor;
    if (!FindCameraMemoEditor(&editor)) return false;
    QStringList arguments;
    if (withList && titles) {
        const QString list = QDir(QDir::tempPath()).filePath(QStringLiteral("CamMemList.mta"));
        if (WriteCameraMemoList(list, titles, lists)) arguments << list;
    }
    // The replacement is asked only at this point, so the editor must be found even while one is
    // set.
    if (const auto& starter = CameraMemoEditorStarter()) return starter(editor, arguments);
    return QProcess::startDetached(editor, arguments);
}

std::function<bool(const QString&, const QStringList&)>& CameraMemoEditorStarter()
{
    static std::function<bool(const QString&, const QStringList&)> starter;
    return starter;
}
