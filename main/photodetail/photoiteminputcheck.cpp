#include "photoiteminputcheck.h"

#include "cp932.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "photoitemrows.h"
#include "stringtable.h"
#include "xmldocument.h"

void RegisterPhotoItemStrings()
{
    if (StringTable::contains(IDS_NOT_EDITABLE)) return;
    StringTable::add({
        {IDS_FORBIDDEN_REPLACE, "禁則文字が使用されています。\n置換してもよろしいですか？"},
        {IDS_CODE_SELECT_TITLE, "工種、種別、細別選択画面"},
        {IDS_CODE_SELECT_LABEL, "基準を選択してください。"},
        {IDS_PHOTO_INFO, "主画像写真情報"},
        {IDS_DRAWING_INFO, "参考図情報"},
        {IDS_NOT_EDITABLE, "編集できません"},
    });
}

CPhotoItemInputCheck::CPhotoItemInputCheck(bool knownStandard, int standardId)
    : m_knownStandard(knownStandard), m_standardId(standardId)
{
    RegisterPhotoItemStrings();
}

QString CPhotoItemInputCheck::KindMessage(int charKind)
{
    QString names;
    CInputChecker::GetCharKindNames(unsigned(charKind), &names);
    return QStringLiteral("不正な文字が含まれています。\n%1で入力してください。").arg(names);
}

QString CPhotoItemInputCheck::LengthMessage(int maxBytes) { return QStringLiteral("文字数を%1 文字以内にしてください").arg(maxBytes); }

int CPhotoItemInputCheck::Validate(const Rule& rule, QString* value, bool ask, QWidget* parent) const
{
    if (!value) return 0;
    if (value->isEmpty() && !PhotoItemRows::IsClassItem(rule.itemId)) return 1;

    const CInputChecker checker(m_standardId);
    QString text = *value;
    if (checker.HasForbiddenChars(text)) {
        if (!ask || MessageBoxId(IDS_FORBIDDEN_REPLACE, MB_YESNO | MB_ICONQUESTION, {}, parent) != IDYES) return 0;
        if (!checker.ReplaceForbiddenCharsInPlace(&text) && checker.HasForbiddenChars(text)) return 0;
    }
    // Named where it is typed or pasted, not only when the delivery stops at it.
    if (const char32_t bad = FirstUndeliverableChar(text)) {
        if (ask)
            MessageBoxEx(QStringLiteral("納品データに出力できない文字%1が含まれています。\n取り除いてください。").arg(UndeliverableCharText(bad)),
                         MB_OK | MB_ICONEXCLAMATION, {}, parent);
        return 0;
    }
    if ((rule.charKind & 0xFF) != 0x0F && checker.CheckCharKind(unsigned(rule.charKind), text) != 0) {
        if (ask) MessageBoxEx(KindMessage(rule.charKind), MB_OK, {}, parent);
        return 0;
    }
    if (m_knownStandard && PhotoItemRows::IsFolderNameItem(rule.itemId) && CInputChecker::HasFileNameChars(text)) {
        if (!ask || MessageBoxEx(QStringLiteral("使用できない文字が含まれています。\n置換してもよろしいですか？"), MB_YESNO | MB_ICONQUESTION, {},
                                 parent) != IDYES)
            return 0;
        CInputChecker::ReplaceFileNameChars(&text);
    }
    if (rule.maxBytes > 0 && cp932::byteLength(text) > rule.maxBytes) {
        if (ask) MessageBoxEx(LengthMessage(rule.maxBytes), MB_OK, {}, parent);
        return 0;
    }
    *value = text;
    return 1;
}

int CPhotoItemInputCheck::FilterKey(qint32 itemId, int key, const QString& choices)
{
    if (itemId != PhotoItemRows::kRepresentative && itemId != PhotoItemRows::kFrequentSubmission) return key;
    for (const QString& c : choices.split(u'\t'))
        if (!c.isEmpty() && c.at(0).unicode() == key) return key;
    return 8;
}
