/*
 * Lets the user choose how a batch album creation runs and turns the choices into a
 * BatchCreateSettings. The constructor builds radio groups whose button ids are the setting
 * values, fills the five level lists from the work's classification tree and restores four of the
 * groups from the profile. accept() goes the other way, reading the controls into the members and
 * the profile. The members hold the user's choices only after accept(); until then they keep their
 * defaults.
 */
#include "batchcreatesettingdlg.h"

#include "registry.h"
#include "treeorderphotocache.h"
#include "vidavudoc.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kProfileApp = QStringLiteral("土木ペルシモ設定値");
const QString kBatchSection = QStringLiteral("AlbumMake");
// This is entry 0 of each level list. accept() recognises an unspecified level by that index, so
// nothing may be inserted before it.
const QString kUnspecified = QStringLiteral("（特定しない）");
// The radio groups kept in the profile, by group number.
const char* const kProfileKeys[5] = {nullptr, "MakeOrder", "Dai", "Tei", "OutData"};

// Button ids follow the order of the captions, starting at 0, and are used directly as setting
// values and profile values. Reordering captions would therefore change what a saved number means.
// The box belongs to the parent and the group to the box, so Qt deletes both with the dialog.
QGroupBox* radioGroup(QWidget* parent, const QString& title, const QStringList& captions, QButtonGroup*& group)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], box);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return box;
}
}  // namespace

CBatchCreateSettingDlg::CBatchCreateSettingDlg(CVidavuDoc* doc, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("一括作成の設定"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(radioGroup(this, QString(), {QStringLiteral("現在のアルバムを作り直す"), QStringLiteral("新しいアルバムを作成する")},
                               m_groups[0]),
                    0, 0);
    grid->addWidget(
        radioGroup(this, QStringLiteral("作成順序"), {QStringLiteral("工種順"), QStringLiteral("撮影箇所順"), QStringLiteral("撮影日付順")},
                   m_groups[1]),
        1, 0);
    auto* kinds = new QGroupBox(QStringLiteral("工種"), this);
    auto* kindGrid = new QGridLayout(kinds);
    const QString captions[5] = {QStringLiteral("大分類"), QStringLiteral("区分"), QStringLiteral("工種名"), QStringLiteral("種別名"),
                                 QStringLiteral("細別名")};
    // Without a document or an album folder these stay empty, and each list offers only the
    // unspecified entry; a text can still be typed.
    std::array<QStringList, 5> names;
    if (doc && !doc->GetAlbumFolder().isEmpty()) {
        CTreeOrderPhotoCache tree;
        tree.SetDataFolder(doc->GetAlbumFolder());
        tree.ReadCategoryTreeNames(&names);
    }
    for (int i = 0; i < 5; ++i) {
        kindGrid->addWidget(new QLabel(captions[i], kinds), i, 0);
        m_levels[i] = new QComboBox(kinds);
        m_levels[i]->setEditable(true);
        // Pressing Enter in the edit part must not add the typed text as an entry, so the list
        // stays the unspecified entry followed by the tree's names.
        m_levels[i]->setInsertPolicy(QComboBox::NoInsert);
        m_levels[i]->addItem(kUnspecified);
        m_levels[i]->addItems(names[i]);
        m_levels[i]->setCurrentIndex(0);
        m_levels[i]->setMinimumWidth(220);
        kindGrid->addWidget(m_levels[i], i, 1);
    }
    grid->addWidget(kinds, 0, 1, 2, 1);
    const QString all = QStringLiteral("全ての写真");
    grid->addWidget(radioGroup(this, QStringLiteral("代表写真"),
                               {all, QStringLiteral("「代表写真」が「1」の写真"), QStringLiteral("「代表写真」が「1」以外の写真")}, m_groups[2]),
                    2, 0);
    grid->addWidget(radioGroup(this, QStringLiteral("提出頻度写真"),
                               {all, QStringLiteral("「提出頻度写真」が「1」の写真"), QStringLiteral("「提出頻度写真」が「1」以外の写真")},
                               m_groups[3]),
                    2, 1);
    grid->addWidget(radioGroup(this, QStringLiteral("電子納品"), {all, QStringLiteral("電子納品対象写真"), QStringLiteral("電子納品対象外写真")},
                               m_groups[4]),
                    3, 0);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("作成"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 3, 1, Qt::AlignBottom | Qt::AlignRight);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A recreation needs an album to recreate; before the first one only a new album is made.
    if (doc && doc->IsAlbumCreated()) {
        m_groups[0]->button(0)->setChecked(true);
    } else {
        m_groups[0]->button(1)->setChecked(true);
        m_groups[0]->button(0)->setEnabled(false);
        m_groups[0]->button(1)->setEnabled(false);
    }
    // Starts at 1 because the album choice is not kept in the profile and its key is null. A value
    // that is no number reads as 0, and a number without a button, such as 7, falls back to button
    // 0.
    for (int g = 1; g < 5; ++g) {
        const int v = GetProfileSetting(kProfileApp, kBatchSection, QString::fromLatin1(kProfileKeys[g]), QStringLiteral("0")).toInt();
        QAbstractButton* b = m_groups[g]->button(v);
        (b ? b : m_groups[g]->button(0))->setChecked(true);
    }
}

// Everything is stored before QDialog::accept() closes the dialog. Cancelling skips this, leaving
// both the settings and the profile as they were.
void CBatchCreateSettingDlg::accept()
{
    for (int i = 0; i < 5; ++i) {
        // A text typed into the edit part matches no entry and counts as specified too.
        const QString text = m_levels[i]->currentText();
        const int index = m_levels[i]->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The unspecified entry gives 0, a name from the tree 1 or more, and a typed text without
        // an entry -1. levelText is filled in each case, but BatchPhotoPasses reads it only for
        // specified levels.
        m_settings.levelSpecified[i] = index != 0;
        m_settings.levelText[i] = text;
    }
    int values[5] = {};
    for (int g = 1; g < 5; ++g) {
        // checkedId() is -1 when no button is checked; it is stored as 0, the first choice.
        values[g] = qMax(0, m_groups[g]->checkedId());
        SaveProfileSetting(kProfileApp, kBatchSection, QString::fromLatin1(kProfileKeys[g]), QString::number(values[g]));
    }
    // The order group has the ids 0 to 2, so the dialog never yields the default 3, which places
    // no photos.
    m_settings.creationOrder = values[1];
    m_settings.representative = values[2];
    m_settings.submission = values[3];
    m_settings.delivery = values[4];
    // Only m_newAlbum carries this choice; m_settings.newAlbum is not set here.
    m_newAlbum = m_groups[0]->checkedId() == 1;
    QDialog::accept();
}

#include "moc_batchcreatesettingdlg.cpp"
