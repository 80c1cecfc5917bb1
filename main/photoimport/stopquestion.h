#pragma once
// What a registration asks while it awaits a small image read ahead (CPhotoRegistrar's
// stopRequested) in an import with a progress window and a question before it stops.
#include <QString>
#include <functional>

class CProgressDlg;
class QWidget;

// Keeps the progress window answering; once its 中断 was pressed asks `question` (parent: the
// question's owner, may be null) and is true from the user's yes on, which *asked keeps.
std::function<bool()> StopOnQuestion(CProgressDlg* progress, const QString& question, QWidget* parent, bool* asked);
