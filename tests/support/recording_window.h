// A run port that records everything the run does to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "run_window.h"

class RecordingWindow : public RunWindow {
 public:
  std::string caption = "Başla";
  std::string commentBox;
  std::string pathCaption;
  bool controlsEnabled = true;
  std::vector<std::string> report;
  std::vector<std::string> pathCaptions;  // every caption set, in order
  int reportClears = 0;
  int processings = 0;
  std::vector<std::string> leftovers;  // every NoteLeftover, in order
  // Runs inside every processing of pending messages, as a user's click would.
  std::function<void(RecordingWindow&)> onProcess;

  std::string StartButtonCaption() const override { return caption; }
  void SetStartButtonCaption(const std::string& text) override { caption = text; }
  void SetRunControlsEnabled(bool enabled) override { controlsEnabled = enabled; }
  std::string CommentBoxText() const override { return commentBox; }
  std::string PathCaption() const override { return pathCaption; }
  void SetPathCaption(const std::string& path) override;
  void ClearReport() override;
  void AppendReportLine(const std::string& line) override { report.push_back(line); }
  void ProcessPendingMessages() override;
  void NoteLeftover(const std::string& path) override { leftovers.push_back(path); }
};
