#pragma once
// Text the programs show is text. Neither program writes rich text of its own: what a label, a
// tooltip or a message shows came from the user, a file, a delivered set, a database or the
// clipboard. Qt takes such a text as HTML wherever it looks like HTML (a label or a tooltip in
// Qt::AutoText) and then opens every file an <img> or a style sheet of it names, on the window's
// thread: a picture outside the work shows up, a pipe named there stops the program.
#include <QString>
#include <QTextDocument>
#include <QVariant>

class QMimeData;

// From now on every label left in Qt::AutoText shows its text as plain text: labels of the
// programs' windows, of Qt's own dialogs, of message boxes and the tooltip window, whatever the
// item, action or widget the tooltip comes from. A label is switched when it is polished, which
// comes before it lays its text out. A label set to Qt::RichText on purpose keeps it (its owner
// escapes what it did not write). UI thread, once the QApplication exists; a second call does
// nothing.
void InstallPlainTextRule();

// What a text document of the programs answers for a resource its text names (a picture, a
// style sheet): an empty picture, never a file's contents. Qt's picture handler reads the named
// file itself when it is answered nothing, so the answer is a picture.
QVariant NoOutsideResource();

// A document for text from outside (pasted HTML): it answers every resource its text names
// with NoOutsideResource.
class CInsideTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// The text of a paste or a drop as plain text: its text/plain, else the text of its HTML read
// without loading anything it names and without the marks of embedded objects.
bool HasPastableText(const QMimeData* source);
QString PastedPlainText(const QMimeData* source);
