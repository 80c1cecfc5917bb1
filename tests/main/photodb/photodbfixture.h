#pragma once
// A work's Photo.mdb built in a test with the accessor, and photo rows written straight into it.
#include "database.h"
#include "phototable.h"
#include "testenv.h"

#include <QDir>

namespace photodb {

// <root>/<name>/ with a new Photo.mdb holding the seven fixed tables (no item columns unless the
// test adds them).
inline QString makeWork(const QString& name = QStringLiteral("work"))
{
    const QString folder = TestEnv::root() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(folder);
    CPhotoTable t;
    t.SetFolder(folder);
    t.CreatePhotoDatabaseFile();
    t.CreatePhotoTables();
    return folder;
}

// Adds item columns ID_<id> of type Text to TBL_PHOTO_MAIN (for the readers of items 4, 5, 1017,
// 1042) and ID_6 as a date.
inline void addDisplayItemColumns(const QString& file)
{
    db::Database d;
    d.open(file);
    for (int id : {4, 5, 1017, 1042}) d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QStringLiteral("ID_%1").arg(id), db::FieldType::Text, 127});
    d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QStringLiteral("ID_6"), db::FieldType::Date});
}

}  // namespace photodb
