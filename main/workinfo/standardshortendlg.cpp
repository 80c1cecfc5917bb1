/*
 * Asks whether an item value may be shortened and returns the number of the button pressed.
 * SetMessage has to run before DoModal, since the label is empty until then; the dialog itself
 * shortens nothing.
 */
#include "standardshortendlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CStandardShortenDlg::CStandardShortenDlg(QWidget* parent) : QDialog(parent), m_message(new QLabel(this))
{
    setWindowTitle(QStringLiteral("基準変換"));
    // No system menu: only the three answers end the question.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_message->setObjectName(QStringLiteral("static1255"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(300);

    const QString texts[3] = {QStringLiteral("はい"), QStringLiteral("全てはい"), QStringLiteral("ｷｬﾝｾﾙ")};
    const char* ids[3] = {"button1254", "button3", "button1243"};
    auto* row = new QHBoxLayout;
    row->addStretch();
    // The loop index is both the button's place and the dialog result, so the order of texts must
    // match kYes, kYesToAll and kCancel.
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QPushButton(texts[i], this);
        m_buttons[i]->setObjectName(QLatin1String(ids[i]));
        // The other buttons are not auto-default, so moving the focus to one does not make it the
        // Enter button.
        m_buttons[i]->setAutoDefault(i == kYes);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { done(i); });
        row->addWidget(m_buttons[i]);
    }
    m_buttons[kYes]->setDefault(true);
    row->addStretch();

    auto* all = new QVBoxLayout(this);
    all->addWidget(m_message, 1);
    all->addLayout(row);
}

// Item X with limit 64 gives the question with 「X」 and "64文字".
int CStandardShortenDlg::SetMessage(const QString& itemName, qint32 limit)
{
    m_itemName = itemName;
    m_limit = limit;
    // The item name goes in as a value, never as part of the pattern.
    m_message->setText(QStringLiteral("切替え前の基準項目「") + m_itemName + QStringLiteral("」の値は、\n") +
                       QString::number(m_limit) + QStringLiteral("文字に短縮されます。\nよろしいですか？"));
    return 1;
}

int CStandardShortenDlg::DoModal() { return exec(); }

// An ignored close event keeps the window open; the empty reject in the class does the same for
// Esc.
void CStandardShortenDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

#include "moc_standardshortendlg.cpp"
