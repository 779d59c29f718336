// The folder browser of "Dizin Seç": the whole folder tree from its top,
// which is open, folders only, no new folder. It opens at the folder chosen
// last, when there is one, else with nothing selected. It writes no settings.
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
  // `startFolder`, when it names a folder, is selected and shown.
  explicit FolderBrowser(QWidget* owner, const QString& startFolder = QString());

  // The chosen folder's full path; the root keeps its closing separator.
  QString ChosenFolder() const;

  QLabel* Text;
  QTreeView* Tree;
  QPushButton* OkButton;
  QPushButton* CancelButton;

 private:
  void ShowStart(const QString& startFolder);

  QFileSystemModel* folders_;
};

// Shows the browser and waits for it: the chosen folder, or an empty string
// when the user cancels.
QString BrowseForFolder(QWidget* owner, const QString& startFolder = QString());
