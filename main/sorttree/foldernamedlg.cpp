/*
 * Asks for a folder name when a folder is renamed, added or pasted. Setup chooses title and
 * starting text for the command, and OK is enabled only while the text is not blank. On OK the
 * name goes to the m_accept callback, and the dialog closes only when that returns 1; otherwise it
 * stays open with the typed text for another try.
 */
#include "foldernamedlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CFolderNameDlg::CFolderNameDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("工種名称変更"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_label = new QLabel(QStringLiteral("名 称"), this);
    m_edit = new QLineEdit(this);
    m_edit->setMinimumWidth(300);
    row->addWidget(m_label);
    row->addWidget(m_edit, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFolderNameDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& t) { m_ok->setEnabled(!isBlank(t)); });
    // textChanged does not fire for the initially empty edit, so the starting state is set by
    // hand. A name filled in by Setup enables OK through the signal.
    m_ok->setEnabled(false);
}

// Blank means empty or made up only of half-width and full-width (0x3000) spaces; a tab counts as
// text.
bool CFolderNameDlg::isBlank(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QChar(0x3000)) return false;
    return true;
}

void CFolderNameDlg::Setup(int command, int treeMode, bool hasSelection, const QString& currentName)
{
    m_command = command;
    // Handled before the selection test, so a paste is set up without a selected folder; the other
    // commands then leave title and text as they are.
    if (command == ID_PASTE) {
        setWindowTitle(QStringLiteral("新しいフォルダ名称の入力"));
        m_edit->setText(currentName);
        return;
    }
    if (!hasSelection) return;
    if (command == ID_RENAME) {
        setWindowTitle(treeMode != 0 ? QStringLiteral("撮影箇所名称の変更") : QStringLiteral("工種名称の変更"));
        m_edit->setText(currentName);
    } else {
        setWindowTitle(treeMode != 0 ? QStringLiteral("撮影箇所名称の追加") : QStringLiteral("工種名称の追加"));
        m_edit->clear();
    }
}

QString CFolderNameDlg::GetName() const { return m_edit->text(); }

void CFolderNameDlg::accept()
{
    // Repeats the blank test for calls that do not come through the OK button.
    if (isBlank(m_edit->text())) {
        m_edit->clear();
        return;
    }
    QString name = m_edit->text();
    // The callback may convert the name through the pointer. The converted form is kept only for a
    // paste, in m_pasteName, while GetName returns the text as typed. Without a callback the
    // dialog cannot be accepted.
    if (!m_accept || m_accept(&name) != 1) return;
    if (m_command == ID_PASTE) m_pasteName = name;
    QDialog::accept();
}

#include "moc_foldernamedlg.cpp"
