#pragma once
// The settings of the two delivery output dialogs (dialog 171 "XML出力" and dialog 1129
// "提出データの作成"): kept twice, in section "OutputXML" of the application's profile and in
// the open album's settings, where the document keeps them as the values D1-D12, T1 and T2 of
// the album settings file. A dialog reads a value from the album when the album says that
// output settings were saved for it, else from the profile. UI thread.
#include <QString>
#include <QStringList>

struct AlbumSettings;

// The album's delivery output values, by meaning.
struct DeliveryOutputValues {
    int XmlOutputSaved = 0;          // D1: dialog 171 stored its values
    QString OutputPath;              // T1
    int OutputCheckForbidden = 0;    // D2
    int OutputReplaceForbidden = 0;  // D3
    int OutputSplit = 0;             // D4
    QString OutputMediaCapacity;     // T2
    int OutputViewer = 0;            // D5
    int OutputCheckExifDate = 0;     // D6
    int BuildingOutputSaved = 0;     // D7: dialog 1129 stored its values
    int OutputTargetTree = 3;        // D8
    int OutputFolderNames = 0;       // D9
    int OutputItemNames = 0;         // D10
    int OutputCheckData = 1;         // D11
    int OutputCheckHash = 0;         // D12

    static DeliveryOutputValues From(const AlbumSettings& s);
    void To(AlbumSettings* s) const;
};

// Section "OutputXML" of the application's profile.
namespace outputprofile {
QString text(const QString& key, const QString& def = {});
// An integer key: def when missing or not a number.
int number(const QString& key, int def);
void setText(const QString& key, const QString& value);
void setNumber(const QString& key, int value);
// "選択メディア容量" into the top of the list when missing there, then the first ten entries of
// the list under "メディア容量0" to "メディア容量9". The list is updated in place.
void storeMediaCapacity(const QString& capacity, QStringList* list);
}  // namespace outputprofile

// The volume sizes the size lists offer (MB).
QStringList DefaultMediaCapacities();
