/*
 * Takes a proposed folder name through a fixed chain of checks that either convert it or refuse it
 * with a message. The conversions come before the length and sibling checks, so these judge the
 * name that will really be written. Check works on a copy, and the caller's string changes only
 * when the name is accepted.
 */
#include "foldernamecheck.h"

#include "inputchecker.h"
#include "messagebox.h"

namespace {
const QString kFileNameChars = QStringLiteral("\"*/:<>?\\|");
}

CFolderNameCheck::CFolderNameCheck(int maxChars, bool fileNameRule, std::function<bool(const QString&)> siblingExists)
    : m_maxChars(maxChars), m_fileNameRule(fileNameRule), m_siblingExists(std::move(siblingExists))
{
}

bool CFolderNameCheck::HasFileNameChars(const QString& text)
{
    for (const QChar c : text)
        if (kFileNameChars.contains(c)) return true;
    return false;
}

QString CFolderNameCheck::ReplaceFileNameChars(const QString& text)
{
    QString out = text;
    // The full-width form lies 0xFEE0 above the ASCII character: "*" is 0x2A and becomes 0xFF0A.
    // One character replaces one, so the length stays the same.
    for (QChar& c : out)
        if (kFileNameChars.contains(c)) c = QChar(ushort(c.unicode() + 0xFEE0));
    return out;
}

// Counts code points, so a surrogate pair is one character where QString::size() would give two.
int CFolderNameCheck::CountChars(const QString& text) { return int(text.toUcs4().size()); }

int CFolderNameCheck::Check(Operation op, QString* name, QWidget* parent) const
{
    if (!name) return 0;
    QString n = *name;
    if (m_inputRules) {
        const CInputChecker checker;
        if (checker.HasForbiddenChars(n)) {
            MessageBoxEx(QStringLiteral("禁則文字が存在します。自動変換を行います"), MB_OK, QString(), parent);
            checker.ReplaceForbiddenCharsInPlace(&n);
        }
        QString kinds;
        // Runs on the name after the forbidden strings were replaced; a mask of 0 permits all
        // kinds.
        if (m_charKinds != 0 && checker.CheckCharKind(m_charKinds, n) != 0) {
            CInputChecker::GetCharKindNames(m_charKinds, &kinds);
            MessageBoxEx(QStringLiteral("不正な文字が含まれています。\n%1で入力してください。").arg(kinds), MB_OK, QString(), parent);
            return 0;
        }
    }
    if (m_fileNameRule && HasFileNameChars(n)) {
        MessageBoxEx(QStringLiteral("フォルダ名として使用できない文字が含まれています。\n自動変換を行います。"), MB_OK, QString(), parent);
        n = ReplaceFileNameChars(n);
    }
    if (m_maxChars > 0 && CountChars(n) > m_maxChars) {
        MessageBoxEx(QStringLiteral("有効文字数を越えています"), MB_OK, QString(), parent);
        return 0;
    }
    // An empty function skips the sibling check.
    if (m_siblingExists && m_siblingExists(n)) {
        MessageBoxEx(op == Add ? QStringLiteral("同一名称が存在します      ") : QStringLiteral("同一名称が存在します"), MB_OK, QString(), parent);
        return 0;
    }
    *name = n;
    return 1;
}
