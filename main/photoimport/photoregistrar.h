#pragma once
// CPhotoRegistrar: the one place where a photo file becomes a photo of the work. It copies the
// file into the album folder under a name made from the new PhotoID, makes its small image in
// "small", writes the photo's row of TBL_PHOTO_MAIN and files it at the end of the unsorted
// folder. One registration is one savepoint of the pool's work-long transaction: when any step
// fails, the row is rolled back and the files it wrote are removed, so nothing half-imported
// stays. A caller makes one registrar per operation (an import run) and lets it go at the end.
//
// Messages go through the message-box function. UI thread (the small images of files about to
// be registered may be prepared on worker threads: Prefetch).
#include "decodebudget.h"
#include "smallimage.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>

class CPhotoSaveAsideStore;
class QThreadPool;

class CWorkPhotoStore;
struct ElectBoardInfo;

// What the registrar takes from the open document.
struct RegistrarSettings {
    QString albumFolder;          // the album's data folder
    int activeTreeMode = 0;       // tree mode of the active sorting pane (2 shooting dates)
    int dateSource = 1;           // "FileTakeDate": 0 file time, 1 EXIF (else file time), 2 none
    int japaneseNameSuppression = 0;  // "PicJapGetFileName"
    int sortFileUpdate = 0;       // "ChangeFileDate": files registered into a date get that date
    QString selectedDate;         // the date tree's selection ("2024/5/3"; "65535/255/254" none)
    // The document's photo file store (null while none is active): every file the registrar
    // writes into the album folder is announced to it first, so discarding the album's changes
    // removes the imported files with their rows.
    CPhotoSaveAsideStore* fileStore = nullptr;
    int photoTitleLinkLevel = 0;  // the title follows classification item 1, 2 or 3; 0 off
};

// What the duplicate question shows and answers (0 overwrite, 1 add, 2 skip).
struct DuplicateQuestion {
    QString existingPath;
    QString importPath;
    QStringList classification;  // 大分類, 区分, 工種, 種別, 細別
};

struct ExifDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    friend bool operator==(const ExifDateTime&, const ExifDateTime&) = default;
};

class CPhotoRegistrar {
public:
    // Steps of a registration, for the failure seam of the tests.
    enum Step { kStepRow, kStepCopy, kStepDateStamp, kStepSmall, kStepFiles, kStepDate, kStepFlags, kStepVisible, kStepBoardInfo };

    CPhotoRegistrar(CWorkPhotoStore* store, const RegistrarSettings& settings);
    virtual ~CPhotoRegistrar();

    void SetSmallMaxPixels(int pixels) { m_smallMaxPixels = pixels; }
    void SetSmallMaxSide(int side) { m_smallMaxSide = side; }
    int GetPixelCount() const { return int(qMin<qint64>(m_pixelCount, INT_MAX)); }

    // --- Registration ---
    // The folder "small" of the album; message 62460 when it cannot be made.
    bool EnsureSmallFolder();
    // Registers a file without metadata information: true when the photo is in the work.
    bool RegisterPhotoFile(const QString& source);
    // 1 add as new, 0 overwrite *duplicateId, 2 do not import, -1 the question could not be asked.
    int CheckDuplicate(const QString& path, int* duplicateId);
    // The photo whose stored file has the same master file name (exactly) and the same EXIF date
    // and time to the second; when neither file has an EXIF date and time, the same name and the
    // same bytes. -1 when none. A held path is read through its opening.
    int FindDuplicatePhoto(const QString& path);
    // Copies a new file over an existing photo's stored file and remakes its small image.
    bool ReplacePhotoFile(const QString& source, int photoId);
    // Copies source to target: free space for its size, kept copy of an old target, a writable
    // result. A failed copy leaves no partial target (message 62540).
    // The source is opened once, as the picture door opens it (no pipe, no device, no link out
    // of its folder, or of SetSourceFolder's): the bytes that go out are those of that opening.
    bool CopyPhotoFile(const QString& source, const QString& target);
    // Which file the last successful CopyPhotoFile read.
    PictureFileId LastCopiedFrom() const { return m_lastCopiedFrom; }
    // The last CopyPhotoFile failed because the source was refused (a pipe, a link out, gone):
    // the file's own matter, not the work's.
    bool LastCopyRefusedSource() const { return m_sourceRefused; }
    // The folder sources are read within (a folder import's chosen folder); empty: each
    // source's own folder.
    void SetSourceFolder(const QString& folder) { m_sourceFolder = folder; }
    // Opens source once, as CopyPhotoFile opens it, and keeps it open until ReleaseSource or the
    // next HoldSource: what reads the photo before it is registered (the authenticity check, the
    // blackboard and camera memo readers, through HeldSourceName) and its copy all read that one
    // file, whatever is put under its name meanwhile. False with *why (the door's reason,
    // Japanese) when it is refused.
    bool HoldSource(const QString& source, QString* why = nullptr);
    // A name that reads the held file, for a library that takes only a name; source itself when
    // another file (or none) is held.
    QString HeldSourceName(const QString& source) const;
    // The held file when it is source's; null otherwise.
    QFile* HeldSource(const QString& source) const { return m_held && m_heldSource == source ? m_held.get() : nullptr; }
    void ReleaseSource();
    // The small image of a stored file (icon stand-in for files that are no pictures).
    bool MakeSmallImage(const QString& stored);
    // A damaged small image made again from its stored file. A repair of a derived file, not a
    // change of the session: nothing is kept for a discard, so neither 保存しない nor a kill puts
    // the damaged image back (a state the session kept before stays the one a discard restores).
    bool RepairSmallImage(const QString& stored);
    // The small image of stored written from what was prepared of it already (a repair too): the
    // icon made for want of room replaced once its photo is read.
    bool WriteSmallImage(const QString& stored, const PreparedSmallImage& prepared) { return writeSmall(stored, prepared, false); }

    // --- Reference figures (figure 1 is the photo, 2, 3, ... its figures) ---
    // The file as a new last figure of the photo, stored as "<prefix><photo>_<n><ext>" with its
    // small image: the figure's row number (n - 1), or -1 when it could not be recorded. When
    // the copy fails the new row stays without a file (the copy step has said so).
    int AddReferenceFigure(const QString& source, int photoId, const QString& title);
    // The file in place of figure n: n, or -1 when it could not be recorded. The old file goes
    // only after the new one is in place, so a failed copy keeps the old figure.
    int ReplaceReferenceFigure(const QString& source, int photoId, int n, const QString& title);
    // The file as a new figure moved forward to figure number position (2 or more): 1 when it
    // stayed last, else the code of the last exchange (1 done); -1 when it could not be added.
    // An exchange that fails ends the moving: every figure keeps its file and row.
    int InsertReferenceFigure(const QString& source, int photoId, int position, const QString& title);
    // Records a file that already lies in the album folder (stored) as figure n, with its small
    // image; an empty source records an empty figure. True when the figure was recorded.
    // RegisterFigureFile: without sourceKnown the figure keeps its recorded source; the photo's
    // default flags are set. RegisterImportedFigureFile: always the source, always a name;
    // copiedFrom: the file stored was copied from (a small image read ahead from another is not used).
    bool RegisterFigureFile(const QString& source, const QString& stored, const QString& photoIdText, int n, bool sourceKnown,
                            const QString& title);
    bool RegisterImportedFigureFile(const QString& source, const QString& stored, const QString& photoIdText, int n,
                                    const QString& title, const PictureFileId& copiedFrom = {});

    // An embedded object's file (".ole": the object's own file) as a JPEG picture at target, or
    // beside source under its title with ".jpg" when target is empty: the picture itself when
    // the object is one (drawings stripped of outside references), else a card with its icon and
    // name. False when source is no file or the picture cannot be written (nothing half written).
    static bool RenderOleFileToJpeg(const QString& source, const QString& target);

    // Registers a file with a blackboard or camera-memo record: the photo becomes visible in the
    // unsorted folders and then takes the record's information (items, classification, custom
    // and location folders). treeMode 2: its date is the date tree's selection. False after a
    // failure it reported; when only the information failed ("写真情報の設定に失敗しました。")
    // the photo stays registered without it. Not recorded in the lists of the run.
    bool RegisterPhotoFileWithInfo(const QString& source, int treeMode, const ElectBoardInfo* record);
    // The record's fields as the photo's items; 0 failure (the photo's rows keep nothing of this
    // call; sorting folders it made stay, empty), 25 no photo database, 1 done.
    int ApplyElectBoardInfo(int photoId, const ElectBoardInfo* record);
    // Trimmed, checked and accepted into map (false: empty or refused).
    bool AcceptItemValue(const QString& itemId, QString& value, QMap<qint32, QString>& map);
    // Forbidden strings replaced, file-name characters of folder-name items made full-width,
    // cut to the item's length; false (and infoPartial) when the item refuses its characters.
    bool CheckItemValue(QString& value, const QString& itemId);

    // Prepares the small images of files about to be registered on ReadAheadPool().
    void Prefetch(const QStringList& sources);
    // The read-ahead's own threads. A read that stalls (a slow or hung medium) holds one of them,
    // never a thread of Qt's global pool, which the GUI's painting waits on: with the global pool
    // a stalled read froze the progress window and its 中断 on a machine of two cores.
    static QThreadPool* ReadAheadPool();
    // Drops what was read ahead: reads not started are not made, decodes running end at their
    // next row and give their share of the decode budget back.
    void StopReadAhead();

    // Sets the modification and access times of album files (names relative to the album
    // folder) to the day of date ("year/month/day"), each keeping its own time of day. A file
    // that cannot be opened or set is passed over; its permissions are never changed. The
    // number of files set (0 for a date that is no real day).
    int ApplyFileTimes(const QStringList& names, const QString& date);

    // --- Metadata ---
    // "Exif.Photo.DateTimeOriginal" of a ".jpg"/".jpeg" file: the whole date and time (it must be
    // exactly "YYYY:MM:DD hh:mm:ss" and a real date), or the date alone (its first ten
    // characters). False when the file has none or it is no date.
    static bool ReadExifDateTime(const QString& path, ExifDateTime* out);
    static bool ReadExifShootingDate(const QString& path, QDate* out);
    bool SetShootingDateItem(const QString& source, const QString& photoIdText);
    bool SetDefaultFlagItems(const QString& photoIdText);
    // Half- and full-width blanks off both ends.
    static void TrimBlanks(QString& text);
    // Cuts to maxBytes code page 932 bytes without splitting a character; sets the flag.
    void ShortenItemText(QString& value, int maxBytes);

    // --- Lists and summary of a run ---
    void CopyRegisteredIds(QList<qint32>& out) const { out = m_registeredIds; }
    void ResetRegisteredIds() { m_registeredIds = {-9999}; }
    void CopyImportedList(QStringList& out) const { out += m_importedFiles; }
    void ClearImportedList() { m_importedFiles.clear(); }
    // The end-of-run information message (nothing when nothing needs saying).
    void ShowImportSummary();
    QString ImportSummaryText() const;
    // Files registered whose content could not be read as a picture (name: why).
    const QStringList& UnreadablePictures() const { return m_unreadable; }
    // Files registered whose picture the memory limit had no room to read then (names): their
    // small image is the icon made for want of room, made again from the photo later.
    const QStringList& AwaitingRoomPictures() const { return m_awaitingRoom; }
    // Words for the summaries of a photo whose small image awaits room.
    static QString AwaitingRoomText();
    const QStringList& KindNotes() const { return m_kindNotes; }
    // The title a photo takes from its file's name: the characters no delivered set may hold
    // (control characters, a right-to-left override, ...) are taken out, and the photo is named
    // in the summary; its file's own name is recorded as it is. Empty while names give no titles.
    QString TitleFromFileName(const QString& source);
    // text without the characters no delivered set may hold that are left once the delivery has
    // replaced the forbidden strings; each one taken out named in *taken ("(U+0001)").
    static QString WithoutUndeliverableChars(const QString& text, QStringList* taken = nullptr);
    // What the last TitleFromFileName took out ("「x」(U+0001)、..."); empty when nothing.
    QString LastTitleCleaning() const { return m_lastTitleCleaning; }
    // A file the run passed over (empty, missing, unreadable), for the summary.
    void NoteSkipped(const QString& path, const QString& why) { m_skipped << QFileInfo(path).fileName() + QStringLiteral(": ") + why; }

    int forbiddenReplaced = 0;
    int infoPartial = 0;
    int textShortened = 0;

    // The duplicate question; by default dialog 318. Returns the answer and sets *useForLater.
    std::function<int(const DuplicateQuestion&, int* useForLater)> askDuplicate;
    // Test seam: returns true to make the registration fail at that step.
    std::function<bool(Step)> failAt;
    // Asked over and over while a small image prepared ahead is awaited and while a photo's file
    // is copied (after each megabyte): true once the user has asked to stop. The registration then fails without a message (WasStopped), and nothing
    // prepared ahead is awaited any more, also when the registrar goes.
    std::function<bool()> stopRequested;
    bool WasStopped() const { return m_stopped; }
    // Test seam: how a small image is prepared ahead (PrepareSmallImage when empty); any thread.
    std::function<PreparedSmallImage(const QString& source, int maxPixels, int maxSide)> prepareAhead;
    // Why the last registration failed, in the user's words, with the full disk named when that
    // was the cause (the import's summary and the tools' lines); empty after a success.
    QString LastFailure() const { return m_lastFailure; }
    // After a failure: the photos this registrar registered whose rows are gone (the engine gave
    // up the transaction they were in, as on a full disk: every change since the last save went)
    // lose their copies and small images too, and leave the lists of the run. The number taken
    // back; 0 also when the rows cannot be read (then nothing is removed).
    int TakeBackLostPhotos();
    // Copies that fail say nothing themselves: a caller copying many files reports the first
    // failure once (LastCopyFailure: the full disk with its folder, or the file that failed).
    void SetQuietCopies(bool quiet) { m_quietCopies = quiet; }
    QString LastCopyFailure() const { return m_lastCopyFailure; }

private:
    bool failed(Step step) { return failAt && failAt(step); }
    QString storedNameFor(qint32 photoId, const QString& source, int slot = 1) const;
    int writeFigure(const QString& idText, int n, const QString& folder, const QString& masterName, const QString& stored,
                    const QString& japaneseName);
    void handOverFigureTitle(int photoId, int n);
    // The small image of a figure file already in the album folder; the file joins the run's list.
    // source: where stored was copied from, whose prefetched small image serves (may be empty).
    // It serves only when it was read from copiedFrom: a file put under the source's name between
    // the read ahead and the copy is not the one stored.
    bool recordFigureFile(const QString& stored, const QString& source = QString(), const PictureFileId& copiedFrom = {});
    QString smallPathOf(const QString& stored) const;
    bool writeSmall(const QString& stored, const PreparedSmallImage& prepared, bool keepForDiscard = true);
    bool makeSmall(const QString& stored, bool keepForDiscard);
    // A ".fkz" drawing that is no picture: its small image drawn by the drawing renderer.
    static void drawDrawing(const QString& stored, PreparedSmallImage* prepared);
    // Neither a picture nor a drawn drawing: its small image is the icon (named in the summary).
    // A drawing is no unreadable picture: its small image is drawn from its text after the import.
    static bool isUnreadable(const PreparedSmallImage& p) { return !p.picture && p.bytes.isEmpty() && p.why != DrawingIconReason(); }
    // Named in the summary as it is: no picture, or a picture the memory had no room for now.
    void noteUnread(const QString& name, const PreparedSmallImage& p)
    {
        if (p.awaitingRoom) m_awaitingRoom << name;
        else if (isUnreadable(p)) m_unreadable << name + QStringLiteral(": ") + p.why;
    }
    void noteKind(const QString& name, const PreparedSmallImage& p)
    {
        if (!p.kindNote.isEmpty()) m_kindNotes << name + QStringLiteral(": ") + p.kindNote;
    }
    int askDuplicate_(const QString& path, int id);
    void preUpdate(const QString& path);
    bool stampSelectedDate(const QString& source, const QString& target);
    // The new photo of a registration inside the caller's savepoint: its row, the copied file
    // (date-stamped when asked) and its small image.
    struct NewPhotoFiles {
        int photoId = 0;
        QString idText, stored, target, small;
        PreparedSmallImage prepared;
    };
    using FailStep = std::function<bool(const QString& why, const QString& message)>;
    // False after calling fail, which rolls the caller's savepoint back.
    bool addRowWithFiles(const QString& source, bool stampDate, NewPhotoFiles* photo, const FailStep& fail);
    // Takes the files made for a failed registration away again.
    static void removeNewFiles(const NewPhotoFiles& photo);

    CWorkPhotoStore* m_store;
    RegistrarSettings m_settings;
    int m_duplicateAnswer = -1;
    qint64 m_pixelCount = 0;
    int m_smallMaxPixels = 160000;
    int m_smallMaxSide = 400;
    QList<qint32> m_registeredIds{-9999};
    QStringList m_importedFiles;
    QStringList m_unreadable;
    QStringList m_awaitingRoom;
    QStringList m_kindNotes;  // files whose content is of another kind than their name says
    QStringList m_strippedDrawings;  // drawings stored without their references to other files
    QStringList m_skipped;
    QStringList m_cleanedTitles;  // "file: what was taken out"
    QString m_lastTitleCleaning;
    QString m_lastFailure;
    bool m_quietCopies = false;
    QString m_lastCopyFailure;
    PictureFileId m_lastCopiedFrom;
    bool m_sourceRefused = false;
    QString m_sourceFolder;
    std::unique_ptr<QFile> m_held;
    QString m_heldSource;
    // The photos registered so far: their ids, copies and small images.
    struct RunPhoto {
        qint32 id = 0;
        QString target, small;
    };
    QList<RunPhoto> m_runPhotos;
    QHash<QString, std::shared_future<PreparedSmallImage>> m_prefetched;
    bool m_stopped = false;
    std::shared_ptr<CDecodeStop> m_readAheadStop = std::make_shared<CDecodeStop>();
    // The small image prepared ahead from f; false when the user stopped the wait.
    bool waitPrepared(const std::shared_future<PreparedSmallImage>& f, PreparedSmallImage* out);
};
