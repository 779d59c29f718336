/*
 * Describes the Help window, a read-only memo above one wide button, as a Form that is built at
 * the first call and then shared by reference.
 */
#include "form4_layout.h"

#include "help_text.h"
#include "window_font.h"

namespace forms {

namespace {

Form MakeLayout() {
  Form form{
      .name = "Form4",
      .className = "TForm4",
      .caption = "Zelvora",
      .clientSize = {479, 306},
      .borderStyle = BorderStyle::Dialog,
      .borderIcons = {.systemMenu = true, .minimize = false, .maximize = false},
      .position = Position::PrimaryScreenCentre,
      .font = WindowFont(),
  };
  // Both controls span 6 to 473 of the 479 pixel width, leaving 6 on each side. MemoFont's white
  // text relies on the dark background colour set here.
  form.controls = {
      // First and only control in the focus order.
      {.name = "Memo1",
       .kind = ControlKind::Memo,
       .rect = {6, 8, 467, 249},
       .font = MemoFont(),
       .colour = Rgb(0, 128, 128),
       .focus = {0, true},
       .memo = {.lines = HelpLines(),
                .readOnly = true,
                .centred = true,
                .verticalScrollBar = true,
                .wordWrap = true}},
      {.name = "SpeedButton1",
       .kind = ControlKind::SpeedButton,
       .caption = "Tamam",
       .rect = {6, 266, 467, 35},
       .flat = true},
  };
  return form;
}

}  // namespace

const Form& TForm4Layout() {
  static const Form layout = MakeLayout();
  return layout;
}

}  // namespace forms
