#pragma once
// The folder browser: a title above the folders, an initial folder (a path or a special folder)
// and a root special folder. Special-folder numbers: 0 desktop, 5 documents, 0x11 the whole file
// system ("/"), 0x27 pictures, 0x28 the home folder; any other number cannot be resolved (the
// browse answers 2). Browse answers 1 when a folder was chosen, 2 when cancelled; a cancelled
// browse leaves the previous choice. UI thread only.
//
// The root confines the browser: it opens inside the root (an initial folder outside it gives
// way to the root), going above the root leads back to it, and a folder outside it cannot be
// chosen (OnValidateFailed runs and the browser stays open). The desktop (0) holds every drive,
// so it confines nothing.
#include <QObject>
#include <QString>

class QFileDialog;
class QWidget;

class CFolderPicker : public QObject {
    Q_OBJECT
public:
    CFolderPicker(QWidget* owner = nullptr, unsigned flags = 3, const QString& title = {}, int rootFolder = 0);
    ~CFolderPicker() override = default;

    void SetTitle(const QString& title, unsigned flags, int rootFolder);
    void SetTitleId(int stringId, unsigned flags, int rootFolder);
    int Browse(const QString& initialFolder = {});
    int BrowseFromSpecialFolder(int specialFolder);
    int BrowseDefault() { return Browse(); }
    // The chosen folder's path (flag non-zero) or its display name (0).
    QString GetSelectedPath(int flag = 1) const { return flag ? m_path : m_displayName; }

    // Steps of the browser, for classes built on this one.
    virtual void OnInitialized(QFileDialog*) {}
    virtual void OnSelChanged(const QString&) {}
    virtual void OnValidateFailed(const QString&) {}

    static QString SpecialFolderPath(int number);
    // True when path is the root folder or lies below it (links resolved); an empty root holds
    // everything.
    static bool IsInsideRoot(const QString& path, const QString& root);

private:
    int run(const QString& initial);

    QWidget* m_owner;
    unsigned m_flags;
    QString m_title;
    int m_root;
    int m_initialNumber = 0;
    QString m_initialPath;
    QString m_path;
    QString m_displayName;
};
