#pragma once
// The camera memo reader's answer: count zero-terminated names in one buffer and as many values
// in the other, one after the other, in code page 932. Outside input: the walk never reads past
// either buffer, whatever count says.
#include <QByteArray>
#include <QStringList>

// Replaces outNames and outValues by the pairs; a pair with an empty name is dropped with its
// value. The walk ends at the end of either buffer or at a text without its zero.
void SplitCameraMemoBuffers(int count, const QByteArray& names, const QByteArray& values, QStringList* outNames, QStringList* outValues);
