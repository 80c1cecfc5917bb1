#pragma once
// CVidavuCntrItem: an embedded object of an album picture slot as this system keeps it. The
// object is its own file's bytes, kept in the slot's ".ole" file; the album shows, prints and
// hands to the photo side the slot's ".JPG" file, a picture of the object. A picture (JPEG,
// PNG, GIF, BMP, TIFF, SVG) is its own picture; any other object (a PDF, an office document, a
// file of a kind that cannot be told) is shown as a card with its name and kind.
//
// Opening hands a work copy of the object, named with the extension of its kind, to the
// desktop's program for that kind; TakeBackChanges takes the work copy back when it changed and
// writes the slot's files again. Content that a desktop would run or unpack (a program, a
// script, an archive, a compound file whose kind cannot be told) is never taken in, and only
// known document and picture kinds are opened.
//
// The item's files are named by the page store for the frame and slot it belongs to
// (GetItemFileWithExt with ".ole" and ".JPG"). Before a file is replaced the document's photo
// file store keeps it. UI thread only; one process-wide guard keeps a change notice raised
// while the files are written from starting a second write.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class CVidavuDoc;
class QPainter;
class QTemporaryDir;

class CVidavuCntrItem : public QObject {
    Q_OBJECT
public:
    enum Kind { KindNone, KindPicture, KindSvg, KindPdf, KindOffice, KindUnknown, KindRefused };
    // Change notices of the object's program, by their numbers.
    enum Notice { NoticeChanged = 0, NoticeSaved = 1, NoticeClosed = 2, NoticeRenamed = 3, NoticeState = 4, NoticeAspect = 5 };
    enum : int { IDS_OLE_SAVE_FAILED = 62592 };

    explicit CVidavuCntrItem(CVidavuDoc* doc, QObject* parent = nullptr);
    ~CVidavuCntrItem() override;

    // The kind of the content and the lower-case extension of its kind (empty when refused or
    // unknown).
    static Kind KindOfContent(const QByteArray& content, QString* suffix = nullptr);

    // Takes the object from a file the user chose, or from an ".ole" file. False (the item as it
    // was) when the file cannot be read, is empty, or holds content that is refused.
    bool LoadFromFile(const QString& path);
    Kind GetKind() const { return m_kind; }
    QString GetTypeSuffix() const { return m_suffix; }
    QByteArray GetContent() const { return m_content; }
    // The name the card shows (the file the object was taken from).
    QString GetDisplayName() const { return m_name; }
    bool IsModified() const { return m_modified; }

    // The frame and picture slot whose files the item writes. Joining: the album view's
    // selected picture slot (CVidavuView::GetSelectedPictureFrame / GetSelectedPictureSlot).
    void SetSlot(qint32 frameNo, int slot)
    {
        m_frameNo = frameNo;
        m_slot = slot;
    }

    // The position in the view: left, top, width, height.
    QRect OnGetItemPosition() const { return m_position; }
    bool OnChangeItemPosition(const QRect& rect);

    // The natural size of the object's picture in pixels (a card: 480 x 360).
    QSize GetExtent() const;
    // The object's picture at its extent on white; null when nothing is loaded.
    QImage RenderPicture() const;
    // Why a picture object's pixels could not be read (after RenderPicture); empty when they were.
    QString PictureFailure() const { return m_picture.isNull() ? m_pictureWhy : QString(); }

    // 0 and 5 write the item's files (forced), 1 and 2 write them when the object changed; every
    // notice then asks the views to update (viewsChanged).
    void OnChange(int notice, int value = 0);
    // Writes the ".ole" file and the picture of the item's slot, records the picture in the slot
    // and hands the change to the photo lists (kind 2 for a new picture, else 1). Nothing is
    // written without 1 MiB free (that check tells the user), without a slot, or unless the
    // object changed or force is set. 62592 when the ".ole" file cannot be written.
    void SaveItemFiles(bool force);
    // The picture into the slot's ".JPG" file (the old one kept aside first), recorded in the
    // slot. 1, or 0 with the slot as it was.
    int RenderToFramePicture(qint32 frameNo, int slot);
    // The object to the path (whole or not at all), then its picture beside it with ".JPG";
    // false after 62592 when the object cannot be written (the picture does not count).
    bool SaveToFile(const QString& path);
    // The picture as a 24-bit JPEG file; true when written.
    bool RenderToFile(const QString& path) const;

    // Draws the object into the box keeping its shape: the box loses the rest at the bottom (or
    // the right), or half at each side when centre is set. 1.
    int DrawFitted(QPainter& painter, const QRect& box, bool centre) const;
    // Draws the object covering the box, the middle part of it, the excess cut off evenly. 1.
    int DrawFilled(QPainter& painter, const QRect& box) const;
    // The box DrawFitted draws into, and the part of the scaled object DrawFilled shows (in the
    // scaled object's pixels, with the scaled size in drawn).
    static QRect FittedRect(const QSize& object, const QRect& box, bool centre);
    static QRect FilledPart(const QSize& object, const QSize& box, QSize* drawn);

    // Opens the object in the desktop's program for its kind. False for a kind that is not
    // opened, or when no program took it.
    bool Open();
    // After the program: a changed work copy becomes the object and the files are written again.
    // True when it had changed.
    bool TakeBackChanges();
    // Open: handed to its program and not closed yet.
    bool IsOpen() const { return !m_workFile.isEmpty(); }
    // Ends the opening: the changes taken back, the work copy dropped. True when it had changed.
    bool Close();
    // Tests replace the desktop's opening (it answers whether a program took the file).
    static void SetOpenerForTesting(std::function<bool(const QString& workFile)> opener);

signals:
    // Every view of the document is to update.
    void viewsChanged();
    // The slot's picture was written: the album view redraws it wherever it is shown. Joining:
    // CVidavuView::RedrawFramePicture.
    void slotPictureChanged(qint32 frameNo, int slot);

private:
    QImage cardPicture() const;
    bool writeObject(const QString& path) const;

    CVidavuDoc* m_doc;  // not owned
    QByteArray m_content;
    QString m_suffix;
    QString m_name;
    Kind m_kind = KindNone;
    bool m_modified = false;
    qint32 m_frameNo = 0;
    int m_slot = 0;
    QRect m_position;
    std::unique_ptr<QTemporaryDir> m_workFolder;
    QString m_workFile;
    mutable QImage m_picture;  // a picture object's pixels, decoded once within a bound
    mutable QString m_pictureWhy;  // why they could not be
};
