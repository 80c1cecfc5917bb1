#pragma once
// The text of one frame slot as the frame text clipboard format carries it: the text record,
// its rows, its extras and the slot's text file (written as its path text).
#include "albrowinfo.h"
#include "albtextexinfo.h"
#include "albtextinfo.h"
#include "albumarchive.h"
#include "filepath.h"

#include <QList>

class CFrameTextInfo {
public:
    CFrameTextInfo() = default;
    virtual ~CFrameTextInfo() = default;

    void Serialize(CAlbumArchive& ar)
    {
        text.Serialize(ar);
        SerializeArray(ar, rows);
        extra.Serialize(ar);
        QString path = file.text();
        ar.Exchange(path);
        if (ar.IsLoading()) file = path;
    }

    CAlbTextInfo text;
    QList<CAlbRowInfo> rows;
    CAlbTextExInfo extra;
    CFilePath file;
};
