#pragma once
// The book's user-common database "GorvikUserCommonDB" (through ZaVE): moving a shared file of
// its file table 31 between the server and a local path, and the cross-user lock that keeps two
// users of a book from changing the same shared file at once. The file is named in table 31 by
// the local path's file name (at most 64 code page 932 bytes).
//
// User-interface thread. Objects hold nothing; make one on the stack per use. The lock lives on
// the server from Lock to Unlock, not in the object.
#include <QString>

class CUserCommonDB {
public:
    virtual ~CUserCommonDB() = default;

    // The result of the download: 0 copied; ZaVE's codes otherwise (148: not on the server, the
    // local file is untouched).
    int DownloadFile(const QString& localPath);
    // The result of the upload (0 stored and committed).
    int UploadFile(const QString& localPath);
    // 1 when the lock is held (taken now or held already); 0 refused, after a message: the
    // checked-out message, why whether the book is checked out could not be read (the server
    // away), or refusalMessage (the default text when empty).
    int Lock(const QString& localPath, const QString& refusalMessage = QString());
    // 1 released or nothing to release (also while the book is checked out); 0 failed.
    int Unlock(const QString& localPath);

    static constexpr int kFilesTable = 31;
};
