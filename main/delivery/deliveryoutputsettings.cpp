/*
 * Moves the delivery output settings between named values and their two stores. From and To
 * translate the album's numbered fields, working purely in memory, while the outputprofile
 * functions read and write one section of the application's profile. Integers are kept there as
 * text, so number and setNumber are built on text and setText.
 */
#include "deliveryoutputsettings.h"

#include "albumsettingsfile.h"
#include "appcontext.h"
#include "registry.h"

namespace {
const QString kSection = QStringLiteral("OutputXML");
}

DeliveryOutputValues DeliveryOutputValues::From(const AlbumSettings& s)
{
    DeliveryOutputValues v;
    v.XmlOutputSaved = s.outputD1;
    v.OutputPath = s.outputT1;
    v.OutputCheckForbidden = s.outputD2;
    v.OutputReplaceForbidden = s.outputD3;
    v.OutputSplit = s.outputD4;
    v.OutputMediaCapacity = s.outputT2;
    v.OutputViewer = s.outputD5;
    v.OutputCheckExifDate = s.outputD6;
    v.BuildingOutputSaved = s.outputD7;
    v.OutputTargetTree = s.outputD8;
    v.OutputFolderNames = s.outputD9;
    v.OutputItemNames = s.outputD10;
    v.OutputCheckData = s.outputD11;
    v.OutputCheckHash = s.outputD12;
    return v;
}

// Overwrites all fourteen output fields, so begin with From on the same settings to keep the
// values that are not being changed. Each pairing must mirror the one in From.
void DeliveryOutputValues::To(AlbumSettings* s) const
{
    s->outputD1 = XmlOutputSaved;
    s->outputT1 = OutputPath;
    s->outputD2 = OutputCheckForbidden;
    s->outputD3 = OutputReplaceForbidden;
    s->outputD4 = OutputSplit;
    s->outputT2 = OutputMediaCapacity;
    s->outputD5 = OutputViewer;
    s->outputD6 = OutputCheckExifDate;
    s->outputD7 = BuildingOutputSaved;
    s->outputD8 = OutputTargetTree;
    s->outputD9 = OutputFolderNames;
    s->outputD10 = OutputItemNames;
    s->outputD11 = OutputCheckData;
    s->outputD12 = OutputCheckHash;
}

namespace outputprofile {
QString text(const QString& key, const QString& def) { return GetProfileSetting(AppProfileName(), kSection, key, def); }

int number(const QString& key, int def)
{
    // Empty text, "12MB" or a value beyond int yields def; " 650 " is trimmed and yields 650.
    bool ok = false;
    const int v = text(key).trimmed().toInt(&ok);
    return ok ? v : def;
}

void setText(const QString& key, const QString& value) { SaveProfileSetting(AppProfileName(), kSection, key, value); }

void setNumber(const QString& key, int value) { setText(key, QString::number(value)); }

void storeMediaCapacity(const QString& capacity, QStringList* list)
{
    setText(QStringLiteral("選択メディア容量"), capacity);
    // Compared as exact text: "1000" goes ahead of "650", "700", "4700" and "8500" and is saved
    // under index 0, while "700" stays second. Entries past the tenth remain in the list but are
    // not saved.
    if (!list->contains(capacity)) list->prepend(capacity);
    for (int i = 0; i < list->size() && i < 10; ++i) setText(QStringLiteral("メディア容量") + QString::number(i), list->at(i));
}
}  // namespace outputprofile

QStringList DefaultMediaCapacities()
{
    return {QStringLiteral("650"), QStringLiteral("700"), QStringLiteral("4700"), QStringLiteral("8500")};
}
