// The self-closing handles of the file layer, the same on every platform.
#include "file_layer_native.h"
#include "folder_listing_native.h"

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
  // A copy beside its archive leaves its bare name, relative to the folder.
  if (!committed_ && !path_.empty() && !native::RemoveCopy(folder_, path_)) leftover_ = path_;
  path_.clear();
  folder_.Close();
}

void TempCopy::Start(bool beside) {
  RollBack();
  leftover_.clear();
  beside_ = beside;
  committed_ = false;
  archiveHadNoAttributes_ = false;
}

void TempCopy::MarkCommitted() {
  committed_ = true;
  path_.clear();
  file_.Close();  // the copy is the archive now: a failed close changes nothing
  folder_.Close();
}

Folder::Folder(Folder&& other) noexcept : state_(other.state_), identity_(other.identity_) {
  other.state_ = nullptr;
}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    Close();
    state_ = other.state_;
    identity_ = other.identity_;
    other.state_ = nullptr;
  }
  return *this;
}

void Folder::Close() {
  if (state_ == nullptr) return;
  native::CloseFolder(state_);
  state_ = nullptr;
}

}  // namespace platform
