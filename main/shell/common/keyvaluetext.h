#pragma once
// The compound texts of the photo edit history and the photo information panes: lists of
// key=value fields, texts of three parts joined by "@" and "#", and the step texts "INS=...",
// "UPD=...", "DEL=...", "ORG=...". Plain functions, any thread.
#include <QString>
#include <QStringList>

// Splits line at commas (no quoting) into keys and values: the text before the first "=" and
// the text after it; a field without "=" gives an empty key and the whole field. Always 1.
int ParseKeyValueList(const QString& line, QStringList& keys, QStringList& values);
// The values alone of ParseKeyValueList.
QStringList KeyValueValues(const QString& line);
// out = a + "@" + b; 0 and out unchanged when both are empty.
int JoinWithAt(QString& out, const QString& a, const QString& b);
// JoinWithAt, then "#" + c when it gave 1.
int AppendHashTagged(QString& out, const QString& a, const QString& b, const QString& c);
bool HasAtSign(const QString& text);
// a = before the first "@", b = after it; 0 (outs untouched) without "@".
int SplitAtSign(const QString& text, QString& a, QString& b);
// SplitAtSign, then the rest split at its first "#" into b and c (no "#": b empty, c the rest).
int SplitAtHash(const QString& text, QString& a, QString& b, QString& c);
QString MakeInsEntry(const QString& text);
QString MakeUpdEntry(const QString& text);
QString MakeDelEntry(const QString& text);
QString MakeOrgEntry(const QString& text);
// 0 "UPD", 1 "INS", 2 "DEL" and anything else.
int ClassifyEntryKey(const QString& key);
