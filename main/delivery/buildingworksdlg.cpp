/*
 * Collects the choices for a building-works submission, remembers them and runs the writer on the
 * album folder. The constructor builds the controls and ends with OnInitDialog, which fills them
 * from the document's saved settings or else from the output profile. accept then works in a fixed
 * order: check the destination and volume size, save the settings, test the free space, ask about
 * old output, run the writer and delete leftovers. Rows the writer reports as errors reach
 * COutputErrorListDlg through a callback, which shows them in a modal grid.
 */
#include "buildingworksdlg.h"

#include "albumsettingsfile.h"
#include "buildingworkswriter.h"
#include "deliveryoutputdlg.h"
#include "deliveryoutputsettings.h"
#include "deliveryxmlwriter.h"
#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "numcombobox.h"
#include "programfolder.h"
#include "resourcestrings.h"
#include "vidavudoc.h"

#include <QFileInfo>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The document may be null: the needed size then counts no album, the controls start from the
// output profile, and the writer gets an empty album folder.
CSubmissionOutputDlg::CSubmissionOutputDlg(CVidavuDoc* doc, CItemDefinitionTable* definitions, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_definitions(definitions)
{
    setObjectName(QStringLiteral("1129"));
    setWindowTitle(QStringLiteral("提出データの作成"));
    auto* layout = new QVBoxLayout(this);

    static const int ids[5] = {1336, 1337, 1338, 1339, 1340};
    m_destination = new CDeliveryDestination(this, QStringLiteral("成果品の出力先を指定して下さい。"), ids);
    m_destination->caseInsensitive = true;
    m_destination->spaceOfDestination = true;
    // The callback can be asked before the viewer check box exists, because the destination block
    // is built first. m_viewer is null until then and counts as not ticked.
    m_destination->neededBytes = [this] { return NeededBytes(m_viewer && m_viewer->isChecked()); };
    layout->addWidget(m_destination->MakePlaceGroup(this));

    auto* output = new QGroupBox(QStringLiteral("出力設定"), this);
    auto* outputLayout = new QVBoxLayout(output);
    auto* treeGroup = new QGroupBox(QStringLiteral("対象ツリー"), output);
    auto* treeLayout = new QHBoxLayout(treeGroup);
    m_categoryTree = new QRadioButton(QStringLiteral("工種仕分けツリー"), treeGroup);
    m_customTree = new QRadioButton(QStringLiteral("カスタム仕分けツリー"), treeGroup);
    treeLayout->addWidget(m_categoryTree);
    treeLayout->addWidget(m_customTree);
    treeLayout->addStretch(1);
    outputLayout->addWidget(treeGroup);
    auto* textGroup = new QGroupBox(QStringLiteral("説明文"), output);
    auto* textLayout = new QVBoxLayout(textGroup);
    m_folderNames = new QCheckBox(QStringLiteral("説明文に仕分けフォルダ名称を出力する"), textGroup);
    m_itemNames = new QCheckBox(QStringLiteral("項目名も一緒に出力する ( 「工種：」「種別：」「細別：」等 )"), textGroup);
    textLayout->addWidget(m_folderNames);
    textLayout->addWidget(m_itemNames);
    outputLayout->addWidget(textGroup);
    layout->addWidget(output);

    auto* options = new QGroupBox(QStringLiteral("オプション設定"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    const SplitAndViewerControls splitAndViewer = AddSplitAndViewerGroups(options, optionsLayout, QStringLiteral("Orlavueを一緒に出力する"));
    m_split = splitAndViewer.split;
    m_mediaSize = splitAndViewer.mediaSize;
    m_viewer = splitAndViewer.viewer;
    layout->addWidget(options);

    const std::pair<QWidget*, int> named[] = {{m_categoryTree, 1016}, {m_customTree, 1017}, {m_folderNames, 1344}, {m_itemNames, 1345},
                                              {m_split, 1341},        {m_mediaSize, 1342},  {m_viewer, 1343}};
    for (const auto& [w, id] : named) w->setObjectName(QString::number(id));

    AddOkCancelRow(this, layout, &m_ok, &m_cancel);
    EnterMovesOn(this, m_ok, m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &CSubmissionOutputDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_split, &QCheckBox::toggled, m_mediaSize, &QWidget::setEnabled);
    connect(m_folderNames, &QCheckBox::toggled, m_itemNames, &QWidget::setEnabled);
    // The viewer tick is an input of neededBytes, so a change of it makes the destination block's
    // figure out of date.
    connect(m_viewer, &QCheckBox::toggled, m_destination, &CDeliveryDestination::RefreshNeededSpace);

    // Has to come last: it sets controls made above and relies on the connections already being in
    // place.
    OnInitDialog();
}

CSubmissionOutputDlg::~CSubmissionOutputDlg() = default;

qint64 CSubmissionOutputDlg::NeededBytes(bool withViewer) const
{
    qint64 bytes = m_doc ? GetAllocatedSize(CFilePath(m_doc->GetAlbumFolder())) : 0;
    if (withViewer) bytes += GetAllocatedSize(CFilePath(BuildingWorksViewerFile()));
    return bytes;
}

void CSubmissionOutputDlg::OnInitDialog()
{
    const DeliveryOutputValues saved = m_doc ? DeliveryOutputValues::From(m_doc->DeliveryOutputSettings()) : DeliveryOutputValues();
    // Two levels of saved settings: own means this dialog has saved to the document before, any
    // also accepts a save made by the XML output. The path, split, capacity and viewer are shared
    // by both outputs and follow any; the tree and the explanation options follow own. A document
    // with only XmlOutputSaved set therefore gives its path, while the tree comes from the
    // profile.
    const bool own = saved.BuildingOutputSaved != 0;
    const bool any = own || saved.XmlOutputSaved != 0;
    const auto pick = [](bool fromDoc, const QString& docValue, const QString& key) { return fromDoc ? docValue : outputprofile::text(key); };

    QString path = pick(any, saved.OutputPath, QStringLiteral("Path"));
    if (path.isEmpty()) path = DefaultDeliveryDestination();
    m_destination->SetText(path);
    m_destination->RefreshDriveInfo();

    // Only 0 selects the category tree; any other stored number selects the custom tree.
    const int tree = own ? saved.OutputTargetTree : outputprofile::number(QStringLiteral("TargetTree"), 3);
    (tree == 0 ? m_categoryTree : m_customTree)->setChecked(true);
    const int folderNames = own ? saved.OutputFolderNames : outputprofile::number(QStringLiteral("OutConstInfo"), 0);
    const int itemNames = own ? saved.OutputItemNames : outputprofile::number(QStringLiteral("OutConstTitle"), 0);
    m_folderNames->setChecked(folderNames != 0);
    m_itemNames->setChecked(itemNames != 0);
    // Set directly because toggled is not emitted when the box was already unticked: with
    // folderNames 0 the connection alone would leave the item names enabled.
    m_itemNames->setEnabled(folderNames != 0);

    // pick works on text, so saved numbers are turned into strings first: a saved 1 becomes "1"
    // and ticks the box, and any other text leaves it clear.
    ShowSplitAndViewer({m_split, m_mediaSize, nullptr, m_viewer},
                       pick(any, QString::number(saved.OutputSplit), QStringLiteral("データ分割")) == QStringLiteral("1"),
                       pick(any, saved.OutputMediaCapacity, QStringLiteral("選択メディア容量")),
                       pick(any, QString::number(saved.OutputViewer), QStringLiteral("XMLビューア")) == QStringLiteral("1"),
                       QFileInfo(BuildingWorksViewerFile()).isFile());
    m_outputFolderName = DeliveryOutputFolderName();
}

void CSubmissionOutputDlg::accept()
{
    CFilePath full(m_destination->edit()->text());
    full.MakeFullPath();
    const QString destination = full.text();
    const QString root = CombinePath(full, CFilePath(m_outputFolderName)).text();
    if (!m_destination->CheckOutputRoot(root, m_doc ? m_doc->GetAlbumFolder() : QString(), false, this)) return;
    if (m_split->isChecked() && !CheckVolumeSize(m_mediaSize, false, this)) return;

    // Settings.
    DeliveryOutputValues v = m_doc ? DeliveryOutputValues::From(m_doc->DeliveryOutputSettings()) : DeliveryOutputValues();
    // The path is remembered as typed, while the checks and the writer use the full path made from
    // it.
    v.OutputPath = m_destination->edit()->text();
    outputprofile::setText(QStringLiteral("Path"), v.OutputPath);
    v.OutputTargetTree = m_categoryTree->isChecked() ? 0 : 3;
    v.OutputFolderNames = m_folderNames->isChecked() ? 1 : 0;
    v.OutputItemNames = m_itemNames->isChecked() ? 1 : 0;
    v.OutputSplit = m_split->isChecked() ? 1 : 0;
    outputprofile::setNumber(QStringLiteral("TargetTree"), v.OutputTargetTree);
    outputprofile::setNumber(QStringLiteral("OutConstInfo"), v.OutputFolderNames);
    outputprofile::setNumber(QStringLiteral("OutConstTitle"), v.OutputItemNames);
    outputprofile::setText(QStringLiteral("データ分割"), QString::number(v.OutputSplit));
    v.OutputMediaCapacity = StoreVolumeSize(m_mediaSize, m_split->isChecked());
    v.OutputViewer = m_viewer->isChecked() ? 1 : 0;
    outputprofile::setText(QStringLiteral("XMLビューア"), QString::number(v.OutputViewer));
    // Makes the next OnInitDialog take the tree and the explanation options from the document
    // instead of the profile.
    v.BuildingOutputSaved = 1;
    // The settings are stored before the space test and the question about old output, so the
    // choices are kept even when no run follows.
    if (m_doc) v.To(&m_doc->DeliveryOutputSettings());

    // The album folder must fit; exactly as much free space as needed is enough.
    if (GetUsableFreeSpace(CFilePath(destination), NeededBytes(false), false) < 0) {
        MessageBoxId(IDS_DISK_SPACE_SHORT, MB_OK, {}, this);
        m_destination->edit()->setFocus();
        return;
    }
    // The earlier set stays until the new one stands: the writer puts its volumes in place of the
    // earlier ones only once the whole set is written, and what else the folder held goes after
    // that. A run that fails or is stopped leaves the folder as it was.
    QStringList earlier;
    if (ConfirmOldOutput(root, this, &earlier) != 1) return;

    CBuildingDelivWriter writer(m_doc ? m_doc->GetAlbumFolder() : QString(), m_definitions, this);
    writer.SetOutputRoot(root);
    writer.SetTargetTree(m_categoryTree->isChecked() ? 0 : 3);
    // The item names box keeps its tick while disabled, so the folder names are tested as well.
    // The settings above store the tick itself, which brings it back next time.
    writer.SetDescriptionOptions(m_folderNames->isChecked(), m_folderNames->isChecked() && m_itemNames->isChecked());
    // The capacity is in units of a million bytes: "700" gives 700000000. The 64-bit conversion
    // matters, since 4700 gives 4700000000, more than an int holds. Text that is not a number
    // gives 0.
    writer.SetVolumeSplit(m_mediaSize->currentText().trimmed().toLongLong() * 1000000, m_split->isChecked());
    writer.SetViewerOutput(m_viewer->isChecked());
    // The list dialog borrows the address of rows, which stays valid because exec returns before
    // the callback does.
    writer.SetErrorRowsView([this](const QList<OutputErrorRow>& rows) {
        COutputErrorListDlg list(this);
        list.SetErrorRows(&rows);
        list.exec();
    });
    const CBuildingDelivWriter::Result result = writer.Run();
    // Recorded before the early return, so that lastResult also tells of a failed or cancelled
    // run.
    m_lastResult = int(result);
    // A run that put nothing in place leaves the dialog open; the writer said why.
    if (result == CBuildingDelivWriter::Result::Failed || result == CBuildingDelivWriter::Result::Cancelled) return;
    // With no photos the old content is left alone, but the dialog still closes.
    if (result != CBuildingDelivWriter::Result::NoPhotos) {
        QStringList rest;
        for (const QString& name : std::as_const(earlier))
            if (!CDeliveryXmlWriter::IsVolumeFolderName(name) && !name.startsWith(QStringLiteral(".deliver-"))) rest << name;
        // A failed deletion only warns, since the new output is already in place, and the dialog
        // closes as usual.
        if (!DeleteOutputEntries(root, rest))
            MessageBoxEx(QStringLiteral("古いデータを削除できませんでした。\n") + root, MB_OK | MB_ICONWARNING, {}, this);
    }
    QDialog::accept();
}

// ---- COutputErrorListDlg -------------------------------------------------------------------

COutputErrorListDlg::COutputErrorListDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("321"));
    setWindowTitle(QStringLiteral("データ出力エラー結果一覧"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("1343"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("フォルダパス"), QStringLiteral("内容")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(box);
    resize(900, 320);
}

// The list must stay alive until the dialog has been shown. Setting it while the dialog is visible
// changes nothing in the grid before the next show event.
void COutputErrorListDlg::SetErrorRows(const QList<OutputErrorRow>* rows) { m_rows = rows; }

void COutputErrorListDlg::showEvent(QShowEvent* e)
{
    // The row count comes first because setItem needs an existing row. A null list gives an empty
    // grid. Each show event fills the grid again, and the table deletes the items that are
    // replaced.
    m_grid->setRowCount(m_rows ? int(m_rows->size()) : 0);
    if (m_rows)
        for (int i = 0; i < m_rows->size(); ++i) {
            const OutputErrorRow& r = m_rows->at(i);
            m_grid->setItem(i, 0, new QTableWidgetItem(r.Name));
            m_grid->setItem(i, 1, new QTableWidgetItem(r.FolderPath));
            m_grid->setItem(i, 2, new QTableWidgetItem(r.Message));
        }
    m_grid->resizeColumnsToContents();
    QDialog::showEvent(e);
}

#include "moc_buildingworksdlg.cpp"
