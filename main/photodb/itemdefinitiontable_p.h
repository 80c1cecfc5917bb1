#pragma once
// Shared by the provider's sources: item values as texts over the provider's own definitions.
#include "filepath.h"
#include "itemdefinitiontable.h"
#include "itemvaluetext.h"
#include "photoitemrowstore.h"

#include <QFileInfo>

namespace provider {

// A value-text reader and writer of the provider's data folder (one per operation).
struct ValueTexts {
    CPhotoItemRowStore rows;
    CItemValueText text;
    explicit ValueTexts(const CItemDefinitionTable* table) : text(table)
    {
        text.SetDataFolder(table->GetDataFolder());
        text.SetPhotoStore(&rows);
    }
};

inline qint32 photoIdOf(const QString& text) { return qint32(CItemValueText::LeadingInteger(text)); }

// A path given and naming an existing file.
inline bool isFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The path with its extension replaced.
inline QString withExtension(const QString& path, const QString& extension)
{
    CFilePath p(path);
    p.RenameExtension(extension);
    return p.text();
}

}  // namespace provider
