/*
 * Asks for consent before a photo is edited and can remember not to ask again. ConfirmFor copies
 * the album's preference into a local number and passes its address to Confirm, which agrees at
 * once if it is set and otherwise asks the script or the dialog. Press writes the tick through
 * that address, and ConfirmFor then stores a changed value in the document. The number must
 * therefore outlive the dialog.
 */
#include "exiflosswarningdlg.h"

#include "messagebox.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CExifLossWarningDlg::CExifLossWarningDlg(int* suppress, QWidget* parent) : QDialog(parent), m_suppress(suppress)
{
    setWindowTitle(QStringLiteral("デジタルペルシモ"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("1355"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    // The program keeps the file's Exif block when it rewrites a photo; what is lost is that the
    // photo is the one the camera took.
    texts->addWidget(new QLabel(QStringLiteral("画像の編集を行うと、写真は撮影したままの原本ではなくなります（Exif情報は残ります）。")));
    texts->addWidget(new QLabel(QStringLiteral("電子納品の原本の写真として扱えなくなりますが、よろしいですか？")));
    row->addLayout(texts, 1);
    top->addLayout(row);
    m_box = new QCheckBox(QStringLiteral("今後このメッセージを表示しない。"));
    m_box->setObjectName(QStringLiteral("1316"));
    top->addWidget(m_box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* yes = new QPushButton(QStringLiteral("はい"));
    auto* no = new QPushButton(QStringLiteral("いいえ"));
    yes->setDefault(true);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    top->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, [this] { Press(IDOK); });
    connect(no, &QPushButton::clicked, this, [this] { Press(IDCANCEL); });
}

void CExifLossWarningDlg::Press(int button)
{
    // The tick counts only together with a yes. Stored with a no, it would let later edits through
    // unasked, because Confirm answers IDOK while the preference is set.
    if (button == IDOK && m_box->isChecked() && m_suppress) *m_suppress = 1;
    done(button == IDOK ? IDOK : IDCANCEL);
}

int CExifLossWarningDlg::DoModal()
{
    const int r = exec();
    // Esc and the close box end exec with QDialog's rejection code, not through Press; they count
    // as a no.
    return r == IDOK ? IDOK : IDCANCEL;
}

std::function<int(bool*)>& CExifLossWarningDlg::Script()
{
    static std::function<int(bool*)> script;
    return script;
}

int CExifLossWarningDlg::Confirm(int* suppress, QWidget* parent)
{
    if (suppress && *suppress != 0) return IDOK;
    if (Script()) {
        bool dontShow = false;
        const int answer = Script()(&dontShow) == IDOK ? IDOK : IDCANCEL;
        // Same rule as in Press, so a scripted answer changes the preference just as the window
        // would.
        if (answer == IDOK && dontShow && suppress) *suppress = 1;
        return answer;
    }
    CExifLossWarningDlg dlg(suppress, parent);
    return dlg.DoModal();
}

int CExifLossWarningDlg::ConfirmFor(CVidavuDoc* doc, QWidget* parent)
{
    // Without a document this copy starts at 0 and is dropped on return, so a tick has no lasting
    // effect.
    int suppress = doc ? doc->GetExifWarningOff() : 0;
    const int answer = Confirm(&suppress, parent);
    // The document is written only when the answer changed the value.
    if (doc && suppress != doc->GetExifWarningOff()) doc->SetExifWarningOff(suppress);
    return answer;
}

#include "moc_exiflosswarningdlg.cpp"
