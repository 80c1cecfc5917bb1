#pragma once
// CAuthenticityChecker: the authenticity check of one import run. Each photo is checked before
// it is registered; a photo found altered is asked about (dialog "画像取り込みの確認", with
// "すべてはい"/"すべていいえ" lasting for the rest of the run), an error is reported. The list of
// results can be shown at the end of the run and saved as CSV. UI thread.
#include "hashchecklibrary.h"

#include <QDateTime>
#include <functional>

class CAuthenticityChecker {
public:
    // Answers of CheckFile.
    enum { kAbort = 0, kImport = 1, kSkip = 2, kError = 5, kPassed = 6, kNotApplicable = 7 };

    CAuthenticityChecker();
    virtual ~CAuthenticityChecker();

    void ResetTime() { m_checkTime = QDateTime::currentDateTime(); }
    const QDateTime& CheckTime() const { return m_checkTime; }
    // readFrom: a name that reads the very file the import copies (CPhotoRegistrar::HeldSourceName);
    // path is what the questions and the result list name.
    int CheckFile(const QString& path, const QString& readFrom = {});
    // Marks the photo of the last CheckFile as imported; nothing before the first check.
    void MarkImported(int value) { m_library.SetImported(m_lastIndex, value); }
    void ShowResults();
    CHashCheckLibrary& Library() { return m_library; }

    // The question about an altered photo; by default dialog 1131. Answers 0 abort, 1 yes, 2 no,
    // 3 yes to all, 4 no to all. Tests answer instead while it is set.
    static std::function<int(const QString& path, int code)>& ConfirmScript();

private:
    CHashCheckLibrary m_library;
    QDateTime m_checkTime;
    int m_lastIndex = -1;
    int m_rememberedAnswer = kImport;
    bool m_applyToAll = false;
};
