// The self-closing handles of the file layer, the same on every platform.
#include "file_layer_native.h"

namespace platform {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    native_ = other.Release();
  }
  return *this;
}

ErrorCode File::Close() {
  if (!IsOpen()) return kErrorSuccess;
  return native::CloseFile(Release());
}

OpenedArchive::~OpenedArchive() {
  file_.Close();
  if (!path_.empty()) native::RestoreArchiveAttributes(path_, saved_);
}

void TempCopy::RollBack() {
  file_.Close();
  if (!committed_ && !path_.empty()) RemoveFile(path_);
  path_.clear();
}

void TempCopy::Start(bool beside) {
  RollBack();
  beside_ = beside;
  committed_ = false;
}

void TempCopy::MarkCommitted() {
  committed_ = true;
  path_.clear();
  file_.Close();
}

}  // namespace platform
