/*
 * Streams the album settings to and from a device through one table, sectionFields, which names
 * the fields of each section in file order. Write and Read both walk that table, so a field's
 * place in it is its place in the file. Read works on a copy of the caller's settings and assigns
 * it back only when the reading has ended well. WriteFile and ReadFile wrap the two around a path.
 */
#include "albumsettingsfile.h"

#include "albumarchive.h"
#include "regularfile.h"
#include "wholefilewrite.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

// Leaves zoomPercent as it is; Read does not restore that value either. The values of sections 4
// to 8 are not touched.
void AlbumSettings::ResetViewValues()
{
    photoCentring = 0;
    currentPage = 1;
    pageColumns = 1;
    pageRows = 1;
    partialZoomRatio[0] = partialZoomRatio[1] = 0;
    partialZoomRatioFixed = 0;
    printFirstPageOffset = 0;
    printTotalPages = -1;
    autoTrim = 0;
    viewOption32860 = 0;
    printDrawingsAsImages = 0;
}

namespace {

// One field of a section: an int, a text, a rectangle of four ints, an int that is written
// but not restored (written from written, read into nothing), or an int always written 0.
struct SettingsField {
    enum Kind { Int, Text, Rect, WriteOnly, Zero } kind;
    qint32* number = nullptr;
    QString* text = nullptr;
};

// The fields of a section in file order.
QList<SettingsField> sectionFields(int section, AlbumSettings& s)
{
    using F = SettingsField;
    // The entries hold pointers into s, so a list may be used only while s lives. Both callers
    // pass a local copy.
    const auto i = [](qint32& v) { return F{F::Int, &v, nullptr}; };
    const auto t = [](QString& v) { return F{F::Text, nullptr, &v}; };
    // Takes the first of four adjacent ints; the loops then reach number[0] to number[3].
    const auto r = [](qint32* v) { return F{F::Rect, v, nullptr}; };
    switch (section) {
    // zoomPercent still takes up its four bytes here, and the caller's own value outlives a read.
    case 1:
        return {i(s.photoCentring), i(s.currentPage), F{F::WriteOnly, &s.zoomPercent, nullptr}, i(s.pageColumns),
                i(s.pageRows)};
    case 2:
        return {i(s.partialZoomRatio[0]), i(s.partialZoomRatio[1]), i(s.partialZoomRatioFixed), i(s.printFirstPageOffset),
                i(s.printTotalPages), i(s.autoTrim), i(s.viewOption32860)};
    case 3:
        return {i(s.printDrawingsAsImages)};
    case 4:
        // Only position identifies a field, so adding, removing or moving an entry shifts
        // everything after it in the section. The Zero entries hold their places for the same
        // reason; their number pointer is null and must not be followed.
        return {t(s.lastImportFolder), r(s.filePickerRect), r(s.checkListRect), i(s.keptValue1), i(s.standardId),
                i(s.changeFileDate), i(s.preferenceSheetValue), i(s.keptValue2), i(s.albumCreated), i(s.viewKind),
                i(s.picJapFileName), i(s.treeDisplayOptions[0]), i(s.treeDisplayOptions[1]), i(s.treeDisplayOptions[2]),
                i(s.treeDisplayOptions[3]), i(s.lastTreeMode), i(s.upperTreeMode), i(s.lowerTreeMode), i(s.activePane),
                i(s.paneRows), t(s.importFolderText), i(s.photoListSetting), i(s.workTypeSetChosen),
                i(s.photoTitleLinked), i(s.photoTitleItem), i(s.drawingTitleLinked), i(s.omitCategory), F{F::Zero},
                i(s.outputD1), t(s.outputT1), i(s.outputD2), i(s.outputD3), i(s.outputD4), t(s.outputT2),
                i(s.outputPicCompress), t(s.outputPixelSelect), t(s.outputFileSizeSelect), i(s.outputD5), F{F::Zero},
                i(s.importDateSource)};
    case 5:
        return {i(s.outputD6)};
    case 6:
        return {i(s.thumbnailText), i(s.photoMoveMode), i(s.albumDisplayMode), i(s.outputD7), i(s.outputD8),
                i(s.outputD9), i(s.outputD10), i(s.outputD11)};
    case 7:
        return {i(s.checkHash), i(s.checkResult), i(s.outputD12), i(s.imageDrawOption)};
    case 8:
        return {i(s.autoSaveEnabled), i(s.autoSaveConfirm), i(s.autoSaveMinutes)};
    }
    return {};
}

// Read calls this between fields and so depends on the archive leaving the device right behind the
// last value.
qint64 bytesLeft(QIODevice* device) { return device->size() - device->pos(); }

}  // namespace

qint32 CAlbumSettingsFile::Tag(int section)
{
    // Section 1 gives 0x5A, 0x41, 0x5A, 0x31 from the low byte up, which is 0x315A415A. The digit
    // is a single character, so the scheme ends at section 9.
    return qint32(quint32('Z') | quint32('A') << 8 | quint32('Z') << 16 | quint32('0' + section) << 24);
}

CAlbumSettingsFile::Result CAlbumSettingsFile::Write(QIODevice* device, const AlbumSettings& settings)
{
    CAlbumArchive ar(device, CAlbumArchive::Store);
    // Exchange takes a changeable reference in both directions, so the const settings are copied
    // first.
    AlbumSettings s = settings;
    for (int section = 1; section <= 8; ++section) {
        qint32 tag = Tag(section);
        ar.Exchange(tag);
        for (const SettingsField& f : sectionFields(section, s)) {
            qint32 zero = 0;
            switch (f.kind) {
            case SettingsField::Int:
            case SettingsField::WriteOnly: ar.Exchange(*f.number); break;
            case SettingsField::Zero: ar.Exchange(zero); break;
            case SettingsField::Text: ar.Exchange(*f.text); break;
            case SettingsField::Rect:
                for (int k = 0; k < 4; ++k) ar.Exchange(f.number[k]);
                break;
            }
        }
    }
    // Tested once after the last section, so a failed device may already hold part of the data.
    // WriteFile discards it in that case.
    return ar.ok() ? Ok : CannotOpen;
}

CAlbumSettingsFile::Result CAlbumSettingsFile::Read(QIODevice* device, AlbumSettings* settings)
{
    if (!device || !settings) return CannotOpen;
    // An empty device is accepted before the first tag is asked for, and all the caller's values
    // stay.
    if (bytesLeft(device) == 0) return Ok;
    // Starting from the caller's values is what lets fields the file does not reach keep them.
    AlbumSettings s = *settings;
    CAlbumArchive ar(device, CAlbumArchive::Load);
    qint32 tag = 0;
    ar.Exchange(tag);
    // The first tag must be complete: one to three bytes in all give EndOfFile, while a later tag
    // cut short ends the reading with Ok.
    if (!ar.ok()) return EndOfFile;
    for (int section = 1; section <= 8; ++section) {
        // No section may be skipped: "ZAZ3" straight after section 1 gives BadIndex.
        if (tag != Tag(section)) return BadIndex;
        const bool untilTheEnd = section >= 4;  // later sections may stop at any field
        for (const SettingsField& f : sectionFields(section, s)) {
            // Leaves only this section's loop; the test before the next tag then finds nothing
            // left and the result is Ok. A field that has begun and is cut short still fails
            // below.
            if (untilTheEnd && bytesLeft(device) <= 0) break;
            qint32 unused = 0;
            switch (f.kind) {
            case SettingsField::Int: ar.Exchange(*f.number); break;
            case SettingsField::WriteOnly:
            case SettingsField::Zero: ar.Exchange(unused); break;
            case SettingsField::Text: ar.Exchange(*f.text); break;
            case SettingsField::Rect:
                for (int k = 0; k < 4; ++k) ar.Exchange(f.number[k]);
                break;
            }
            // Returning here drops s, so values already read from earlier sections do not reach
            // the caller.
            if (!ar.ok()) return EndOfFile;
        }
        // Bytes behind section 8 are not looked at.
        if (section == 8) break;
        // The next tag: a file that ends here (even part way into the tag) ends the reading.
        if (bytesLeft(device) < 4) break;
        ar.Exchange(tag);
    }
    *settings = s;
    return Ok;
}

CAlbumSettingsFile::Result CAlbumSettingsFile::WriteFile(const QString& path, const AlbumSettings& settings)
{
    CWholeFileSave file(path);
    if (!file.open(QIODevice::WriteOnly)) return CannotOpen;
    if (Write(&file, settings) != Ok) {
        // The partial output must not be committed over the earlier file.
        file.cancelWriting();
        return CannotOpen;
    }
    // Writing began at position 0, so the position is now the number of bytes written.
    return CommitWholeFile(file, file.pos()) ? Ok : CannotOpen;
}

CAlbumSettingsFile::Result CAlbumSettingsFile::ReadFile(const QString& path, AlbumSettings* settings)
{
    const std::unique_ptr<QFile> file = OpenRegularFile(path);
    if (!file) return CannotOpen;
    return Read(file.get(), settings);
}
