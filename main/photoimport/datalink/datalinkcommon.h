#pragma once
// What the two data-link importers share around their reader: the progress window, the refusal
// of a source whose input data cannot be read or names files outside it, the findings dialog
// and the last message of a run.
#include <QString>
#include <memory>

class CCheckResultList;
class CInputDataLinkReader;
class CProgressDlg;
class CVidavuDoc;
class QWidget;

namespace datalink {

// The progress window "データリンク" shown with range 0 to 4; no cancel button for a conversion.
std::unique_ptr<CProgressDlg> MakeProgress(int conversion, QWidget* parent);
// Loads the input data and checks its file paths against the source folder: empty when the
// source may be linked, else the message that refuses it.
QString LoadAndCheck(CInputDataLinkReader& reader, const QString& xmlPath, const QString& sourceFolder);
// Dialog 173 with the findings, its jump to the detail screens hidden.
void ShowFindings(CCheckResultList& list, QWidget* parent);
// "データリンクは途中で中断されました。" after a refusal or a cancel (also for a conversion, which
// must not be told it succeeded), else the conversion's or the link's completion.
void ShowLastMessage(int conversion, int cancelled, QWidget* parent);
// Copies the folder's files and subfolders into an existing folder. Links are not followed: a
// link inside the data may lead anywhere. False at the first entry that could not be copied.
bool CopyFolderContents(const QString& from, const QString& to);
// After photos came in: the sorting trees are built again from the databases (the folders the
// link made appear at once), recounted, and the photo lists refreshed.
void RebuildTrees(CVidavuDoc* doc);

}  // namespace datalink
