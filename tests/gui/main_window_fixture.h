// A main window on the offscreen platform with the program-wide values of a
// fresh start, and its outside world replaced by recorders.
#pragma once

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

#include "Pathlab.h"
#include "Unit1.h"
#include "program_values.h"

// Types text into a widget key by key. QTest::keyClicks knows ASCII only.
inline void TypeInto(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

struct ShownMessage {
  QMessageBox::Icon icon;
  QString text;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    ChosenFolder.clear();
    CommentText.clear();
    StopRequested = false;
    RunCounters = TRunCounters{};
    FirstMemoClick = true;
    Form1 = &form;
    form.BrowseForFolder = [this] {
      ++browses;
      windowEnabledWhileBrowsing = form.isEnabled();
      return nextFolder;
    };
    form.ShowMessage = [this](QMessageBox::Icon icon, const QString& text) {
      messages.push_back({icon, text});
    };
    form.show();
    QApplication::processEvents();
  }
  ~MainWindowTest() override { Form1 = nullptr; }

  // Chooses a folder through "Dizin Seç", as the user would.
  void ChooseFolder(const QString& folder) {
    nextFolder = folder;
    form.SpeedButton1->click();
  }

  TForm1 form;
  QString nextFolder;  // what the folder browser answers; empty is a cancel
  int browses = 0;
  bool windowEnabledWhileBrowsing = true;
  std::vector<ShownMessage> messages;
};
