#pragma once
// CDeliveredSetImporter: reads an electronic-delivery set (a folder tree with "PHOTO/PHOTO.XML",
// written by this program or another one) back into the open work (command 32932): the
// construction information into "Construction.mdb", every photo element's information, photo
// file and reference drawings into "Photo.mdb" and the album folder, filed into the sorting trees.
//
// One importer per command: construct with the work photo store (the work's own definitions
// decide how values are stored) and the settings of the open album, Run once, destroy. UI thread.
//
// A delivered set is outside input. Its XML is read with libxml2 without network, external
// entities or DTDs from elsewhere (CXmlDocument); the DTD name of its DOCTYPE line must be a
// plain file name; folder and file names read from it are used only when they resolve to a file
// inside the set's root folder (links included). The whole run is one step of the work: a run
// that fails leaves the work's rows and the album folder as they were before it (savepoints in
// the pool's transaction, files made by the run removed); a kill leaves nothing saved, and the
// photo file store puts the folder back at the next opening. A user's cancel keeps what was read.
//
// Result codes of the steps: 1 done, 2 cancelled by the user, 3 refused, 4 nothing to do or bad
// arguments, 5 no file, 6 no room on the album folder's drive, 7 error, 8 photo element without
// a file name. Messages go through the message-box function; findings (value checks, missing
// files, items the work lacks) are rows of one check-result list shown at the end.
#include "checkresultlist.h"
#include "deliveryrecordmap.h"
#include "photoregistrar.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class CAnimateWaitDlg;
class CConstructionItemStore;
struct ItemValueRecord;
class CPhotoItemStore;
class CProgressDlg;
class CWorkPhotoStore;
class CXmlDocument;
class QWidget;

// A standard the set may follow (one per accepted photo DTD file of the program's standards).
struct DeliveredSetStandard {
    int hasConstructionXml = 0;
    QString publisherClass, publisherName, issueYear, standardName;
    QString constructionDtdPath;  // may be empty
    QString photoDtdPath;
    QString databasePath;         // the standard's item database
    QString dateSeparator;        // DateDataFormat
    QString guideline;            // the 適用要領基準 its sets write (the default of item 1094)
    QString displayName() const;  // "publisher standard year"
};

// What the importer takes of the open album and the program.
struct DeliveredSetSettings {
    QString albumFolder;          // the album's data folder
    QString xmlFolder;            // the program's "XML" folder (standards' DTDs and databases)
    QString treeTemplateFolder;   // the program's "XML/Tree/Template" (StandardList.mdb)
    QString rememberedFolder;     // where the file dialog opens
    RegistrarSettings registrar;  // small images and the photo file store
    bool standardDatabaseUsable = true;
};

class CDeliveredSetImporter {
public:
    enum Code : int { Done = 1, Cancelled = 2, Refused = 3, Nothing = 4, NoFile = 5, NoRoom = 6, Error = 7, NoFileName = 8 };
    // The largest XML file of a set that is read: the whole document is held in memory, at
    // several times its size. 128 MiB holds the index of well over 20,000 photos.
    static constexpr qint64 kMaxSetXmlBytes = qint64(128) << 20;

    CDeliveredSetImporter(CWorkPhotoStore* store, const DeliveredSetSettings& settings, QWidget* parent = nullptr);
    virtual ~CDeliveredSetImporter();
    CDeliveredSetImporter(const CDeliveredSetImporter&) = delete;
    CDeliveredSetImporter& operator=(const CDeliveredSetImporter&) = delete;

    // The whole run; 1 on success or an orderly end (nothing chosen, a cancel), else the code of
    // the failed step. Every outcome has been reported when it returns.
    int Run(int argument);

    // --- Seams (the command fills them with windows; tools and tests with their own) ---
    // The file choice: 1 with the chosen path, 2 cancelled.
    std::function<int(QString* path)> browse;
    // The standard choice among candidates (at least one): its index, or -1 cancelled.
    std::function<int(const QList<DeliveredSetStandard>&)> chooseStandard;
    // The findings at the end of a run that did not fail.
    std::function<void(CCheckResultList&)> showFindings;
    // The photos, trees and lists changed (after a run that stored photos).
    std::function<void()> onPhotosChanged;
    // Whether the progress window is shown (off for tools).
    bool showProgress = true;
    // Photos whose small images are prepared ahead on other cores; -1 by the core count, 0 none.
    int prefetch = -1;

    // --- Results of the run (tools, tests, the command) ---
    int ImportedPhotoCount() const { return m_importedPhotos; }
    QList<qint32> ImportedPhotoIds() const { return m_importedIds; }
    const QStringList& ImportedFiles() const { return m_importedFiles; }
    QString RememberedFolder() const { return m_settings.rememberedFolder; }
    const DeliveredSetStandard& ChosenStandard() const { return m_standard; }

    // --- Services (also for the tests) ---
    // The DTD name of the DOCTYPE, read by libxml2 from the prolog (the document element and
    // what follows are not read); 1 found (a plain file name), 0 none, no file, a prolog that is
    // not well-formed, a name that is a path (refused: it would become a file of the album
    // folder), or a prolog that declares entities (refused: outside files, expansion bombs).
    // *why, when given, says which of them, for the user.
    static int ReadDtdName(const QString& file, QString* name, QString* why = nullptr);
    // The folder text of the set as a relative path ("PHOTO/PIC", "./PIC" -> "PHOTO/PIC/").
    static QString NormaliseSetFolder(const QString& text, bool trailingSeparator);
    // relative (a name read from the set) below root: 1 with the clean absolute path of an
    // existing file inside root (links followed); 5 no such file; 3 the name leads out of root
    // (absolute, "..", a link out).
    static int LocateInsideRoot(const QString& root, const QString& relative, QString* path);
    // The extension of a delivered file name with its dot ("" without one).
    static QString ExtensionOf(const QString& fileName);
    // XPath reads on the section's document (0 construction, 1 photo).
    int ReadNodeText(int which, const QString& xpath, QString* text);
    int CountNodes(int which, const QString& xpath);
    // The value check of one item value (rows into the findings): 1 accepted (maybe changed),
    // 3 refused, 7 forbidden strings not replaced, 4 no value.
    int CheckItemValue(const QString& idText, const QString& fileText, QString* value, const ItemDefinition& def);
    CCheckResultList& Findings() { return *m_findings; }
    // The standards whose photo DTD of the given name accepts the set's copy in the work folder.
    QList<DeliveredSetStandard> FindCandidates(const QString& photoDtdName, int* result);

private:
    struct ElementPaths;
    struct PathCursor;
    struct LevelCursor;
    struct PhotoState;
    using PathMap = QHash<qint32, ElementPaths>;

    // Driver.
    int RunSteps();
    int BrowsePhotoXml(QString* path);
    int SelectDeliveredSet();
    int CheckDiskSpace(const QString& root);
    int FindConstructionXml(QString* path, QString* dtdName);
    int CopyToWork(const QString& source, QString* copy);
    // The run's own folder in the work folder, made empty: what a killed run left there (also in
    // a copy of the work made since) goes.
    bool PrepareRunFolder();
    // Whether the construction XML's work copy reads as a whole XML document; when not, a finding
    // names it (the caller then leaves it out).
    bool ConstructionXmlReadsWhole();
    // The finding for a construction XML that is not read (cut, damaged, empty, no XML).
    void NoteConstructionXmlUnread(const QString& name);
    void DeleteWorkCopies();
    int DetectStandard();
    int CheckAgainstDtd(int section, const QString& dtdPath);
    int ReadSection(int section);
    bool OpenXml(int section);
    void CloseXml(int section);

    // Records.
    int LoadDeliveryRecords();
    int LoadCategoryRecords(int category);
    int CountPhotoRecords();

    // Walk of the element paths (both readers).
    int BuildElementPaths(int section, const DeliveryItemRecord& r, PathMap& paths, int photo);
    // Reads every occurrence of one leaf; store(path, keys, keyCount) handles one value and
    // answers whether to go on (false ends the item).
    int WalkLeaf(int section, const DeliveryItemRecord& leaf, PathMap& paths, int photo,
                 const std::function<int(const QString& path, const qint32* keys, int keyCount)>& value);

    // Construction.
    int ReadConstructionInformation();
    // none: store Null (an empty element of the set).
    int StoreConstructionItemValue(CConstructionItemStore& store, qint32 itemId, const QString& text, const qint32* keys, int keyCount,
                                   bool none = false);

    // Photos.
    int ReadPhotoInformation();
    int ReadOnePhoto(int i, CPhotoItemStore& store, const QStringList& tables, PhotoState& ps);
    int PreparePhotoFile(int i, PhotoState& ps);
    int EnsurePhotoMedium(int i, PhotoState& ps);
    // The medium in use before the first photo: its medium number when its file is on the chosen
    // medium or the set is not split, else 0 (the medium that holds it is asked for).
    int FirstMediumInUse(int i, int number, const QString& mediumPath);
    int ChooseNextMedium();
    int VerifySameDeliveredSet(const QString& path);
    int StorePhotoItemValue(CPhotoItemStore& store, qint32 photoId, qint32 itemId, const QString& text, const qint32* keys, int keyCount);
    int RegisterSortingFolders(CPhotoItemStore& store, PhotoState& ps);
    int ImportReferenceDrawings(PhotoState& ps);
    void RestoreDrawingName(const PhotoState& ps, qint32 row);
    int PhotoFileStep(PhotoState& ps);
    int CheckSpaceForFile(const QString& path);
    QString PhotoPath(const QString& elementPath, int i) const;
    void PrefetchSmallImages(int from);
    // Why the file the registrar took last is no picture, when its registration (begun with
    // before files on the registrar's list) found it so; empty otherwise.
    static QString UnreadableReason(const CPhotoRegistrar& registrar, int before);
    // The disk is full: its folder, the room left and what fileName needed (bytes).
    QString RoomShortNote(const QString& fileName, qint64 bytes) const;
    // Why the XML reader refused fileName, in Japanese, with the reader's own text after it.
    static QString XmlLoadCause(const QString& fileName, const QString& readerText);
    // The set's file opened once inside the set (no pipe, device or link out, also one put there
    // since the look) and copied from that opening; *from: which file it was; *why: a refusal.
    bool CopyIntoAlbum(const QString& source, const QString& destination, PictureFileId* from = nullptr, QString* why = nullptr);
    // The photo copies of the prefetch window, made on another thread into files of the album
    // folder and renamed to their photo's name when it is read.
    void StageCopies(const QStringList& sources);
    bool PlaceIntoAlbum(const QString& source, const QString& destination, PictureFileId* from, QString* why);
    void DropStagedCopies();
    void AddPhotoRow(const PhotoState& ps, const QString& message, const QString& item = QString());
    QStringList ListItemTables(int category) const;
    bool TypedValue(const ItemDefinition& def, const QString& text, QVariant* value) const;
    // An item's typed value keyed by the leading keys its level takes, handed to write (which
    // stores it and answers 0 or the store's code); Nothing when the text is no value of the
    // item's type, Refused when the work lacks the item or the store refuses it.
    int StoreItemValue(qint32 itemId, int category, const QString& text, const qint32* keys, int keyCount, bool none,
                       const std::function<int(ItemValueRecord*)>& write);

    // The run as one step: taken back when it fails.
    void BeginRunStep();
    void EndRunStep(bool keep);

    CWorkPhotoStore* m_store;
    DeliveredSetSettings m_settings;
    QWidget* m_parent;
    int m_argument = 0;
    unsigned m_flags = 0;  // bit 0 construction read, bit 1 separate construction XML
    qint64 m_photoXmlSize = 0;
    QString m_photoXmlTime;
    QString m_setRoot;      // with "/"
    QString m_workFolder;   // with "/"
    QString m_runFolder;    // the run's copies of the set's XML files and their DTDs, with "/"
    QString m_photoDtdName, m_constructionDtdName;
    QString m_photoXmlPath, m_photoXmlCopy, m_constructionXmlPath, m_constructionXmlCopy;
    // Why the run was refused or failed, for the user (empty: no known cause).
    QString m_refusal;
    QString m_loadError;  // the last load of a copy against a candidate DTD
    QString m_setGuideline;  // the 適用要領基準 the set's photo XML names
    bool WithinXmlBound(const QString& path);
    QString StopCause(int findingsBefore);
    // An expression of the photo document with a position step on the photo element, read
    // through a variable bound to that photo.
    QString BoundPhotoPath(int which, const QString& xpath);
    QString m_photoElementName;
    // Counts of paths not under the bound photo, by section, while its document is open: the
    // document is only read, and a path from the root walks every photo element each time.
    QHash<QString, int> m_rootCounts[2];
    // The forbidden strings of both copies of the list, read once a run: every value is checked.
    std::optional<QStringList> m_forbidden;
    int m_boundPhoto = 0;  // the photo $photo names; 0 none kept yet, -1 none bound
    QStringList m_workDtdCopies;  // DTD files this run put into the work folder
    DeliveredSetStandard m_standard;
    std::unique_ptr<CXmlDocument> m_docs[2];
    std::unique_ptr<CDeliveryRecordMap> m_records[2];
    QList<ItemDefinition> m_noElement[2];
    bool m_stopAsked = false;  // the user stopped the run while a small image was awaited
    std::unique_ptr<CCheckResultList> m_findings;
    std::unique_ptr<CProgressDlg> m_progress;
    std::unique_ptr<CAnimateWaitDlg> m_wait;  // the check's wait window, closed before the standard choice
    std::unique_ptr<CPhotoRegistrar> m_registrar;  // the photo reader's, for its run
    QStringList m_importedFiles;
    QList<qint32> m_importedIds;
    int m_importedPhotos = 0;
    int m_photoCount = 0;
    QString m_photoFolder;         // the set's photo folder, relative, with "/"
    qint32 m_categoryFolder = -1;  // the folders of the photo being read
    qint32 m_customFolder = -1;

    struct RunStep;
    std::unique_ptr<RunStep> m_step;
    struct StagedCopies;
    std::unique_ptr<StagedCopies> m_staged;
};
