#pragma once
// The layout library's note of its pictures (relative name -> "size:time") as a text of one line
// per picture, name and state split by a tab. A name may hold any character a file name can.
#include <QByteArray>
#include <QMap>
#include <QString>

using PictureStates = QMap<QString, QString>;

QByteArray PictureStatesText(const PictureStates& states);
// Lines that are not name TAB state are passed over.
PictureStates ParsePictureStates(const QByteArray& text);
