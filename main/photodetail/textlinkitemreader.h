#pragma once
// The linkable photo items of the work's standard, as the XML link settings offer them: read
// from the work photo store one by one until it reports the end. An item the standard repeats
// per frame is marked per-frame (the dialog gives it once for every frame but the first).
#include "xmllinklines.h"

#include <QList>

class CWorkPhotoStore;

// 0 with the items; 62541 when not even the first item can be read (nothing linkable, no
// standard); 62471 when an item's id is not a decimal number that fits a row link (the items
// read so far are dropped, so no wrong link can be chosen).
int ReadTextLinkItems(const CWorkPhotoStore& store, QList<TextLinkItem>* items);
