#pragma once
// CFolderNameCheck: the checks a sorting-folder name passes before a tree mode writes it, with
// their messages (message boxes, OK button). It changes nothing itself: the mode writes the name
// only after Check accepted it.
//
//  - file-name characters (" * / : < > ? \ |), on the standards with that rule: said, then
//    replaced by their full-width forms (the folder name becomes a folder on disk on delivery);
//  - more characters than the level's item allows: refused;
//  - a sibling of the same name (exact comparison, the mode's lookup): refused.
// An empty name (blanks only) never reaches the check: the name dialog keeps OK disabled.
// With SetInputRules, first the forbidden strings of the input checker (said, then replaced)
// and the item's character kinds (refused). UI thread only.
#include <QString>
#include <functional>

class QWidget;

class CFolderNameCheck {
public:
    enum Operation { Add, Rename, Paste };

    // maxChars <= 0: no limit. siblingExists(name): a sibling of the folder (or of the new one)
    // already has the name.
    CFolderNameCheck(int maxChars, bool fileNameRule, std::function<bool(const QString&)> siblingExists);

    // The item's permitted character kinds (0: any) and the forbidden strings apply too.
    void SetInputRules(unsigned charKinds)
    {
        m_inputRules = true;
        m_charKinds = charKinds;
    }

    // 1 accepted (name converted in place), 0 refused (its message shown).
    int Check(Operation op, QString* name, QWidget* parent = nullptr) const;

    static bool HasFileNameChars(const QString& text);
    static QString ReplaceFileNameChars(const QString& text);
    // Characters as the user counts them (a double-byte character once).
    static int CountChars(const QString& text);

private:
    int m_maxChars;
    bool m_inputRules = false;
    unsigned m_charKinds = 0;
    bool m_fileNameRule;
    std::function<bool(const QString&)> m_siblingExists;
};
