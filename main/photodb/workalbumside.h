#pragma once
// IWorkAlbumSide: what the work data provider (CItemDefinitionTable) needs of the open album
// document, its album page store, its photo file store and its windows. The album document
// implements it and hands it to the provider; the database layer never calls the windows itself.
//
// Frames are the album page store's frame numbers; picture numbers count from 1 (1 the photo,
// n + 1 its n-th reference figure). User-interface thread only.
#include <QString>

class CPhotoSaveAsideStore;

class IWorkAlbumSide {
public:
    virtual ~IWorkAlbumSide() = default;

    // The prefix of the album's item file names (pictures: prefix, PhotoID, "_", slot).
    virtual QString GetAlbumItemPath() const = 0;
    // ".RTF" for the work's first album, ".RT" and the album's number in three digits otherwise.
    virtual QString GetTextFileExtension() const = 0;
    // The album's photo file store; null while none is active (files are then changed directly).
    virtual CPhotoSaveAsideStore* GetPhotoFileStore() = 0;
    // Non-zero while reference-figure titles follow the photo title.
    virtual int GetDrawingTitleLink() const = 0;

    // --- Album page store ---
    // True and the frame when the photo is placed in an album frame.
    virtual bool FindXmlLink(qint32 photoId, int* frame) = 0;
    // Picture places of the frame's layout; 0 when unknown.
    virtual int GetPicturePlaceCount(int frame) = 0;
    virtual QString GetPictureFile(int frame, int picture) = 0;
    virtual QString GetPictureExFile(int frame, int picture) = 0;
    virtual void SetPictureFile(int frame, int picture, const QString& fileName) = 0;
    virtual void SetPictureExFile(int frame, int picture, const QString& fileName) = 0;
    virtual void SetFrameXmlId(int frame, const QString& xmlId) = 0;
    // 1 when a text row of the photo's frame holds a non-empty text.
    virtual int HasFrameText(qint32 photoId) = 0;
    // Reloads the frame's text rows of text item n from the text file (hidden text editor).
    virtual void RefreshTextFrameRows(int frame, int textItem) = 0;

    // --- Document and windows ---
    virtual void NotifyPhotosChanged(int kind, const QString& photoIds) = 0;
    virtual void SendToPhotoLists(qint32 photoId) = 0;
    virtual void PostTextToPhotoLists(int kind, const QString& text) = 0;
    virtual void NotifyTreePanes(qint32 photoId, int flag) = 0;
    virtual void RefreshFramePicture(int frame, int picture) = 0;
};
