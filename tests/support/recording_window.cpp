/*
 * Keeps a trace of captions, clears and processings; each processing is counted before the hook
 * runs.
 */
#include "recording_window.h"

void RecordingWindow::SetPathCaption(const std::string& path) {
  pathCaption = path;
  pathCaptions.push_back(path);
}

void RecordingWindow::ClearReport() {
  report.clear();
  ++reportClears;
}

void RecordingWindow::ProcessPendingMessages() {
  ++processings;
  if (onProcess) onProcess(*this);
}
