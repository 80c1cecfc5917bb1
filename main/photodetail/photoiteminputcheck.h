#pragma once
// CPhotoItemInputCheck: the checks a photo item value passes before the item editor accepts it:
// forbidden strings (the user may let them be replaced), the item's character kinds, the
// characters a folder name cannot hold (folder-name items on the standards with that rule; the
// user may let them be replaced by full-width forms) and the item's length in code page 932
// bytes. Every value is checked, also one equal to the item's default; an empty value of an
// item that is not a classification level needs no check.
//
// Messages and questions go through the message-box function; with ask false the questions are
// answered No (the value is refused) and nothing is shown. UI thread only.
#include <QString>

class QWidget;

class CPhotoItemInputCheck {
public:
    struct Rule {
        qint32 itemId = 0;
        int charKind = 0;  // EnableInputCharKind, low 8 bits
        int maxBytes = 0;  // 0: no limit
    };

    // knownStandard: the work's standard has the folder-name character rule.
    explicit CPhotoItemInputCheck(bool knownStandard, int standardId = 0);

    // 1 accepted (value possibly changed by an accepted replacement), 0 refused.
    int Validate(const Rule& rule, QString* value, bool ask, QWidget* parent = nullptr) const;

    // The keystroke filter of items 1085 and 1412: the key passes when it is the first character
    // of one of the choices (tab separated); otherwise it becomes Backspace (8).
    static int FilterKey(qint32 itemId, int key, const QString& choices);

    static QString KindMessage(int charKind);
    static QString LengthMessage(int maxBytes);

private:
    bool m_knownStandard;
    int m_standardId;
};

// The texts of the photo item editor, registered in the string table once.
enum : int {
    IDS_FORBIDDEN_REPLACE = 62668,
    IDS_CODE_SELECT_TITLE = 62654,
    IDS_CODE_SELECT_LABEL = 62649,
    IDS_PHOTO_INFO = 62677,
    IDS_DRAWING_INFO = 62678,
    IDS_NOT_EDITABLE = 62679,
};
void RegisterPhotoItemStrings();
