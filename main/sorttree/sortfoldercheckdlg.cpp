#include "sortfoldercheckdlg.h"

#include "customtreerebuild.h"
#include "messagebox.h"
#include "progressdlg.h"
#include "waitcursor.h"

#include <QDialogButtonBox>
#include <QHash>
#include <memory>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CSortFolderCheckDlg::CSortFolderCheckDlg(QWidget* parent, const QString& albumFolder) : QDialog(parent), m_folder(albumFolder)
{
    setWindowTitle(QStringLiteral("仕分けフォルダの確認"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("以下のフォルダでツリーの再構築を行います。"), this));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumSize(420, 380);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSortFolderCheckDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CSortFolderCheckDlg::SetSource(const QString& name, const QString& path)
{
    m_name = name;
    m_path = path;
}

bool CSortFolderCheckDlg::FillPreview()
{
    m_tree->clear();
    m_filled = false;
    if (CCustomTreeRebuild::ReadDefinition(m_path, &m_rows) != CCustomTreeRebuild::Done) {
        MessageBoxEx(QStringLiteral("データ入力に失敗しました。"), MB_OK, QString(), parentWidget());
        return false;
    }
    auto* root = new QTreeWidgetItem(m_tree, {m_name});
    QHash<qint32, QTreeWidgetItem*> items{{0, root}};
    // Parents before children: pass by pass, as deep as the tree goes (nine levels).
    QList<CustomNodeRecord> pending;
    for (const CustomNodeRecord& r : m_rows)
        if (r.FolderNo != 0) pending.append(r);
    std::sort(pending.begin(), pending.end(), [](const CustomNodeRecord& a, const CustomNodeRecord& b) {
        return a.ParentFolderNo != b.ParentFolderNo ? a.ParentFolderNo < b.ParentFolderNo : a.ViewOder < b.ViewOder;
    });
    for (int pass = 0; pass < 9 && !pending.isEmpty(); ++pass) {
        QList<CustomNodeRecord> later;
        for (const CustomNodeRecord& r : pending) {
            QTreeWidgetItem* parent = items.value(r.ParentFolderNo);
            if (!parent) {
                later.append(r);
                continue;
            }
            items.insert(r.FolderNo, new QTreeWidgetItem(parent, {r.Name}));
            parent->setExpanded(true);
        }
        pending = later;
    }
    root->setExpanded(true);
    m_ok->setEnabled(m_tree->topLevelItem(0)->childCount() > 0);
    m_filled = true;
    return true;
}

int CSortFolderCheckDlg::exec()
{
    if (!m_filled && !FillPreview()) return QDialog::Rejected;
    return QDialog::exec();
}

void CSortFolderCheckDlg::accept()
{
    if (MessageBoxEx(QStringLiteral("カスタム仕分けツリーの再構築を行います。\n\nよろしいですか？"), MB_ICONQUESTION | MB_YESNO, QString(), this) != IDYES)
        return;
    // Read again: the file may have changed since the preview.
    QList<CustomNodeRecord> rows;
    if (CCustomTreeRebuild::ReadDefinition(m_path, &rows) != CCustomTreeRebuild::Done) {
        MessageBoxEx(QStringLiteral("データ入力に失敗しました。"), MB_OK, QString(), this);
        return;
    }
    if (m_before) m_before();
    CCustomTreeRebuild rebuild(m_folder);
    // One progress window per step: copying the rows, reading the photos, filing them.
    std::unique_ptr<CProgressDlg> progress;
    int shownPhase = -1;
    rebuild.SetProgress([&](int phase, int done, int total) {
        if (phase != shownPhase) {
            static const char* const captions[] = {"ツリー情報設定中", "写真情報収集中", "写真情報設定中"};
            const QString caption = QString::fromUtf8(captions[qBound(0, phase, 2)]);
            progress.reset();
            progress = std::make_unique<CProgressDlg>(caption);
            progress->SetCancelMode(2);
            progress->Create(this);
            progress->SetMessage(caption + QStringLiteral("..."));
            progress->SetRange(0, total);
            progress->SetStep(1);
            shownPhase = phase;
        }
        progress->SetPos(done);
    });
    CCustomTreeRebuild::Result r;
    {
        CWaitCursor wait;
        r = rebuild.Rebuild(rows);
    }
    progress.reset();
    if (r != CCustomTreeRebuild::Done) {
        MessageBoxEx(QStringLiteral("カスタム仕分けツリーの再構築に失敗しました。\n元のツリーに戻しました。"), MB_ICONERROR | MB_OK, QString(), this);
        return;
    }
    QDialog::accept();
}

#include "moc_sortfoldercheckdlg.cpp"
