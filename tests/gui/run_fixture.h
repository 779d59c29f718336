// A main window with a folder of archives to run over, its own temporary
// folder, and a record of what the window showed while the run went on.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Pathlab.h"
#include "main_window_fixture.h"
#include "maker_addresses.h"
#include "scratch_folder.h"
#include "zip_fixture.h"

// What the window showed at one processing of pending messages.
struct RunSample {
  QString caption;
  QString path;
  bool commentBox, chooseFolder, exit, about, help;
};

class RunTest : public MainWindowTest {
 protected:
  RunTest() {
    if (const char* old = std::getenv("TMPDIR")) oldTempFolder_ = old;
    UseTempFolder(temp.path() + "/");
    sampler_.setInterval(0);
    QObject::connect(&sampler_, &QTimer::timeout, [this] { Sample(); });
  }
  ~RunTest() override {
    if (oldTempFolder_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", oldTempFolder_.c_str(), 1);
    }
  }

  std::string Archive(const std::string& relative, const std::string& comment = "") {
    const std::string path = tree / relative;
    WriteFileBytes(path, StoredZip({{"belge.txt", "içerik"}}, comment));
    return path;
  }

  void TypeComment(const char* utf8) {
    form.Memo1->setFocus();
    TypeInto(form.Memo1, QString::fromUtf8(utf8));
  }

  // Presses "Başla" and records the window at every processing of messages
  // until the run is over; `duringRun` runs at each of them as well.
  void RunWithSamples() {
    sampler_.start();
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    sampler_.stop();
  }

  QStringList Report() const { return form.Memo2->toPlainText().split(u'\n'); }

  // The archives shown in the path label during the run, each once, in order.
  QStringList ShownPaths() const {
    QStringList paths;
    for (const RunSample& s : samples) {
      if (s.caption == "Dur" && (paths.isEmpty() || paths.back() != s.path)) paths << s.path;
    }
    return paths;
  }

  static std::string ExpectedComment(const std::string& boxText) {
    std::string web = MakerWebAddress;
    for (char& c : web) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return boxText + "\r\n\r\n " + web + "  Bilginin gerçek adresi ...";
  }

  ScratchFolder tree;
  ScratchFolder temp;
  std::vector<RunSample> samples;
  std::function<void()> duringRun;

 private:
  void Sample() {
    samples.push_back({form.Button4->text(), form.PathLabel1->Caption(), form.Memo1->isEnabled(),
                       form.SpeedButton1->isEnabled(), form.Button1->isEnabled(),
                       form.Button3->isEnabled(), form.Button2->isEnabled()});
    if (duringRun) duringRun();
  }

  QTimer sampler_;
  std::string oldTempFolder_;
};
