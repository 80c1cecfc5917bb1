#pragma once
// CBuildingDelivWriter: the deliverables of a building-works delivery. The photos of the work
// are laid out as a folder tree that mirrors one sorting tree (work-type classification, tree 0,
// or custom, tree 3): every sorting folder that receives output becomes "%03d_<name>", numbered
// from 1 among its siblings; each photo a JPEG file "<n>_<title>.JPG" numbered from 1 within its
// folder (at least two digits), its reference drawing beside it as an 8-bit BMP and its
// explanation text as a Shift-JIS TXT. Volumes "写真納品物_[n]" split by size when asked;
// optionally the viewer "Orlavue.exe" in every volume. A volume holds at most the volume size
// (space on disk, viewer included) unless a single photo with its drawing and text is larger;
// such a photo opens no further volume while the current one holds nothing else.
//
// The set is written apart, in a hidden folder of the output root (".deliver-" and a unique
// tail, where pictures are also converted; see CDeliveryStage), and the volumes are moved into
// the output root only when everything was written; a failure, an Abort on a missing photo or a
// killed process leaves no set that looks complete. A folder's number does not depend on the
// volume its photos went to: a folder keeps one name in every volume, and only a folder that
// received no output anywhere gives its number to the next sibling.
//
// Problems that leave a photo out (a path too long, a picture that cannot be converted) are
// collected as error rows and handed at the end to the view the caller sets (the dialog's error
// list). Messages go through the
// message-box function. One writer per run; UI thread.
#include "deliverystage.h"

#include <QList>
#include <functional>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class CItemDefinitionTable;
class CProgressDlg;
class QTemporaryDir;
class QWidget;
namespace db {
class Database;
}

// One error row: the folder, photo or drawing concerned, the folder path in the volume ("/"
// separated), the message; each cut to its field of the 1024-byte record (255, 511 and 255
// code page 932 bytes).
struct OutputErrorRow {
    QString Name;
    QString FolderPath;
    QString Message;
    static OutputErrorRow Make(const QString& name, const QString& folderPath, const QString& message);
};

// The viewer a building-works set can carry ("Orlavue/Orlavue.exe" beside the program). None is
// shipped: the option is offered only when somebody put one there.
QString BuildingWorksViewerFile();

class CBuildingDelivWriter {
public:
    enum class Result { Completed, CompletedWithProblems, Cancelled, NoPhotos, Failed };

    // albumFolder: the work's data folder; definitions: the standard's loaded item definitions
    // (borrowed; labels, the drawing and explanation items).
    CBuildingDelivWriter(const QString& albumFolder, CItemDefinitionTable* definitions, QWidget* progressOwner = nullptr);
    virtual ~CBuildingDelivWriter();
    CBuildingDelivWriter(const CBuildingDelivWriter&) = delete;
    CBuildingDelivWriter& operator=(const CBuildingDelivWriter&) = delete;

    void SetOutputRoot(const QString& root) { m_root = root; }
    void SetTargetTree(int tree) { m_tree = tree; }
    void SetDescriptionOptions(bool folderNames, bool itemNames)
    {
        m_folderNames = folderNames;
        m_itemNames = itemNames;
    }
    void SetVolumeSplit(qint64 bytes, bool split)
    {
        m_volumeSize = bytes;
        m_split = split;
    }
    void SetViewerOutput(bool on) { m_copyViewer = on; }
    // Without windows (the developers' tool, tests): no progress window, no error list (the rows
    // stay in ErrorRows).
    void SetInteractive(bool on) { m_interactive = on; }
    // Shows the error rows before the final message (interactive runs with rows only).
    void SetErrorRowsView(std::function<void(const QList<OutputErrorRow>&)> show) { m_showErrorRows = std::move(show); }

    // Writes everything, shows the error list and the final message.
    Result Run();

    const QList<OutputErrorRow>& ErrorRows() const { return m_errors; }
    int GetVolumeCount() const { return m_volume; }
    // Photos and drawings written by the last Run (those in a set that was not placed too).
    int GetPhotoCount() const { return m_photosWritten; }
    int GetDrawingCount() const { return m_drawingsWritten; }
    const QMap<qint32, QString>& ItemLabels() const { return m_labels; }

    // Names (also for the tests).
    static QString PhotoFileName(int number, int digits, const QString& title);
    static QString FolderName(int number, const QString& name);
    // The labels of the nine label items from their names: each padded with blanks to the
    // smallest multiple of 4 bytes above the longest name, then "：".
    static QMap<qint32, QString> MakeItemLabels(const QMap<qint32, QString>& names);
    static QMap<qint32, QString> DefaultItemNames();

private:
    // 0 stop, 1 go on; *wrote set when something was written below.
    int WriteFolder(qint32 folder, const QString& relative, int level, QString text, int* counter, bool* wrote);
    int WritePhoto(qint32 photoId, const QString& folderName, const QString& relative, int* counter, int digits,
                   const QString& text, bool* wrote);
    bool ConvertToJpeg(const QString& file, QString* result);
    bool ConvertToBmp(const QString& file, QString* result);
    bool WriteExplanation(qint32 photoId, const QString& file, const QString& text, bool* failed);
    QString BuildVolumePath(const QString& name, const QString& relative) const;
    QString VolumeFolder(int n) const;
    void LoadItemLabels();
    bool ReadFolderRow(qint32 folder, QString* name, QString* label, int level);
    bool ReadChildren(qint32 folder, QList<qint32>* children);
    bool ReadFolderPhotos(qint32 folder, QList<qint32>* photos);
    bool ReadFirstDrawing(qint32 photoId, QString* name);
    bool ReadExplanationRows(qint32 photoId, QStringList* rows);
    bool PrepareStage();
    bool PlaceVolumes();
    void RemoveStage();
    void Fail(const QString& message);
    bool CopyInto(const QString& source, const QString& target);

    QString m_albumFolder;
    CItemDefinitionTable* m_definitions;
    QWidget* m_progressOwner;
    QString m_root;
    QString m_viewerFile;
    qint64 m_viewerSize = 0;
    int m_tree = 3;
    int m_volume = 1;
    int m_volumePhotos = 0;  // photos written into the current volume
    int m_photosWritten = 0, m_drawingsWritten = 0;
    // The last conversion was refused for the room the memory limit left then.
    bool m_convertNoRoom = false;
    bool m_folderNames = false;
    bool m_itemNames = false;
    bool m_split = false;
    qint64 m_volumeSize = 0;
    bool m_copyViewer = false;
    bool m_interactive = true;
    int m_photoTotal = 0;
    int m_photosDone = 0;
    qint64 m_volumeBytes = 0;
    std::unique_ptr<CProgressDlg> m_progress;
    QMap<qint32, QString> m_labels;
    QList<OutputErrorRow> m_errors;
    std::function<void(const QList<OutputErrorRow>&)> m_showErrorRows;
    db::Database* m_photoDb = nullptr;
    db::Database* m_treeDb = nullptr;
    QString m_stage;
    CDeliveryStage m_stageFolder;  // that folder, marked and locked as this run's
    bool m_madeRoot = false;  // this run made the set's folder
    std::unique_ptr<QTemporaryDir> m_work;
    bool m_failed = false;
    bool m_stopped = false;   // the user's interruption
    bool m_aborted = false;   // Abort on a missing photo
    bool m_problems = false;  // a photo left out by the user's Ignore
};
