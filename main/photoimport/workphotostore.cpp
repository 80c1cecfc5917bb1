#include "workphotostore.h"

CWorkPhotoStore::CWorkPhotoStore() : m_values(this)
{
    m_values.SetPhotoStore(&m_rows);
}

CWorkPhotoStore::~CWorkPhotoStore() = default;
