#pragma once
// Stand-ins for the maker's controls that the main program hosts. Their own behaviour is ours to
// choose; each offers the operations the program calls (named after their dispatch ids where the
// program has no name for them) and does the least those callers need. UI thread only.
//
// C_QzSelectModel  - drawing (model) choice: a file dialog; the chosen path is absolute, so
//                    joining it to any folder keeps it as it is (GetModelKind answers 0);
//                    a relative name is a model of the template folder.
// C_Pictrel        - a picture (an image) that a drawing is made into.
// C_Drevkin        - draws a drawing file into a C_Pictrel picture: images and SVG drawings are
//                    drawn fitted and centred; a file of any other format (".fkz" drawings have
//                    no reader here) is drawn as a document icon with the file's name.
// C_QZMenuIndex    - the launcher's menu entry of the book: its close question is a dialog of
//                    ours naming the index, whose buttons answer the control's codes.
// C_Korbeth        - as-built photo data: an inspection point set held in memory (empty until
//                    one is given), answered through the status-returning calls (0 success,
//                    1 when the data asked for is not there). Event 1 (paste) is the signal
//                    pasteRequested.
// C_QZSvyDic       - survey dictionary: the words of "SvyDic.txt" (code page 932, one word a
//                    line) in the program folder, in a small list window; the chosen word is
//                    read back with GetProp68030004.
// C_TintaroControl - the colour palette: placed nowhere, no operation called.
#include <QImage>
#include <functional>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

class C_QzSelectModel : public QWidget {
    Q_OBJECT
public:
    explicit C_QzSelectModel(QWidget* parent = nullptr);
    // 0x60030019: lets the user choose a drawing. Tests replace chooseFile or the Chooser.
    void SelectModel(const QString& launchPath);
    QString GetModelPath() const { return m_path; }  // 0x68030002; empty when nothing chosen
    short GetModelKind() const { return 0; }         // 0x68030005
    // Where the choice starts; a folder that does not exist (or none) starts in the user's
    // pictures folder.
    void SetStartFolder(const QString& folder) { m_startFolder = folder; }
    QString StartFolder() const;
    // Replaces the file dialog (tests): given the start folder, the chosen file or empty.
    static std::function<QString(const QString& startFolder)>& Chooser();

protected:
    virtual QString chooseFile();

private:
    QString m_path;
    QString m_startFolder;
};

class C_Pictrel : public QWidget {
    Q_OBJECT
public:
    explicit C_Pictrel(QWidget* parent = nullptr);
    // 0x60030006: called before each drawing; the picture becomes a white one of the window's
    // size.
    void Invoke60030006();
    // 0x60030003: the picture object drawings are made into (owned by this control).
    QImage* GetPictureBox() { return &m_picture; }
    // 0x60030004 / 0x60030005 hand out device context and bitmap; here the picture itself.
    QImage GetPicture() const { return m_picture; }

private:
    QImage m_picture;
};

class C_Drevkin : public QWidget {
    Q_OBJECT
public:
    explicit C_Drevkin(QWidget* parent = nullptr);
    void SetTarget(QImage* picture) { m_target = picture; }    // 0x68030005
    void SetFileName(const QString& path) { m_file = path; }   // 0x68030004
    void SetProp03(bool on) { m_prop03 = on; }                 // 0x68030003
    void SetProp02(bool on) { m_prop02 = on; }                 // 0x68030002
    // 0x60030006: draws the file into the target; false without a target.
    bool Draw();
    void Invoke60030008() {}  // host dialog initialised
    void Invoke60030009() {}  // album saved or discarded

private:
    QImage* m_target = nullptr;
    QString m_file;
    bool m_prop03 = false;
    bool m_prop02 = false;
};

class C_QZMenuIndex : public QWidget {
    Q_OBJECT
public:
    enum : short { AnswerSave = 0, AnswerDiscard = -16, AnswerCancel = -90 };
    explicit C_QZMenuIndex(QWidget* parent = nullptr) : QWidget(parent) {}
    // 0x60030001 (album item path, 1, false, mode 1/2/5/6, launch path): the index question.
    // Modes 1 and 2 (closing) ask 保存 / 保存しない / キャンセル, modes 5 and 6 (the save command)
    // 保存 / キャンセル. Answers AnswerSave, AnswerDiscard or AnswerCancel. The index is named
    // by the launcher value "NewIndexName", else by the album's title, else by the album item
    // path (a file prefix no user knows).
    short CallMethod60030001(const QString& albumPrefix, short, bool, short mode, const QString& launchPath);
    // The name the user knows the open album by (as its status pane shows it).
    void SetAlbumTitle(const QString& title) { m_albumTitle = title; }
    // The question's window (for its picture); the caller owns it.
    static QDialog* CreateQuestion(const QString& indexName, short mode, QWidget* parent);
    // Tests answer instead of the window (index name, mode); empty shows the window again.
    using Answerer = std::function<short(const QString& indexName, short mode)>;
    static void SetAnswerer(Answerer answerer);

private:
    QString m_albumTitle;
};

// One inspection point of the as-built data.
struct AsBuiltPoint {
    QString name;
    QString design;
    QString measured;
    QString difference;
};

class C_Korbeth : public QWidget {
    Q_OBJECT
public:
    explicit C_Korbeth(QWidget* parent = nullptr);

    // The data the calls answer from.
    void SetPointSet(const QString& station, const QStringList& classTexts, const QString& drawingPath,
                     const QList<AsBuiltPoint>& points);
    // The difference of a point typed without one: measured minus design, with the larger
    // number of decimals of the two; empty unless both are numbers.
    static QString Difference(const QString& design, const QString& measured);

    // Prepares the data: its folder "Korbeth" in the work folder that the launcher's entry of
    // launchPath names ("WorkFolderPath"), made when missing. 0 done; 1 without an album (an
    // empty item path), an unknown work, or a folder that cannot be made.
    int Invoke60030000(const QString& launchPath, const QString& albumItemPath);
    QString DataFolder() const { return m_dataFolder; }
    void Invoke60030001(int) {}
    int Invoke60030002(int* value);
    int Invoke60030003(int point, int column, QString* text) const;  // column 0 design, 1 measured, 2 difference
    int Invoke60030005(QString* drawingPath) const;
    int Invoke60030007(int* count) const;
    int Invoke60030008(int point, QString* name) const;
    int Invoke6003000B(int index, QString* text) const;  // 0 work-type class, 1 work type, 2 drawing name
    int Invoke6003000D(int* value);
    int Invoke6003000E(QString* station) const;
    void Invoke60030010() {}
    // 0x60030013: the link's own window, modal over parent. No survey program feeds it here:
    // the station, the work-type texts, the small drawing's file and the inspection points are
    // typed in it and kept by the control; "貼り付け" takes them and raises event 1.
    void Invoke60030013(QWidget* parent);
    bool Invoke60030016() { return true; }
    bool Invoke60030019(bool) { return true; }

signals:
    void pasteRequested();  // event 1

private:
    QString m_station;
    QStringList m_classTexts;
    QString m_drawing;
    QList<AsBuiltPoint> m_points;
    QString m_dataFolder;
};

class C_QZSvyDic : public QObject {
    Q_OBJECT
public:
    explicit C_QZSvyDic(QWidget* parent = nullptr);

    void SetProp68030003(const QString& text) { m_text = text; }
    void SetProp68030001(int leftTwips) { m_left = leftTwips; }
    void SetProp68030000(int topTwips) { m_top = topTwips; }
    int leftTwips() const { return m_left; }
    int topTwips() const { return m_top; }
    // 0x60030005: mode 2 first centres a 404 x 240 pixel window over the parent, then shows it
    // as mode 0; other modes are shown as given.
    void Invoke60030005(int mode);
    QString GetProp68030004() const { return m_chosen; }
    // The words offered.
    static QStringList Words();
    // Left and top in twips of a 404 x 240 window centred over a parent rectangle (pixels).
    static QPoint CentredTwips(const QRect& parent);

protected:
    // Shows the list and returns the chosen word (empty when cancelled). Tests replace it.
    virtual QString runList(const QStringList& words);

private:
    QWidget* m_parent;
    QString m_text;
    QString m_chosen;
    int m_left = 0;
    int m_top = 0;
};

class C_TintaroControl : public QWidget {
    Q_OBJECT
public:
    explicit C_TintaroControl(QWidget* parent = nullptr) : QWidget(parent) {}
};
