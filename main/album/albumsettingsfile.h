#pragma once
// The album settings file: the album information file "Velmora.pex" (and the ".zaz" file of an
// older or imported album, same content). Sections "ZAZ1" to "ZAZ8" in file order, each a
// four-byte tag (the ASCII letters) and its fields: ints 32-bit little-endian, texts with the
// album archive's length prefix and code page 932 bytes, rectangles as four ints. No header or
// count; an empty file is valid and means "all defaults".
//
// AlbumSettings is the value the document fills before writing and takes after reading; the
// document owns the members it stands for. Writing: CAlbumSettingsFile::Write. Reading: the
// document resets the view values (AlbumSettings::ResetViewValues) and calls Read with its
// current values; the sections the file does not reach keep them.
//
// No call shows a message; the document's open step reports a failure. UI thread.
#include <QString>
#include <QtGlobal>

class QIODevice;

struct AlbumSettings {
    // ZAZ1: the album view.
    qint32 photoCentring = 0;    // command 32840
    qint32 currentPage = 1;
    qint32 zoomPercent = 100;    // written from the view; read and not used
    qint32 pageColumns = 1;
    qint32 pageRows = 1;
    // ZAZ2: the album view and the print numbering.
    qint32 partialZoomRatio[2] = {0, 0};  // first and second term (command 32855)
    qint32 partialZoomRatioFixed = 0;     // command 32848
    qint32 printFirstPageOffset = 0;      // first page number minus 1
    qint32 printTotalPages = -1;          // -1: the album's own count
    qint32 autoTrim = 0;                  // command 32853
    qint32 viewOption32860 = 0;
    // ZAZ3: print.
    qint32 printDrawingsAsImages = 0;
    // ZAZ4: work, windows, panes and preferences.
    QString lastImportFolder;
    qint32 filePickerRect[4] = {0, 0, 0, 0};
    qint32 checkListRect[4] = {0, 0, 0, 0};
    qint32 keptValue1 = 0;
    qint32 standardId = 0;
    qint32 changeFileDate = 0;
    qint32 preferenceSheetValue = 0;
    qint32 keptValue2 = 0;
    qint32 albumCreated = 0;
    qint32 viewKind = 3;  // view mode restored after opening
    qint32 picJapFileName = 0;
    qint32 treeDisplayOptions[4] = {0, 0, 0, 0};  // two pairs: upper pane, lower pane
    qint32 lastTreeMode = 0;
    qint32 upperTreeMode = 0;
    qint32 lowerTreeMode = 0;
    qint32 activePane = 0;
    qint32 paneRows = 0;
    QString importFolderText;
    qint32 photoListSetting = 0;
    qint32 workTypeSetChosen = 0;
    qint32 photoTitleLinked = 0;
    qint32 photoTitleItem = 1;
    qint32 drawingTitleLinked = 0;
    qint32 omitCategory = 0;
    // Fields 28 and 39 are written 0 and not read back.
    qint32 outputD1 = 0;
    QString outputT1;
    qint32 outputD2 = 0, outputD3 = 0, outputD4 = 0;
    QString outputT2;
    qint32 outputPicCompress = 0;
    QString outputPixelSelect;
    QString outputFileSizeSelect;
    qint32 outputD5 = 0;
    qint32 importDateSource = 1;
    // ZAZ5.
    qint32 outputD6 = 0;
    // ZAZ6.
    qint32 thumbnailText = 1017;
    qint32 photoMoveMode = 2;
    qint32 albumDisplayMode = 0;
    qint32 outputD7 = 0, outputD8 = 3, outputD9 = 0, outputD10 = 0, outputD11 = 1;
    // ZAZ7.
    qint32 checkHash = 0;
    qint32 checkResult = 0;
    qint32 outputD12 = 0;
    qint32 imageDrawOption = 0;
    // ZAZ8.
    qint32 autoSaveEnabled = 0;
    qint32 autoSaveConfirm = 0;
    qint32 autoSaveMinutes = 10;

    // The view values of ZAZ1 to ZAZ3 as a newly opened album starts with them.
    void ResetViewValues();
};

class CAlbumSettingsFile {
public:
    enum Result {
        Ok = 0,
        CannotOpen = 1,  // the file could not be opened (or, writing, not written whole)
        EndOfFile = 2,   // the file ends inside a field of ZAZ1-ZAZ3, inside a text or an int
        BadIndex = 5,    // the first tag is not "ZAZ1", or a later tag is out of order
    };

    // The tag of section n (1-8): the bytes 'Z' 'A' 'Z' '0'+n read as a little-endian int.
    static qint32 Tag(int section);

    // Writes the eight sections. Ok, or CannotOpen when the device took less than all.
    static Result Write(QIODevice* device, const AlbumSettings& settings);
    // Reads from the device's position to its end. On Ok the sections the file holds replace
    // those values of *settings; on any other result *settings is unchanged.
    static Result Read(QIODevice* device, AlbumSettings* settings);

    // The same for a file: written through a temporary file and a rename (a failed write
    // leaves the earlier file); a missing file reads as CannotOpen.
    static Result WriteFile(const QString& path, const AlbumSettings& settings);
    static Result ReadFile(const QString& path, AlbumSettings* settings);
};
