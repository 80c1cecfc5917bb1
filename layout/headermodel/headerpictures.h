#pragma once
// The files of a header's fixed pictures. The library stores a picture's name below the user
// folder ("\STPIC\SPH00101.bmp"); a name is used only when it is a plain file of "STPIC": a name
// with "..", another folder or an absolute path is refused (PicturePath answers empty), so a
// damaged or hostile library row cannot make the program delete, copy or read other files.
// "STPIC_BACK" beside it holds single pictures kept by the layout editor; leaving the header
// editor without saving puts the folder back as that editor found it. Main thread only.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>

namespace headermodel {

// "\STPIC\SPH" + group (at least three digits) + index (two digits) + "." + suffix; no dot when
// the suffix is empty.
QString PictureFileName(qint32 group, qint32 index, const QString& suffix);

// Byte for byte through a temporary name, the source's time kept: a failed copy leaves the
// target as it was.
bool CopyPictureFile(const QString& from, const QString& to);

// The absolute path of a stored name inside userFolder/STPIC; empty when the name is refused.
QString PicturePath(const QString& userFolder, const QString& storedName);

// The name a model's picture gets in a header made from it: the new group's "SPH" name with the
// picture's own index number and the stored file's own extension, however long.
QString ModelPictureName(const QString& storedName, qint32 newGroup, qint32 index);

// The backup path of a stored name, relative to the program folder ("\User\STPIC_BACK\...").
QString PictureBackupPath(const QString& storedName);

// What userFolder/STPIC held when an editor opened: each plain file's size and time, by name.
struct PictureFolderState {
    struct File {
        qint64 size = 0;
        QDateTime modified;
    };
    std::map<QString, File> files;
};
PictureFolderState ReadPictureFolder(const QString& userFolder);

// userFolder/STPIC put back as `state` holds it: a file missing or changed since is written
// again from `kept` (bytes by absolute path) or else from the backup's file of that name and
// size; only then are the files made since removed, so a failed copy loses no picture. Files
// the editor did not touch stay as they are, also those the backup lacks (a layout's own header
// pictures copied after the backup was taken). False, with the file named, when one could not
// be put back.
bool PutPictureFolderBack(const QString& userFolder, const PictureFolderState& state, const std::map<QString, QByteArray>& kept,
                          QString* failed = nullptr);

}  // namespace headermodel
