#include "workphotostore.h"

CWorkPhotoStore::CWorkPhotoStore() : m_values(this)
{
    m_values.SetPhotoStore(&m_rows);
}

CWorkPhotoStore::~CWorkPhotoStore() = default;

void CWorkPhotoStore::SetDataFolder(const QString& folder)
{
    m_dataFolder = folder;
    m_values.SetDataFolder(folder);
}
