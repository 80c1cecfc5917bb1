#include "frmselecthead.h"

#include "layoutheaderlibrary.h"
#include "messagebox.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectHead::frmSelectHead(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("デジタルペルシモ ﾍｯﾀﾞｰ選択"));
    resize(8505 / 15, 7050 / 15);
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    QAction* quit = menus->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"))->addAction(QStringLiteral("終了(&X)"));
    connect(quit, &QAction::triggered, this, &frmSelectHead::finish);
    layout->setMenuBar(menus);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstHeader"));
    layout->addWidget(m_list, 1);
    auto* end = new QPushButton(QStringLiteral("終了"), this);
    end->setObjectName(QStringLiteral("cmdEnd"));
    end->setAutoDefault(false);
    connect(end, &QPushButton::clicked, this, &frmSelectHead::finish);
    layout->addWidget(end, 0, Qt::AlignRight);

    // Loading fills the list with the library's headers.
    QStringList problems;
    for (const layoutedit::HeaderContentEntry& e : layoutedit::HeaderContentEntries(layoutedit::ReadHeaderLibrary(&problems)))
        m_list->addItem(e.name);
    if (!problems.isEmpty()) MessageBoxEx(problems.join(QStringLiteral("\r\n")), MB_OK | MB_ICONWARNING, windowTitle(), this);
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
