/*
 * Describes the About window as plain data: MakeLayout fills a Form and lists its controls, and
 * TForm3Layout hands out one shared copy. Small helpers build the fonts and labels that repeat.
 * Controls name their parent by string, so "GroupBox1" must match the group box's own name.
 */
#include "form3_layout.h"

#include <string>

#include "about_note.h"
#include "maker_addresses.h"
#include "size_grip.h"
#include "window_font.h"

namespace forms {

namespace {

// "Comic Sans MS", bold, in the Turkish character set.
Font TitleFont(int pointSize, int characterHeight) {
  // The two sizes state the same thing and must agree at 96 dots per inch: 13 points are 13 * 96 /
  // 72 = 17.3, so 17 pixels, and 12 points are 16.
  Font font;
  font.face = "Comic Sans MS";
  font.pointSize = pointSize;
  font.characterHeight = characterHeight;
  font.bold = true;
  font.characterSet = CharacterSet::Turkish;
  return font;
}

// Underlined blue, as a link label's constructor makes it.
Font LinkFont() {
  Font font = WindowFont();
  font.underline = true;
  font.colour = Rgb(0, 0, 255);
  return font;
}

std::string WithoutHttpPrefix(const std::string& address) {
  const std::string prefix = "http://";
  return address.compare(0, prefix.size(), prefix) == 0 ? address.substr(prefix.size()) : address;
}

Control TextLabel(const char* name, const char* parent, const char* caption, Rect rect,
                  Anchors anchors) {
  return {.name = name,
          .kind = ControlKind::Label,
          .parent = parent,
          .caption = caption,
          .rect = rect,
          .anchors = anchors,
          .sizedToText = true};
}

Control LinkLabel(const char* name, const char* caption, Rect rect, LinkSettings link) {
  return {.name = name,
          .kind = ControlKind::LinkLabel,
          .caption = caption,
          .rect = rect,
          .anchors = kLeftBottom,
          .font = LinkFont(),
          .sizedToText = true,
          .link = std::move(link)};
}

Form MakeLayout() {
  // Outer less client size is 8 by 27 for both the starting and the minimum size, so change them
  // in pairs.
  Form form{
      .name = "Form3",
      .className = "TForm3",
      .caption = "Zelvora",
      .outerSize = {394, 260},
      .clientSize = {386, 233},
      .minimumOuterSize = {383, 260},
      .minimumClientSize = {375, 233},
      .borderStyle = BorderStyle::Sizeable,
      .borderIcons = {.systemMenu = false, .minimize = false, .maximize = false},
      .position = Position::DesktopCentre,
      .font = WindowFont(),
  };
  // Built ahead of the list because their fonts are set afterwards; the list copies them, so later
  // changes to label1 or label2 would not reach the form.
  Control label1 = TextLabel("Label1", "GroupBox1", "Zelvora", {109, 17, 0, 25}, kLeftTop);
  label1.font = TitleFont(13, 17);
  Control label2 = TextLabel("Label2", "GroupBox1", "v 1.0", {302, 45, 42, 23}, kLeftTop);
  label2.font = TitleFont(12, 16);

  // The size grip ends at 370 + 16 = 386 and 216 + 17 = 233, exactly the client corner. The OK
  // button ends at 295 + 74 = 369, one pixel short of the grip.
  form.controls = {
      {.name = "GroupBox1",
       .kind = ControlKind::GroupBox,
       .rect = {8, 4, 368, 177},
       .anchors = kAllFour,
       .focus = {0, false}},
      {.name = "Image2",
       .kind = ControlKind::Picture,
       .parent = "GroupBox1",
       .rect = {16, 27, 74, 83},
       .picture = Picture::AboutPicture,
       .stretched = true},
      label1,
      label2,
      TextLabel("Label6", "GroupBox1", "Her ihtimale karşı Not :", {104, 75, 106, 13}, kLeftTop),
      // The only control that takes the keyboard focus.
      {.name = "Memo1",
       .kind = ControlKind::Memo,
       .parent = "GroupBox1",
       .rect = {102, 93, 256, 73},
       .anchors = kAllFour,
       .colour = System(SystemColour::Menu),
       .focus = {0, true},
       .memo = {.lines = AboutNoteLines(),
                .readOnly = true,
                .verticalScrollBar = true,
                .wordWrap = true}},
      TextLabel("Label3", nullptr, "Site :", {10, 193, 24, 13}, kLeftBottom),
      LinkLabel("RUrllabel1", MakerWebAddress, {37, 191, 0, 13},
                {.urlType = TUrlType::Http, .url = WithoutHttpPrefix(MakerWebAddress)}),
      TextLabel("Label4", nullptr, "Posta :", {10, 208, 33, 13}, kLeftBottom),
      LinkLabel("RUrllabel2", MakerMailAddress, {47, 207, 0, 13},
                {.urlType = TUrlType::Mail, .url = MakerMailAddress, .mailSubject = ""}),
      {.name = "SpeedButton1",
       .kind = ControlKind::SpeedButton,
       .caption = "OK",
       .rect = {295, 196, 74, 26},
       .anchors = kRightBottom},
      SizeGrip({370, 216, 16, 17}),
  };
  return form;
}

}  // namespace

const Form& TForm3Layout() {
  // Built at the first call and kept until the program ends, so callers may hold the reference.
  static const Form layout = MakeLayout();
  return layout;
}

}  // namespace forms
