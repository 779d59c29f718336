// The run port of the main window: what a run may touch of TForm1.
#pragma once

#include <string>

#include "run_window.h"

class TForm1;

class Form1RunWindow : public RunWindow {
 public:
  explicit Form1RunWindow(TForm1& form) : form_(form) {}

  std::string StartButtonCaption() const override;
  void SetStartButtonCaption(const std::string& caption) override;
  void SetRunControlsEnabled(bool enabled) override;
  std::string CommentBoxText() const override;
  std::string PathCaption() const override;
  void SetPathCaption(const std::string& path) override;
  void ClearReport() override;
  void AppendReportLine(const std::string& line) override;
  void ProcessPendingMessages() override;

 private:
  TForm1& form_;
  int reportLines_ = 0;  // lines appended since the Report was last emptied
};
