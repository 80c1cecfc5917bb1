#include "frmselecthead.h"

#include "fixedpicturebackup.h"
#include "frmhlayoutmake.h"
#include "headerpreview.h"
#include "headerstore.h"
#include "layout.h"
#include "layoutquorlan.h"
#include "messagebox.h"
#include "modalrun.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace headermodel;

frmSelectHead::frmSelectHead(QWidget* parent, Layout* layout) : QDialog(parent), m_layout(layout)
{
    setObjectName(QStringLiteral("frmSelectHead"));
    setWindowTitle(QStringLiteral("デジタルペルシモ ﾍｯﾀﾞｰ選択"));
    m_userFolder = LayoutQuorlan().GetUserFolder();
    auto* top = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    auto add = [](QMenu* m, const char* name, const char* text) {
        QAction* a = m->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu* file = menus->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    connect(add(file, "mnuF_Set", "選択(&A)"), &QAction::triggered, this, [this] {
        OpenHeaderEditor(m_selected, m_selected < int(m_names.size()) ? m_names[size_t(m_selected)] : QString());
    });
    file->addSeparator();
    connect(add(file, "mnuF_Quit", "終了(&X)"), &QAction::triggered, this, &frmSelectHead::finish);
    QMenu* edit = menus->addMenu(QStringLiteral("ﾚｲｱｳﾄ編集(&L)"));
    connect(add(edit, "mnuL_New", "新規作成(&N)"), &QAction::triggered, this, [this] { OpenHeaderEditor(headerCount(), QString()); });
    connect(add(edit, "mnuL_Make", "参照作成(&M)"), &QAction::triggered, this, [this] { OpenHeaderEditor(m_selected, QString()); });
    edit->addSeparator();
    connect(add(edit, "mnuL_Edit", "修正(&E)"), &QAction::triggered, this,
            [this] { OpenHeaderEditor(m_selected, m_names[size_t(m_selected)]); });
    edit->addSeparator();
    connect(add(edit, "mnuL_Del", "削除(&D)"), &QAction::triggered, this, &frmSelectHead::deleteHeader);
    top->setMenuBar(menus);

    auto* body = new QHBoxLayout;
    auto* listBox = new QGroupBox(QStringLiteral("ﾍｯﾀﾞ-一覧"));
    listBox->setObjectName(QStringLiteral("fraHLayout"));
    auto* listLayout = new QVBoxLayout(listBox);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("optHLayout"));
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0) choose(row);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { m_cmdSelect->click(); });
    listLayout->addWidget(m_list, 1);
    m_lblLayoutInfo = new QLabel;
    m_lblLayoutInfo->setObjectName(QStringLiteral("lblLayoutInfo"));
    listLayout->addWidget(m_lblLayoutInfo);
    body->addWidget(listBox, 1);
    auto* imageBox = new QGroupBox(QStringLiteral("ﾍｯﾀﾞ-ｲﾒｰｼﾞ"));
    imageBox->setObjectName(QStringLiteral("FraImage"));
    auto* imageLayout = new QVBoxLayout(imageBox);
    m_lblSelLayoutName = new QLabel(QStringLiteral("新規作成"));
    m_lblSelLayoutName->setObjectName(QStringLiteral("lblSelLayoutName"));
    m_lblSelLayoutName->setAlignment(Qt::AlignCenter);
    m_lblSelLayoutName->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold; text-decoration: underline;"));
    imageLayout->addWidget(m_lblSelLayoutName);
    m_preview = new HeaderPreview;
    m_preview->setFixedSize(359, 311);
    imageLayout->addWidget(m_preview, 1);
    m_lblDekiInfo = new QLabel;
    m_lblDekiInfo->setObjectName(QStringLiteral("lblDekiInfo"));
    m_lblDekiInfo->setWordWrap(true);
    m_lblDekiInfo->hide();
    imageLayout->addWidget(m_lblDekiInfo);
    body->addWidget(imageBox, 2);
    top->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cmdSelect = new QPushButton(QStringLiteral("選択"));
    m_cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    m_cmdSelect->setAutoDefault(false);
    connect(m_cmdSelect, &QPushButton::clicked, this, [this] { action(QStringLiteral("mnuF_Set"))->trigger(); });
    buttons->addWidget(m_cmdSelect);
    auto* end = new QPushButton(QStringLiteral("終了"));
    end->setObjectName(QStringLiteral("cmdEnd"));
    end->setAutoDefault(false);
    connect(end, &QPushButton::clicked, this, &frmSelectHead::finish);
    buttons->addWidget(end);
    top->addLayout(buttons);
    resize(8505 / 15, 7050 / 15);

    InitForm();
}

QAction* frmSelectHead::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

bool frmSelectHead::InitForm()
{
    QStringList problems;
    const std::vector<HeaderListEntry> entries = ReadHeaderList(&problems);
    m_names.clear();
    m_groups.clear();
    for (const HeaderListEntry& e : entries) {
        m_names.push_back(e.name);
        m_groups.push_back(e.group);
    }
    m_lblLayoutInfo->setText(QStringLiteral("登録数：") + QString::number(headerCount()));
    m_filling = true;
    m_list->clear();
    for (const QString& n : m_names) m_list->addItem(n);
    m_list->addItem(QStringLiteral("新規作成"));
    m_list->item(headerCount())->setForeground(QColor(0xFF, 0, 0));
    m_filling = false;
    // "新規作成" is never kept chosen across a refill.
    if (m_selected < 0 || m_selected >= headerCount()) m_selected = 0;
    if (!problems.isEmpty()) MessageBoxEx(problems.join(QStringLiteral("\r\n")), MB_OK | MB_ICONWARNING, windowTitle(), this);
    choose(m_selected);
    return true;
}

void frmSelectHead::choose(int index)
{
    m_selected = index;
    if (m_list->currentRow() != index) {
        m_filling = true;
        m_list->setCurrentRow(index);
        m_filling = false;
    }
    const bool isNew = index >= headerCount();
    action(QStringLiteral("mnuF_Set"))->setEnabled(true);
    m_cmdSelect->setEnabled(true);
    action(QStringLiteral("mnuL_New"))->setEnabled(true);
    action(QStringLiteral("mnuL_Edit"))->setEnabled(!isNew);
    action(QStringLiteral("mnuL_Make"))->setEnabled(!isNew);
    // The headers that come with the program stay.
    action(QStringLiteral("mnuL_Del"))->setEnabled(!isNew && !IsSystemGroup(groupAt(index)));
    qint32 top = 0, bottom = 0, left = 0, right = 0;
    layoutedit::GetPrnMargin(top, bottom, left, right);
    std::optional<HeaderDocument> doc;
    if (!isNew) doc = LoadHeader(groupAt(index), m_userFolder);
    m_lblSelLayoutName->setText(isNew ? QStringLiteral("新規作成") : m_names[size_t(index)]);
    const bool drawn = m_preview->showHeader(doc, top, left, m_userFolder);
    m_lblDekiInfo->setText(m_preview->message());
    m_lblDekiInfo->setVisible(!drawn);
}

void frmSelectHead::OpenHeaderEditor(int index, const QString& name)
{
    setEnabled(false);
    {
        frmHLayoutMake editor(m_layout, m_userFolder, this);
        editor.Set_Index = qint16(index);
        editor.Set_Name = name;
        editor.Set_EndIndex = qint16(headerCount());
        editor.Set_GroupNo = index < headerCount() ? groupAt(index) : -1;
        qint32 top = 0, bottom = 0, left = 0, right = 0;
        layoutedit::GetPrnMargin(top, bottom, left, right);
        editor.setPrinterMargins(top, left);
        editor.subHLayoutForm_Set();
        layoutdialogs::RunModal(editor);
    }
    InitForm();
    setEnabled(true);
}

void frmSelectHead::deleteHeader()
{
    if (m_selected >= headerCount()) return;
    const qint32 group = groupAt(m_selected);
    if (IsSystemGroup(group)) return;
    if (MessageBoxEx(QStringLiteral("レイアウトデータを削除します。\rレイアウト名　") + m_names[size_t(m_selected)], MB_YESNO | MB_ICONINFORMATION,
                     windowTitle(), this) != IDYES)
        return;
    if (m_layout) m_layout->setSaveFlg(true);
    QStringList problems;
    const DeleteCode code = DeleteHeader(group, m_userFolder, &problems);
    if (m_layout) m_layout->KeepSaved();
    if (code == DeleteCode::WriteFailed || !problems.isEmpty())
        MessageBoxEx(QStringLiteral("ヘッダーを削除できませんでした。\r\n") + problems.join(QStringLiteral("\r\n")), MB_OK | MB_ICONEXCLAMATION,
                     windowTitle(), this);
    InitForm();
}

bool frmSelectHead::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int last = headerCount();
        // Right moves to the previous entry and Left to the next; both ends wrap round.
        if (key == Qt::Key_Up || key == Qt::Key_Right) {
            choose(m_selected == 0 ? last : m_selected - 1);
            return true;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Left) {
            choose(m_selected >= last ? 0 : m_selected + 1);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_selected < last) m_cmdSelect->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSelectHead::finish()
{
    m_status = 1;
    hide();
    done(QDialog::Accepted);
}

void frmSelectHead::closeEvent(QCloseEvent* event)
{
    m_status = 1;
    QDialog::closeEvent(event);
}

void frmSelectHead::reject()
{
    m_status = 1;
    QDialog::reject();
}

#include "moc_frmselecthead.cpp"
