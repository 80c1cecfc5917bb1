/*
 * Shows an information box saying that the data link cannot be used yet; with a folder given, also
 * that its source data remains unchanged.
 */
#include "datalinkstandin.h"

#include "filepath.h"
#include "messagebox.h"

namespace datalink {

void ShowNotAvailable(const CFilePath& sourceFolder)
{
    MessageBoxEx(QStringLiteral("データリンクは、まだ使用できません。\n取り込み元のデータはそのまま残っています。\n<") +
                     sourceFolder.text() + QStringLiteral(">"),
                 MB_OK | MB_ICONINFORMATION);
}

void ShowNotAvailable()
{
    MessageBoxEx(QStringLiteral("データリンクは、まだ使用できません。"), MB_OK | MB_ICONINFORMATION);
}

}  // namespace datalink
