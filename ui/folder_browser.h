// The folder browser of "Dizin Seç": the whole folder tree from its top,
// nothing preselected, folders only, no new folder. It keeps no history and
// writes no settings.
#pragma once

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

class FolderBrowser : public QDialog {
 public:
  // Modal for the whole application and kept above `owner`, which is no Qt
  // parent: the owner is disabled while the browser is open.
  explicit FolderBrowser(QWidget* owner);

  // The chosen folder's full path; the root keeps its closing separator.
  QString ChosenFolder() const;

  QLabel* Text;
  QTreeView* Tree;
  QPushButton* OkButton;
  QPushButton* CancelButton;

 private:
  QFileSystemModel* folders_;
};

// Shows the browser and waits for it: the chosen folder, or an empty string
// when the user cancels.
QString BrowseForFolder(QWidget* owner);
