#pragma once
// CDeliveryXmlWriter: writes the electronic-delivery data set of the open work into an output
// folder: the construction XML and the photo XML filled from the standard's templates, the
// standard's DTDs, and the photo and reference-drawing files, in volume folders
// "写真納品物_[n]" (n from 1).
//
// One writer serves one run: construct with the work's context, set the options, Run, destroy.
// The set is written apart, in a hidden folder of the output folder (".deliver-" and a unique
// tail; the scratch folder where pictures are converted lies in it too), and put in place whole
// at the end: the volumes already in the output folder are taken away first, then the new ones
// are moved in, the last volume first and volume 1 last. The earlier volumes wait whole in the
// hidden folder ".deliver-previous" until the new set is in place, and are then dropped as one
// rename; a run that fails there puts them back, and after a kill the next run or the program's
// next start puts them back, or drops them when the new set had been placed whole
// (RecoverEarlierSet, RecoverInterruptedOutputs). A run that fails, or a process that is killed,
// therefore never leaves a set that looks complete, and never loses the earlier one; the next run
// and the program's next start remove what a killed run left of its hidden folders
// (CDeliveryStage).
//
// Messages: every problem is reported where it happens through the message-box function; the
// caller reports completion only for Completed. Failed: nothing was put in place (a template
// that does not load or holds the photo element more than once, a folder, save or copy that
// fails, the user's Abort on a missing picture). CompletedWithProblems: the set is in place and
// names only files it holds, but a drawing was missing or a picture could not be converted to a
// type the standard allows (it is delivered unconverted). Cancelled: the user stopped the photo
// list; as for Failed, nothing was put in place and the earlier set stays as it was.
//
// Element paths and the item-node rules: deliveryxmlwriter_nodes.cpp; files:
// deliveryxmlwriter_files.cpp. UI thread.
#include "checkresultlist.h"
#include "deliverystage.h"
#include "itemdefinition.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CPictureSource;
class CPhotoItemStore;
class CDeliveryItemTree;
class CForbiddenTextRules;
class CHashCheckLibrary;
class CItemDefinitionTable;
class CProgressDlg;
class CXmlDocument;
class QImage;
class QTemporaryDir;
class QWidget;
struct DeliveryItemNode;

// One row of TBL_STANDARD_ID_DELIVER.
struct DeliverSettings {
    qint32 StandardID = -1;
    QString ConstructionXMLFileName;
    QString ConstructionDTDFileName;
    QString QuistalFileName;
    QString PhotoDTDFileName;
    QString MainPicTopcChar;
    qint16 MainPicEnableFileType = 0;
    QString PicFolderName;
    QString ReferencePicTopcChar;
    qint16 ReferencePicEnableFileType = 0;
    QString ReferencePicFolderName;
};

// What the writer takes of the open work (the document and the main frame fill it; the
// developers' tool fills it from its arguments).
struct DeliveryContext {
    CItemDefinitionTable* definitions = nullptr;  // the standard's loaded definitions (borrowed)
    QString albumFolder;                          // the work's data folder
    qint32 standardId = -1;
    QString standardXmlFolder;                    // templates; "PHOTO" below it for the photo XML
    QString standardFolder;                       // the standard's item database folder
    QString standardDbName;                       // its file name without ".MDB"
    QString dateSeparator;                        // the standard's DateDataFormat
    int omitCategoryByPhotoKind = 0;
    // The album order (4): the photos of the album's frames in their order; empty without one.
    std::function<QList<qint32>()> albumOrderPhotoIds;
    QWidget* progressOwner = nullptr;
    bool showProgress = false;                    // the progress window with its interrupt button
};

enum class DeliveryRunResult { Completed, CompletedWithProblems, Cancelled, Failed };

// The XML viewer that a set can carry ("XMLViewer/ORG" beside the program). None is shipped: the
// option is offered only when somebody put one there.
QString XmlViewerFolder();

class CDeliveryXmlWriter {
public:
    explicit CDeliveryXmlWriter(const DeliveryContext& context);
    virtual ~CDeliveryXmlWriter();
    CDeliveryXmlWriter(const CDeliveryXmlWriter&) = delete;
    CDeliveryXmlWriter& operator=(const CDeliveryXmlWriter&) = delete;

    // Options.
    QString OutputFolder;
    int ReplaceForbiddenText = 1;
    int SplitOutput = 0;
    qint64 SplitSize = 0;  // bytes
    int CopyViewer = 0;
    int CreationOrder = 1;  // 1 工種順, 2 測定箇所順, 3 日付順, 4 アルバム順, 5 カスタム仕分け順
    int WriteAuthenticityCsv = 0;

    DeliveryRunResult Run();

    const DeliverSettings& Settings() const { return m_settings; }
    int GetVolumeCount() const { return m_volumeCount; }
    int GetPhotoSerial() const { return m_photoSerial; }
    int GetDrawingSerial() const { return m_drawingSerial; }
    // What the run wrote otherwise than stored: texts cut to their item's length, forbidden
    // strings replaced. One row each, for the user to see after the run.
    const QList<CheckResultRow>& Changes() const { return m_changes; }
    // The folder of the photo XML in volume n of the output folder (PicFolderName before its
    // first "/", below the volume).
    QString PhotoXmlFolder(int volume) const;

    // --- Names and paths (also for the tests) ---
    static QString VolumeFolderName(int n);  // "写真納品物_[n]"
    static bool IsVolumeFolderName(const QString& name);
    // n of "写真納品物_[n]"; 0 for another name.
    static int VolumeNumber(const QString& name);
    // The volume folders of folder, by volume number.
    static QStringList VolumeFolders(const QString& folder);
    // Puts back the earlier set that a run killed while placing its own left aside, or drops it
    // when the new set had been placed whole. False (why: the path) when a move fails.
    static bool RecoverEarlierSet(const QString& outputFolder, QString* why);
    // For the program's start: every output folder whose set a killed run was putting in place
    // (noted by ReplaceVolumes until the set is whole) gets RecoverEarlierSet and loses the hidden
    // folders that run left. No message; a folder out of reach waits for a later start.
    static void RecoverInterruptedOutputs();
    // Removes the hidden folders killed runs left in outputFolder (stages of runs no longer
    // running, dropped sets), not the earlier set waiting to go back nor what the program did not
    // make.
    static void RemoveStaleStages(const QString& outputFolder);
    // Replaces the volumes of outputFolder by volumes 1..count (newVolume(n): where volume n
    // stands now, on the same disk): the earlier ones aside, the new ones in, the earlier ones
    // dropped. Empty on success, else the message; the earlier set is then back in place. Kill
    // points "<killPrefix>-aside" and "<killPrefix>-place" after each move, "<killPrefix>-drop"
    // after each earlier volume removed.
    static QString ReplaceVolumes(const QString& outputFolder, const std::function<QString(int)>& newVolume, int count,
                                  const QString& killPrefix);
    // Prefix, serial in seven digits and extension; upper case when kinds allow upper but not
    // lower case letters, lower case in the opposite case, else as built.
    static QString DeliveryFileName(const QString& prefix, int serial, const QString& extension, int kinds);
    // The element path of occurrence `index` of an item (see the node rules).
    static QString BuildNodePath(const ItemDefinition& d, const QString& parent, int index, int isItem);
    // A numbered element's name: the first "%d" (optionally "%0<w>d" or "%<w>d") of the name
    // takes the index; the rest of the name is literal text.
    static QString NumberedName(const QString& name, int index);
    static QString GetMimeType(const QString& fileName, bool* known = nullptr);
    static void SplitPath(const QString& path, QString* folder, QString* fileName, QString* title, QString* extension);
    // The bit of a picture type (".JPG" 1, ".BMP" 2, ".TIF" 4, ".PNG" 8, ".SVG" 16); 0 other.
    static int PictureTypeBit(const QString& extension);
    // The first character of text that no delivered XML may hold: one XML does not allow, or one
    // a strict Shift_JIS reader refuses; 0 when there is none.
    static char32_t DeliveryRefusedChar(const QString& text);
    // False when the file's name says it is a picture (".jpg", ".png", ".bmp", ".tif", ".gif",
    // ".svg") and its first bytes are not those of that kind; true for other names.
    static bool IsPictureOfItsKind(const QString& path);
    // The same: 1 a picture or drawing by its content, whatever its name (or a file of no
    // picture's name), 0 no picture (also a pipe, a device or a link out of its folder), -1 the
    // file is missing. With whole, 2 for a picture that does not decode whole (cut short,
    // damaged, a header beyond bounds) or a drawing that does not draw, and 3 for a JPEG whose
    // decode would pass the memory budget (jpegdecode.h): no road reads it, the import refuses
    // it, and so do the data check and the delivery; 4 for a picture of a kind no road reads
    // (a phone's HEIC under a picture's name; the source's Why() names it); 5 for a picture the
    // memory limit has no room to read whole now (IsRefusedForRoom).
    // judgedPixels: the photo's pixel count as recorded by the road that brought it in (a JPEG
    // it decoded whole is not decoded again; see IsPictureWhole), -1 when none is known.
    static int PictureKindOf(const QString& path, bool whole = false, qint64 judgedPixels = -1);
    // The same of a file already opened as source (path's): nothing opens it again. With whole
    // and copyTo, a JPEG is copied there while it is judged (read once); *copied says whether it
    // was (see IsPictureWhole).
    static int PictureKindOf(CPictureSource& source, const QString& path, bool whole, const QString& copyTo = {}, bool* copied = nullptr,
                             qint64 judgedPixels = -1);
    // For a picture that does not decode whole: true when its kind cannot be read (its header
    // is, its pixels are of a sort no reader here decodes), false when it is cut or damaged.
    static bool IsKindUnreadable(CPictureSource& source);
    // For a picture (not a JPEG) that did not read whole: true when its whole read is refused for
    // the room the memory limit leaves now (PictureKindOf's 5), not for what the file holds.
    static bool IsRefusedForRoom(CPictureSource& source);
    // The album file a stored name stands for; empty when the name is absolute or leads out of
    // the album folder (the delivery leaves such a file out).
    static QString AlbumFileIn(const QString& albumFolder, const QString& name);
    // The kind (as CPictureSource::Format names it) a file of this extension holds; empty for
    // a name of no picture kind.
    static QByteArray ContentFormatOf(const QString& extension);
    static QString RefusedCharMessage(const QString& photo, const QString& item, char32_t ch);

private:
    struct Problem {};
    struct RowSet;
    class NodeSource;

    // Run steps.
    DeliveryRunResult RunSteps();
    bool LoadDeliverSettings();
    bool PrepareStage();
    bool CreateVolumeFolders(int n);
    bool EnsureFolder(const QString& path);
    bool LoadTemplate(CXmlDocument* doc, const QString& path);
    bool WritePhotos(CXmlDocument* doc);
    bool CollectPhotoList(QList<qint32>* ids, QList<bool>* leftOut);
    int WritePhotoNode(CXmlDocument* doc, qint32 photoId, const DeliveryItemNode& root, bool first);
    bool WriteConstructionData(CXmlDocument* doc, const QString& rootPath);
    bool SaveVolumes(CXmlDocument* construction, CXmlDocument* photo);
    bool PlaceOutput();
    void RemoveStage();
    bool SyncStage();
    void Fail(const QString& message);
    // A write that failed: when the output disk has no room left (needed bytes and a margin),
    // the message says so, with the folder and the room left.
    void FailWriting(const QString& message, qint64 needed = 0);
    void ReportProblem(const QString& message);

    // Node routines.
    bool PrepareRepeatNodes(CXmlDocument* doc, const ItemDefinition& d, const QString& parent, int count);
    bool EnsureNodeCount(CXmlDocument* doc, const QString& path, int count);
    // A deep copy of the one element path selects, inserted before the first element target
    // selects (an empty target: after the element's last sibling).
    bool CopyNodeBefore(CXmlDocument* doc, const QString& path, const QString& target);
    // The text (forbidden strings replaced when the option is on) into the one element path
    // selects; a character a strict Shift_JIS reader refuses fails the run, naming the photo
    // being written, the item and the character.
    // fitted: the text went through FitText already (its forbidden strings are replaced).
    bool SetNodeText(CXmlDocument* doc, const QString& path, const QString& text, const ItemDefinition* item = nullptr, bool fitted = false);
    // The stored text as the set holds it: forbidden strings replaced (when the run replaces
    // them), then cut to the item's bytes; each change is listed.
    QString FitText(const QString& text, const ItemDefinition& d, const class ItemValueHolder& holder);
    bool RemoveNodes(CXmlDocument* doc, const QString& path);
    int CountNodes(CXmlDocument* doc, const QString& path);

    // Item nodes (construction and photo alike; photo only where the source says so).
    int WriteItemNode(CXmlDocument* doc, NodeSource& src, const DeliveryItemNode& n, const QString& parent, int first,
                      const qint32* keys, int keyCount);
    int WriteDrawingItemNode(CXmlDocument* doc, NodeSource& src, const DeliveryItemNode& n, const QString& parent, int first,
                             const qint32* keys, int keyCount);
    // What ends the occurrences of a repeat group when a row's own key cannot be read: the loop
    // (the removal pass still runs), or the whole node at once.
    enum class MissingKey { EndLoop, Return };
    // The children of a group node written once per occurrence; occurrence o takes row
    // occurrenceRows[o] of rows for its key. The number of occurrences with a child written.
    int WriteOccurrences(CXmlDocument* doc, NodeSource& src, const DeliveryItemNode& n, const QString& parent, int first,
                         const qint32* keys, int keyCount, const RowSet& rows, const QList<int>& occurrenceRows, MissingKey onMissingKey);
    void RemoveItemElements(CXmlDocument* doc, const DeliveryItemNode& n, const QString& parent, int first);
    // Where the volume number (1086) and count (1087) go, found below a node without rows.
    void NoteMediaPaths(const DeliveryItemNode& n, const QString& parent, int first);
    void RemovalPass(CXmlDocument* doc, const DeliveryItemNode& n, const QString& parent, int first, int taken,
                     const QList<bool>& filled);
    bool WritePhotoFileItem(CXmlDocument* doc, const ItemDefinition& d, const QString& parent, int index, int isItem);

    // Files.
    int CopyPhotoFiles(NodeSource& src, qint32 photoId);  // 0 delivered, 2 abort, 3 leave out
    int PrepareMainPicture(NodeSource& src, qint32 photoId);
    bool PrepareReferenceDrawings(NodeSource& src, qint32 photoId);
    // 1 taken unchanged or converted; 0 copied unconverted; -1 nothing could be put there; -2 not
    // converted for want of room now (the run names it and stops: nothing stands in for it).
    int ConvertOrCopyPicture(int allowed, const QString& source, const QString& folder, QString* result);
    int ConvertOrCopyPicture(int allowed, const CPictureSource& content, const QString& source, const QString& folder, QString* result);
    // Whether a file of this content and extension goes out as it is (not converted).
    static bool GoesAsItIs(int allowed, const CPictureSource& content, const QString& extension);
    // A name in the scratch folder no delivery name made there can have, without its extension.
    QString ScratchBase(const QString& folder) const;
    // 1 converted; 0 nothing written (a picture that does not read is never sent as its small
    // image or an icon); -2 not read for the room the memory limit leaves now.
    int ConvertPictureFile(const QString& source, const QString& destination, const QString& format);
    // A picture read for converting; a drawing only from its own text (the SVG reader would open
    // every file its images name).
    // Through the one budget of the large decodes: *noRoom when refused for the room now.
    static QImage ReadPictureToConvert(const QString& path, bool* noRoom = nullptr);
    bool MoveIntoVolume(const QString& name, const QString& folder);
    QString AlbumFile(const QString& name) const;  // empty when the name leaves the album folder
    qint64 EstimateVolumeSize();

    DeliveryContext m_ctx;
    DeliverSettings m_settings;
    bool m_settingsLoaded = false;
    std::unique_ptr<CDeliveryItemTree> m_tree;
    std::unique_ptr<CForbiddenTextRules> m_forbidden;
    std::unique_ptr<CPhotoItemStore> m_photoItems;  // kept over the photos: table definitions read once
    // The authenticity check of the delivered main pictures (WriteAuthenticityCsv): its results,
    // the photo folder of the first volume that got one (the CSV goes there) and the run's time.
    std::unique_ptr<CHashCheckLibrary> m_hashCheck;
    QString m_authenticityCsvFolder;
    QDateTime m_runTime;
    std::unique_ptr<CProgressDlg> m_progress;
    std::unique_ptr<QTemporaryDir> m_scratch;

    int m_volumeCount = 1;
    int m_photoSerial = 0;
    int m_drawingSerial = 0;
    int m_listPhotoCount = 0;
    QString m_mediaNumberPath;
    QString m_mediaTotalPath;
    QString m_csvConstructionName;
    QString m_csvConstructionNumber;
    QString m_stage;                 // the hidden folder the set is written in
    CDeliveryStage m_stageFolder;    // that folder, marked and locked as this run's
    bool m_madeOutputFolder = false; // this run made OutputFolder
    QString m_currentVolumeFolder;
    QString m_currentPhotoFolder;
    QString m_currentDrawingFolder;
    qint64 m_currentVolumeFiles = 0;  // bytes on disk of the pictures moved into the volume
    qint64 m_clusterSize = 0;         // of the output's volume, once known
    QString m_mainPictureName;
    QString m_textPhotoLabel;        // the photo whose texts are being written; empty for the work
    qint32 m_textPhotoId = 0;
    QList<CheckResultRow> m_changes;
    void NoteChange(const QString& item, const QString& value, const QString& what);
    QStringList m_drawingNames;
    int m_drawingNameCount = 0;
    ItemDefinition m_drawingItem;
    int m_mainPictureNameKinds = 7;
    int m_drawingNameKinds = 7;
    QStringList m_categoryEnableValues;
    qint32 m_switches[4] = {};
    QString m_photoPath;             // R: "/photodata/<photo element>"
    QString m_photoFinishTarget;     // where a written photo element is copied to (empty: the end)
    bool m_failed = false;
    bool m_problems = false;
    bool m_cancelled = false;
};
