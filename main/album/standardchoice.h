#pragma once
// The work's delivery standard as the commands that need one see it. An album whose settings
// name no standard (id 0) still reads its databases through the shipped edition's folders
// (CVidavuDoc::HasStandard is then true), but it has no standard chosen: the commands ask
// for one first. UI thread.
#include <QtGlobal>

class CVidavuDoc;

// The catalogue's id of the shipped edition of the civil photo standard; 0 when the catalogue of
// the program folder cannot be read or lacks it.
qint32 ShippedStandardId();

// A standard is chosen: an id of the catalogue (above 0) whose folders are set.
bool HasChosenStandard(const CVidavuDoc& doc);
