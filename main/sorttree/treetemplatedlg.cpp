#include "treetemplatedlg.h"

#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "progressdlg.h"
#include "treetemplatewriter.h"
#include "waitcursor.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CTreeTemplateDlg::CTreeTemplateDlg(QWidget* parent, db::Database* source, const QString& templateFolder)
    : QDialog(parent), m_source(source), m_folder(templateFolder)
{
    setWindowTitle(QStringLiteral("工種雛形ファイル作成"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("ファイル名："), this));
    m_name = new QLineEdit(this);
    m_name->setMinimumWidth(280);
    row->addWidget(m_name, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    m_create = buttons->addButton(QStringLiteral("作成(&C)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    m_create->setDefault(true);
    m_create->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTreeTemplateDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        QString t = text;
        t.remove(QLatin1Char(' ')).remove(QChar(0x3000));
        m_create->setEnabled(!t.isEmpty());
    });
}

int CTreeTemplateDlg::exec()
{
    if (m_kind != CTreeTemplateWriter::KindCategory && m_kind != CTreeTemplateWriter::KindCustom) return QDialog::Rejected;
    const CTreeTemplateWriter writer(m_kind, m_source, m_folder);
    if (m_kind == CTreeTemplateWriter::KindCustom) {
        setWindowTitle(QStringLiteral("カスタム仕分けツリー雛形ファイル作成"));
        if (!writer.HasFolders()) {
            MessageBoxEx(QStringLiteral("カスタム仕分けデータが作成されていないため、\n雛形ファイルの作成は実行できません。"), MB_OK,
                         QString(), parentWidget());
            return QDialog::Rejected;
        }
    } else if (!writer.HasFolders()) {
        MessageBoxEx(QStringLiteral("工種データが作成されていないため、\n雛形ファイルの作成は実行できません。"), MB_ICONWARNING | MB_OK,
                     QString(), parentWidget());
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CTreeTemplateDlg::refuseName(const QString& message)
{
    MessageBoxEx(message, MB_ICONWARNING | MB_OK, QString(), this);
    m_name->selectAll();
    m_name->setFocus();
}

void CTreeTemplateDlg::accept()
{
    QString name = m_name->text();
    while (name.endsWith(QLatin1Char(' ')) || name.endsWith(QChar(0x3000))) name.chop(1);
    if (name.isEmpty()) return refuseName(QStringLiteral("ファイル名が入力されていません"));
    if (CTreeTemplateWriter::HasFileNameChars(name)) return refuseName(QStringLiteral("ファイル名に不正な文字が使用されています"));
    if (GetUsableFreeSpace(CFilePath(m_folder), 1024 * 1024, true) <= 0) return;

    CTreeTemplateWriter writer(m_kind, m_source, m_folder);
    const QString path = writer.TemplatePath(name);
    if (QFile::exists(path) &&
        MessageBoxEx(QStringLiteral("同名のファイルが存在します。\n上書きしてもよろしいですか？"), MB_YESNO | MB_ICONQUESTION, QString(),
                     this) != IDYES)
        return;

    CProgressDlg progress(QStringLiteral("仕分け定義ファイル作成中"));
    progress.Create(this);
    progress.SetMessage(QStringLiteral("仕分け定義ファイル作成中..."));
    progress.SetStep(1);
    const QString cancelQuestion = m_kind == CTreeTemplateWriter::KindCustom
                                       ? QStringLiteral("カスタム仕分け定義ファイルの生成を中断します。\nよろしいですか？")
                                       : QStringLiteral("仕分け定義ファイルの生成を中断します。\nよろしいですか？");
    writer.SetCancelCheck([&] {
        return progress.CheckCancelButton() && MessageBoxEx(cancelQuestion, MB_YESNO | MB_ICONQUESTION, QString(), &progress) == IDYES;
    });
    writer.SetProgress([&](int done, int total) {
        progress.SetRange(0, total);
        progress.SetPos(done);
    });
    CTreeTemplateWriter::Result r;
    {
        CWaitCursor wait;
        r = writer.Write(name);
    }
    progress.DestroyProgress();
    if (r == CTreeTemplateWriter::BackupFailed) {
        MessageBoxEx(QStringLiteral("ファイルの上書きに失敗しました。"), MB_ICONWARNING | MB_OK, QString(), this);
        return;
    }
    if (r != CTreeTemplateWriter::Written) {
        MessageBoxEx(QStringLiteral("仕分け定義ファイルの作成が失敗しました。"), MB_ICONWARNING | MB_OK, QString(), this);
        return;
    }
    m_written = path;
    QDialog::accept();
}

#include "moc_treetemplatedlg.cpp"
