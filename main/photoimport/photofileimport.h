#pragma once
// The photo file import: the files a person picked (or dropped on a photo list) are taken one
// by one through the path checks, the duplicate question and the registrar; at the end the
// photos registered without information go into the folder selected in the active sorting pane,
// the panes and lists are refreshed and the summary is shown. UI thread, behind a modeless
// progress window whose "中 断" ends the run after the current file.
#include "photoregistrar.h"

#include <QList>
#include <QStringList>
#include <functional>

class CVidavuDoc;
class CWorkPhotoStore;
class QWidget;

// The document's settings for a registrar of this document.
RegistrarSettings RegistrarSettingsOf(CVidavuDoc* doc);
// Whether the blackboard reading and the authenticity check run: the preference and all their
// libraries beside the program.
bool IsBlackboardImportOn(const CVidavuDoc* doc);
// A path the import refuses: 1 too long (260 code page 932 bytes or more), 2 with a character
// the code page cannot hold, 0 accepted. folderLimit: 256 for folders.
int CheckImportPath(const QString& path, int limit = 260);

class CPhotoFileImport {
public:
    CPhotoFileImport(CVidavuDoc* doc, CWorkPhotoStore* store);

    // The whole run. True when it ended normally (also after a cancel or a refused path). Each
    // file is the file its links lead to, as picked by hand; through a link only a picture comes.
    bool ImportPhotoFiles(const QStringList& files);

    // After a run: the photos registered without information ({-9999} for none).
    const QList<qint32>& ImportedPhotoIds() const { return m_importedIds; }
    bool ReplacedAny() const { return m_replacedAny; }
    // Photos registered with their blackboard (or camera-memo) information.
    int InfoPhotoCount() const { return m_infoPhotoCount; }

    // Asked when a photo was overwritten (the album view relayouts).
    std::function<void()> onPhotoReplaced;
    // Test seam: the registrar before the run starts.
    std::function<void(CPhotoRegistrar&)> configureRegistrar;
    QWidget* progressParent = nullptr;

private:
    CVidavuDoc* m_doc;
    CWorkPhotoStore* m_store;
    QList<qint32> m_importedIds{-9999};
    bool m_replacedAny = false;
    int m_infoPhotoCount = 0;
};
