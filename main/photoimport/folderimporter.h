#pragma once
// CFolderImporter: imports a folder tree at once and turns its folder structure into the
// work-type classification tree. The chosen folder becomes a classification folder under the
// selected one, its subfolders the folders of the next levels (five levels from the root at
// most), and the photo files of every folder are registered and filed into that folder's
// classification folder. Every folder's photos are filed as soon as that folder is done, so a
// stop (or a crash) keeps whole folders; a walk that fails (a database another program holds, a
// full disk) takes back what it made for the folder it was in unless a photo of it was kept, and
// everything the run made while none was. One importer per command. UI thread.
#include "photofolderquery.h"
#include "photoregistrar.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>
#include <memory>

class CAuthenticityChecker;
class CDaoSavepoint;
class CElectBoardReader;
class CPhotoInfoImportConfirmDlg;
class CProgressDlg;
class QTreeWidget;
class QWidget;
class CVidavuDoc;
class CWorkPhotoStore;

class CFolderImporter {
public:
    CFolderImporter(CWorkPhotoStore* store, const RegistrarSettings& settings, int photoTitleLinkLevel = 0);
    virtual ~CFolderImporter();

    // The whole run: asks first (counts of folders and photos), then imports. False after a
    // refusal, a "No" or a failure (already reported).
    bool Import(const QString& folder, CategoryFolderValues record, bool showProgress);
    bool ImportFolder(const QString& folder, int level, CategoryFolderValues* record, CProgressDlg* progress);
    bool CountTree(const QString& folder, int level, int* photos, int* folders);
    // Photo files (no ".svg") and subfolders, in name order; names beginning with "." skipped.
    // Every other entry goes to passed (when given) as its name and why it is not taken: hidden
    // names, other file kinds, folder links (never followed), file links leading out of the
    // chosen folder, names that are not UTF-8, entries that are no file.
    // False when the folder cannot be listed.
    bool ListFolder(const QString& folder, QStringList* files, QStringList* folders, bool withSvg = false,
                    QList<QPair<QString, QString>>* passed = nullptr) const;
    // File-name characters replaced by their full-width forms; cut to the level's byte limit.
    bool AdjustFolderName(QString& name, int level);
    bool BuildItemMap(int level, const CategoryFolderValues& record, QMap<qint32, QString>* map) const;

    bool cancelled = false;
    bool namesReplaced = false;
    bool namesTruncated = false;
    qint32 firstFolder = -9999;
    int deepestLevel = 0;
    int levelLimit[5] = {0, 0, 0, 0, 0};

    CPhotoRegistrar& Registrar() { return m_registrar; }
    // What became of a file or folder: taken in, passed over, or refused (a failure).
    enum class Outcome { Imported, Skipped, Refused };
    // The tools' word for an outcome: "imported", "skipped", "refused".
    static QString OutcomeWord(Outcome outcome);
    // One line per file for the tools: the path, its outcome and why, in the user's words. Every
    // file and folder the walk passes over has a line too, also those it never looked at because
    // the walk ended early.
    std::function<void(const QString& path, Outcome outcome, const QString& why)> onFile;
    // The lines of the files and folders the last run passed over ("path: why", the path
    // relative to the chosen folder's parent), in walk order; shown after the closing message.
    const QStringList& PassedOver() const { return m_passedOver; }
    QString PassedOverText() const;
    // Test seam: true makes listing that folder fail as an unreadable folder's does (root may
    // read every folder).
    std::function<bool(const QString& folder)> listFails;
    // After each folder's photos are filed (the tools save here).
    std::function<void()> onFolderDone;
    // Decodes the small images of the next files on other cores (0: none).
    int prefetch = 0;
    // The authenticity check of the run (set while the blackboard import is on), not owned.
    CAuthenticityChecker* checker = nullptr;
    // Blackboard photos are asked about and take their information, with the folder's
    // classification in place of the blackboard's (the document's preference and libraries).
    bool blackboardOn = false;
    int infoAnswer = 2;  // 1 with the information, 2 without, 0 stop
    bool infoApplyToAll = false;
    // The authenticity results are shown at the end of the run (the document's preference).
    bool showCheckResults = false;
    // After the walk, once the results were shown and before the closing message: the caller
    // refreshes its panes here, so the message stands over the imported photos.
    std::function<void()> onRunEnd;
    // The active pane's sorting tree (not owned; may be null): after a run that went well, the
    // caret item's child holding the first imported folder becomes the caret.
    QTreeWidget* tree = nullptr;
    // Owner of the progress window (the main window), may be null.
    QWidget* progressParent = nullptr;
    // False when no folder was imported, there is no tree or the caret has no such child.
    bool SelectFirstImportedFolder();

private:
    void report(const QString& path, Outcome outcome, const QString& why)
    {
        if (onFile) onFile(path, outcome, why);
    }
    // What the title of the photo just registered lost of its file's name, for its line.
    QString titleNote() const
    {
        const QString taken = m_registrar.LastTitleCleaning();
        return taken.isEmpty() ? QString() : QStringLiteral("写真タイトルから納品データに出力できない文字%1を取り除きました。").arg(taken);
    }
    // A file or folder that is not imported: a line for the tools and one for the summary.
    void passOver(const QString& path, Outcome outcome, const QString& why);
    // The files and folders that an early end of the walk leaves unseen.
    void notLookedAt(const QString& folder, const QStringList& names, bool folders);
    // A folder below the deepest level: it and every photo file in it.
    void passOverTooDeep(const QString& folder);
    static bool isPhotoFile(const QString& name, bool withSvg);
    // A photo was kept: the run's folders stay. keepFolder: this folder's walk of its files went
    // through. dropFolder: the folder being walked goes with what it made, unless kept.
    void keep();
    void keepFolder();
    void dropFolder();
    // 1 register with the reader's record, 2 plainly, 0 stop, -1 reading error (reported).
    // readFrom: the name the reader reads the photo's held opening by.
    int askBlackboard(const QString& path, const QString& readFrom, const CategoryFolderValues& record);

    // The run's changes while none of its photos is kept, and the current folder's while none of
    // its photos is: a walk that fails before takes them back (no empty folder of its own stays).
    std::unique_ptr<CDaoSavepoint> m_untilKept;
    std::unique_ptr<CDaoSavepoint> m_folderUntilKept;
    CWorkPhotoStore* m_store;
    RegistrarSettings m_settings;
    int m_titleLevel = 0;
    CPhotoRegistrar m_registrar;
    std::unique_ptr<CElectBoardReader> m_board;
    std::unique_ptr<CPhotoInfoImportConfirmDlg> m_confirm;
    QStringList m_passedOver;
    QString m_base;         // the chosen folder's parent, for the summary's paths
    QString m_root;         // the chosen folder, resolved: file links must stay inside it
    int m_startLevel = -1;  // the chosen folder's level while a run goes on
};

// Command 33048 on a document: the checks of the selection, the folder picker, the import.
void RunFolderImportCommand(CVidavuDoc* doc, CWorkPhotoStore* store, bool treeRootSelected, QWidget* parent);
