#pragma once
// COleObjectItem: an embedded object of the album as this system keeps it - the object's own
// file, stored as "<name>.ole" beside the picture that shows it. Opening the object copies it to
// a work file named with its type's extension (worked out from its content, as the ".ole" name
// says nothing) and hands that to the desktop's program for the type; the item counts as open
// while that program runs. Afterwards the work file is taken back into the ".ole" file when it
// changed.
//
// Only document and picture types go to the desktop: content of any other type (a program, a
// script, an archive, an old compound file whose kind cannot be told) is refused, since the
// desktop would run or unpack it.
//
// UI thread. The work file lives in a temporary folder of the item; a program still running
// when the item goes is left running.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class CProcessWaitDlg;
class QTemporaryDir;

class COleObjectItem : public QObject {
    Q_OBJECT
public:
    enum State : int { kStateEmpty = 0, kStateLoaded = 1, kStateOpen = 2 };

    explicit COleObjectItem(QObject* parent = nullptr);
    ~COleObjectItem() override;

    // Reads the object of an ".ole" file into the work file. False when the file cannot be read
    // or its content is of a type that is not handed to the desktop.
    bool Load(const QString& oleFile);
    // The primary verb (0): the desktop's program for the work file. False when none started.
    bool DoVerb(int verb);
    int GetItemState() const;

    // True when the work file differs from the object as loaded.
    bool IsChanged() const;
    // Writes the work file over the ".ole" file, whole or not at all. 1 / 0.
    int SaveBack();
    // A picture of the object: the object itself when it is a picture (SVG included), else a
    // card with its file name, at most maxSize. A null image when nothing is loaded.
    QImage RenderPicture(QSize maxSize) const;
    // True when RenderPicture shows the object itself, not a card.
    bool IsPicture() const;

    QString oleFile() const { return m_oleFile; }
    QString workFile() const { return m_workFile; }
    QString typeSuffix() const { return m_suffix; }

    // The lower-case extension of the document or picture type of content; empty when it is of
    // no type handed to the desktop.
    static QString SuffixForContent(const QByteArray& content);

protected:
    // Seams for the tests: starting the desktop's program and whether it still runs.
    virtual bool StartProgram(const QString& file);
    virtual bool IsProgramRunning() const;

private:
    QString m_oleFile;
    QString m_workFile;
    QString m_suffix;
    QByteArray m_loadedHash;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CProcessWaitDlg> m_program;
    bool m_opened = false;
};
