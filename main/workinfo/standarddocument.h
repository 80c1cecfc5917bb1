#pragma once
// What the standard choice reads and sets of the album document: the work's standard id and
// the values derived from it. The album document implements it (joining: CVidavuDoc); the
// standard chooser never keeps the pointer past its own life. UI thread.
#include <QString>
#include <QtGlobal>

class CStandardDocument {
public:
    virtual ~CStandardDocument() = default;
    // 0: no standard chosen.
    virtual qint32 GetStandardId() const = 0;
    virtual void SetStandardId(qint32 id) = 0;
    // The folders of the standard's XML files and of its item database (path values: blanks at
    // both ends are trimmed).
    virtual void SetStandardXmlFolder(const QString& folder) = 0;
    virtual void SetStandardDbFolder(const QString& folder) = 0;
    virtual QString GetStandardDbFolder() const = 0;
    // DateDataFormat of the standard, trailing blanks removed.
    virtual void SetDateDataFormat(const QString& format) = 0;
    // StandardName followed by IssueYear.
    virtual void SetStandardDbName(const QString& name) = 0;
    virtual QString GetStandardDbName() const { return {}; }
};
