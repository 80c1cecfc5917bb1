#include "photochecksettings.h"

const PhotoCheckEntry* PhotoCheckSettings::find(const QString& division) const
{
    for (const PhotoCheckEntry& e : entries)
        if (e.division == division) return &e;
    return nullptr;
}

int ParseNecessity(const QString& text)
{
    if (text == QLatin1String("DF_NECESSARY")) return DF_NECESSARY;
    if (text == QLatin1String("DF_OPTIONAL")) return DF_OPTIONAL;
    if (text == QLatin1String("DF_UNNECESSARY")) return DF_UNNECESSARY;
    return DF_INVALID;
}
