/*
 * Shortens a path by trying candidate texts against the label's width, while the full path stays
 * in fullText_.
 */
#include "Pathlab.h"

#include "owned_handles.h"
#include "path_shortening.h"
#include "window_text.h"

const char* const kPathLabelClass = "STATIC";

namespace {

// The label's own font on a surface of the label.
class LabelSurface {
 public:
  explicit LabelSurface(HWND label) : dc_(label), font_(dc_.get(), FontOf(label)) {}

  int WidthOf(const std::string& text) const {
    SIZE size{};
    GetTextExtentPoint32A(dc_.get(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

 private:
  static HGDIOBJ FontOf(HWND label) {
    const auto font = reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0));
    // A control answers WM_GETFONT with null when it draws in the system font, so that one is
    // measured.
    return font != nullptr ? font : GetStockObject(SYSTEM_FONT);
  }

  // The order matters: font_ is selected into dc_, so it must be built after it and undone before
  // it.
  WindowDc dc_;
  SelectedObject font_;
};

}  // namespace

bool TPathLabel::Fits(const std::string& text) const {
  RECT client{};
  GetClientRect(label_, &client);
  // A client area starts at 0, so right is its width.
  return LabelSurface(label_).WidthOf(text) <= client.right;
}

void TPathLabel::SetCaption(const std::string& path) {
  fullText_ = path;
  const std::string shown =
      forms::ShortenedPath(path, [this](const std::string& text) { return Fits(text); });
  SetWindowTextA(label_, shown.c_str());
}

std::string TPathLabel::DisplayText() const { return WindowText(label_); }
