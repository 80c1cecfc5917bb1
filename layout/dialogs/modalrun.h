#pragma once
// How the editor's sub-dialogs are shown modally: by default exec(); a test installs a runner that
// works the dialog through its public calls (and presses OK or Cancel) instead. Main thread only.
#include <QDialog>
#include <functional>

namespace layoutdialogs {

using ModalRunner = std::function<void(QDialog& dialog)>;
void SetModalRunner(ModalRunner runner);
// Shows `dialog` modally (or hands it to the test's runner); returns when it is hidden.
void RunModal(QDialog& dialog);

}  // namespace layoutdialogs
