/*
 * Fills one blackboard record, either from a JPEG through the library's two functions or from the
 * name and value pairs of a camera memo, and can then put a folder's classification over it. A bit
 * in flags marks each classification text as present. The record may own arrays of the library, so
 * they are released before it is zeroed; the other order would lose their pointers. Without the
 * library Read fails, but the camera memo still works.
 */
#include "electboardreader.h"

#include "cp932.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

QString BoardText(const char* field, size_t size)
{
    // A text that fills the field to its last byte has no zero, and then the whole field is taken.
    const void* end = std::memchr(field, 0, size);
    const size_t length = end ? size_t(static_cast<const char*>(end) - field) : size;
    return cp932::decode(QByteArray(field, qsizetype(length)));
}

void SetBoardText(char* field, size_t size, const QString& text)
{
    std::memset(field, 0, size);
    // Converted before it is cut, so the limit is measured on the text that is stored. A 17-byte
    // field keeps 16 bytes, or 8 full-width characters, and the memset above supplies the closing
    // zero.
    const QByteArray bytes = cp932::encode(cp932::cutToBytes(cp932::toCp932Forms(text), int(size) - 1));
    std::memcpy(field, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), qsizetype(size) - 1)));
}

QString CElectBoardReader::LibraryPath() { return QDir(ProgramFolder()).filePath(QStringLiteral("XMP_ElectBoardReader.dll")); }

CElectBoardReader::CElectBoardReader()
{
    m_module.setFileName(LibraryPath());
    if (QFileInfo(m_module.fileName()).isFile() && m_module.load()) {
        m_read = reinterpret_cast<ReadElectBoardInfoFn>(m_module.resolve("ReadElectBoardInfo"));
        m_release = reinterpret_cast<ReleaseElectBoardInfoFn>(m_module.resolve("ReleaseElectBoardInfo"));
        // Both or neither: what a read allocates can only be given back by the release function.
        m_bound = m_read && m_release;
    }
}

CElectBoardReader::~CElectBoardReader()
{
    // Must come before the unload, since m_release points into the library.
    if (m_bound) m_release(&m_info);
    if (m_module.isLoaded()) m_module.unload();
}

int CElectBoardReader::Read(const QString& path, const QString& readFrom)
{
    const QString ext = QFileInfo(path).suffix();
    if (ext.compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0 && ext.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) != 0)
        return 0;
    if (!m_bound) return -1;
    // A record still holding the arrays of an earlier read would lose them to the new one.
    m_release(&m_info);
    // Whatever the library leaves unset then reads as empty instead of showing the previous
    // photo's text.
    std::memset(&m_info, 0, sizeof m_info);
    return m_read(QFile::encodeName(readFrom.isEmpty() ? path : readFrom).constData(), &m_info);
}

void CElectBoardReader::Clear()
{
    if (m_bound) m_release(&m_info);
    // What a camera memo filled has no arrays; the texts go too, so no photo inherits them.
    std::memset(&m_info, 0, sizeof m_info);
}

int CElectBoardReader::FillFromCameraMemo(const QStringList& names, const QStringList& values)
{
    if (m_bound) m_release(&m_info);
    std::memset(&m_info, 0, sizeof m_info);
    struct Field {
        const char16_t* name;
        int maxBytes;
        uint32_t bit;
        char* field;
        size_t size;
    };
    ElectBoardInfo& r = m_info;
    // Two names can lead to the same field, such as "区分" and "写真区分"; if a memo has both, the later
    // valid value stays.
    const Field fields[] = {
        {u"大分類", 16, kBoardMajorCategory, r.majorCategory, sizeof r.majorCategory},
        {u"区分", 254, kBoardPhotoSection, r.photoSection, sizeof r.photoSection},
        {u"工種", 254, kBoardWorkType, r.workType, sizeof r.workType},
        {u"種別", 254, kBoardKind, r.kind, sizeof r.kind},
        {u"細別", 254, kBoardSubKind, r.subKind, sizeof r.subKind},
        {u"写真-大分類", 16, kBoardMajorCategory, r.majorCategory, sizeof r.majorCategory},
        {u"写真区分", 254, kBoardPhotoSection, r.photoSection, sizeof r.photoSection},
    };
    int result = 0;
    // Names without a value, or values without a name, are ignored.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        for (const Field& f : fields) {
            if (names[i] != QString::fromUtf16(f.name)) continue;
            const int bytes = cp932::byteLength(values[i]);
            // A value over the limit is passed over, not cut: nine full-width characters for "大分類"
            // are 18 bytes against 16, so the field and its bit stay as they were.
            if (bytes >= 1 && bytes <= f.maxBytes) {
                SetBoardText(f.field, f.size, values[i]);
                r.flags |= f.bit;
                result = 1;
            }
            break;
        }
    }
    return result;
}

void CElectBoardReader::OverrideClassification(const CategoryFolderValues& folder)
{
    ElectBoardInfo& r = m_info;
    struct Field {
        uint32_t bit;
        char* field;
        size_t size;
    };
    const Field fields[] = {{kBoardMajorCategory, r.majorCategory, sizeof r.majorCategory},
                            {kBoardPhotoSection, r.photoSection, sizeof r.photoSection},
                            {kBoardWorkType, r.workType, sizeof r.workType},
                            {kBoardKind, r.kind, sizeof r.kind},
                            {kBoardSubKind, r.subKind, sizeof r.subKind}};
    // The table above must keep the order of levelValues, from the major category at 0 to the
    // sub-kind at 4.
    for (size_t k = 0; k < 5; ++k) {
        // Cleared first so that an empty level also removes the blackboard's own text: with only
        // levels 0 and 1 filled, the last three fields end empty and unmarked. Other bits stay.
        r.flags &= ~fields[k].bit;
        SetBoardText(fields[k].field, fields[k].size, folder.levelValues[k]);
        if (!folder.levelValues[k].isEmpty()) r.flags |= fields[k].bit;
    }
}
