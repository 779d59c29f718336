/*
 * Shows a modal folder tree and returns the folder picked. The file system model feeds the tree,
 * and the tree's selection decides both whether the OK button is enabled and what ChosenFolder
 * returns. BrowseForFolder reads the choice only after acceptance, while the dialog still exists.
 */
#include "folder_browser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "owned_window.h"

namespace {

const QSize kSize(320, 380);

QFileSystemModel* FolderModel(QObject* parent) {
  auto* folders = new QFileSystemModel(parent);
  // Files are left out, and so are hidden folders, since QDir::Hidden is not given.
  folders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  folders->setReadOnly(true);  // no folder is made, renamed or removed here
  folders->setRootPath(QString());
  return folders;
}

QTreeView* FolderTree(QFileSystemModel* folders, QWidget* parent) {
  auto* tree = new QTreeView(parent);
  tree->setModel(folders);
  tree->setHeaderHidden(true);
  // Only the name in column 0 stays. The header has its columns only once the model is set, so
  // this follows setModel.
  for (int column = 1; column < folders->columnCount(); ++column) tree->hideColumn(column);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setSortingEnabled(true);
  // Enabling sorting sorts at once by the header's current order; this then settles it on names
  // ascending.
  tree->sortByColumn(0, Qt::AscendingOrder);
  return tree;
}

}  // namespace

FolderBrowser::FolderBrowser(QWidget* owner, const QString& startFolder)
    : QDialog(nullptr), folders_(FolderModel(this)) {
  setWindowTitle(QString::fromUtf8("Klasöre Gözat"));
  setWindowModality(Qt::ApplicationModal);
  KeepAboveOwner(*this, owner);
  resize(kSize);

  Text = new QLabel(QString::fromUtf8("Dizin Seçin"), this);
  Tree = FolderTree(folders_, this);
  Tree->setRootIndex(QModelIndex());

  auto* buttons = new QDialogButtonBox(this);
  OkButton = buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
  CancelButton = buttons->addButton(QString::fromUtf8("İptal"), QDialogButtonBox::RejectRole);
  OkButton->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The selection model came with setModel; setting another model later would replace it and lose
  // this connection.
  connect(Tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { OkButton->setEnabled(Tree->selectionModel()->hasSelection()); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Text);
  layout->addWidget(Tree);
  layout->addWidget(buttons);
  // Comes after the connection above, so that selecting the start folder enables the OK button.
  ShowStart(startFolder);
}

// The top of the tree is open. The model lists folders on a thread of its
// own and has none of them yet; asking for a path makes its items at once.
void FolderBrowser::ShowStart(const QString& startFolder) {
  Tree->expand(folders_->index(QDir::rootPath()));
  // A path that is missing or names a file leaves nothing selected and the OK button disabled.
  if (startFolder.isEmpty() || !QFileInfo(startFolder).isDir()) return;
  const QModelIndex start = folders_->index(startFolder);
  if (!start.isValid()) return;
  // Opens the folders above the start, nearest first: for /home/a that is /home, then /. The start
  // folder itself stays closed.
  for (QModelIndex above = start.parent(); above.isValid(); above = above.parent()) {
    Tree->expand(above);
  }
  // The whole row is selected because ChosenFolder asks for selectedRows, which leaves out rows
  // selected only in part.
  Tree->selectionModel()->setCurrentIndex(
      start, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  Tree->scrollTo(start);
}

QString FolderBrowser::ChosenFolder() const {
  const QModelIndexList chosen = Tree->selectionModel()->selectedRows();
  return chosen.isEmpty() ? QString() : folders_->filePath(chosen.front());
}

QString BrowseForFolder(QWidget* owner, const QString& startFolder) {
  FolderBrowser browser(owner, startFolder);
  return browser.exec() == QDialog::Accepted ? browser.ChosenFolder() : QString();
}
