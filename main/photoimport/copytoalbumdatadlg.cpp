/*
 * Asks for confirmation before XML photo data is copied to the album, and offers four options that
 * are kept in the profile. The constructor reads them through the static getters and accept()
 * writes them under the same keys, so the getters give the new values once the dialog has closed
 * with OK. The copy itself is not done here, and Cancel leaves the stored options alone.
 */
#include "copytoalbumdatadlg.h"

#include "appcontext.h"
#include "registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
const QString kXmlToAlbumSection = QStringLiteral("XmlToAlbum");

// Only the number 1 counts as on; a missing entry, 2 or text that is no number gives 0.
int readOption(const QString& key) { return GetProfileSetting(AppProfileName(), kXmlToAlbumSection, key, QStringLiteral("0")).toInt() == 1 ? 1 : 0; }

// Dialog units of the template (font 9) to pixels.
QRect dialogUnits(int x, int y, int w, int h) { return QRect(x * 2, y * 7 / 4, w * 2, h * 7 / 4); }
}  // namespace

CCopyToAlbumDataDlg::CCopyToAlbumDataDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("アルバムデータへコピー"));
    QFont font = this->font();
    // The factors in dialogUnits belong to this point size, so the two have to change together.
    font.setPointSize(9);
    setFont(font);
    // 243 by 180 units become 486 by 315 pixels. The size is fixed because the controls are placed
    // by coordinates, with no layout to move them.
    setFixedSize(dialogUnits(0, 0, 243, 180).size());

    auto* icon = new QLabel(this);
    icon->setGeometry(dialogUnits(5, 5, 18, 21));
    // The label measures 36 by 36 pixels (21 * 7 / 4 cut to 36), and the icon is held to 32 by 32.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(icon->size().boundedTo(QSize(32, 32))));
    auto* question = new QLabel(QStringLiteral("XML写真情報をアルバムデータへコピーします。実行すると元へは戻せません。コピーしてもよろしいですか？"), this);
    question->setWordWrap(true);
    question->setGeometry(dialogUnits(30, 10, 210, 20));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(dialogUnits(75, 35, 45, 15));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setGeometry(dialogUnits(125, 35, 45, 15));
    connect(ok, &QPushButton::clicked, this, &CCopyToAlbumDataDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CCopyToAlbumDataDlg::reject);

    auto* group = new QGroupBox(QStringLiteral("オプション"), this);
    group->setGeometry(dialogUnits(5, 55, 235, 85));
    auto box = [this](const char* text, int y, int checked) {
        // The dialog is the parent, not the group box, so y counts from the top of the window like
        // the other coordinates. The boxes are created after the group and so lie above it.
        auto* b = new QCheckBox(QString::fromUtf8(text), this);
        b->setGeometry(dialogUnits(20, y, 210, 15));
        b->setChecked(checked != 0);
        return b;
    };
    m_inPhoto = box("写真（主画像）が貼り付いているフレームのみコピー", 70, GetInPhoto());
    m_withTitle = box("項目名も一緒にコピー（「工種：」「種別：」「細別：」等）", 85, GetWithTitle());
    m_leaveData = box("XML写真情報をコピーしない行のデータを残す", 100, GetLeaveData());
    m_sekoKanri = box("施工管理値の1行目にタイトルを表示する（「設計値」「実測値」）", 115, GetSekoKanri());

    m_note = new QLabel(QStringLiteral("※1行に入りきらない場合は自動的に改行されます。その為、XML連携した行とは異なる行へコピーされることがあります。"
                                       "文字列が表示しきれない場合は、貼り付け後にフォントサイズを小さくして下さい。"),
                        this);
    m_note->setWordWrap(true);
    m_note->setGeometry(dialogUnits(5, 145, 235, 30));
    QPalette blue = m_note->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_note->setPalette(blue);
}

int CCopyToAlbumDataDlg::GetInPhoto() { return readOption(QStringLiteral("InPhoto")); }
int CCopyToAlbumDataDlg::GetWithTitle() { return readOption(QStringLiteral("WithTitle")); }
int CCopyToAlbumDataDlg::GetLeaveData() { return readOption(QStringLiteral("LeaveData")); }
int CCopyToAlbumDataDlg::GetSekoKanri() { return readOption(QStringLiteral("SekoKanri")); }

// An id other than these four gives a null pointer, which the caller has to expect.
QCheckBox* CCopyToAlbumDataDlg::checkBox(int id) const
{
    switch (id) {
    case IDC_IN_PHOTO: return m_inPhoto;
    case IDC_WITH_TITLE: return m_withTitle;
    case IDC_LEAVE_DATA: return m_leaveData;
    case IDC_SEKO_KANRI: return m_sekoKanri;
    default: return nullptr;
    }
}

void CCopyToAlbumDataDlg::accept()
{
    // Each key must be spelled as in its getter, or the choice would be saved but not found again.
    // The order of the pairs does not matter.
    const std::pair<const char*, QCheckBox*> values[] = {
        {"WithTitle", m_withTitle}, {"InPhoto", m_inPhoto}, {"LeaveData", m_leaveData}, {"SekoKanri", m_sekoKanri}};
    for (const auto& [key, b] : values)
        SaveProfileSetting(AppProfileName(), kXmlToAlbumSection, QString::fromLatin1(key), b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Set before the dialog closes, so the value is in place when exec() returns.
    m_result = 1;
    QDialog::accept();
}

#include "moc_copytoalbumdatadlg.cpp"
