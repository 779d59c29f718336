/*
 * Builds a native window from a form description and runs its layout, colours, clicks, pages and
 * focus. Build creates the frame, then adds each control to the parallel lists nodes_ and
 * controls_, so one index addresses both. The description is kept by pointer and must outlive its
 * use here. The window's user data leads messages back to the object: WindowProcedure looks it up
 * and HandleMessage answers, calling PlaceControls on a resize and ShowPage on a tab change.
 * RouteKeyboard finds the form that a key message belongs to and handles Tab and Enter for it.
 */
#include "form_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "application_icon.h"
#include "focus_chain.h"
#include "owned_handles.h"
#include "picture_control.h"
#include "speed_button.h"
#include "window_fonts.h"
#include "window_pictures.h"

namespace {

// The classes of the windows: the main window's shows the application icon;
// a window with a fixed dialog frame or without a system menu shows none in
// its caption, so its class has none to offer.
struct FormClass {
  const char* name;
  bool icon;
};
const FormClass kFormClasses[] = {
    {"ZelvoraForm", true},
    {"ZelvoraDialogForm", false},
};

const FormClass& ClassFor(const forms::Form& layout) {
  const bool icon =
      layout.borderIcons.systemMenu && layout.borderStyle != forms::BorderStyle::Dialog;
  return kFormClasses[icon ? 0 : 1];
}

bool IsFormClass(const char* name) {
  for (const FormClass& formClass : kFormClasses) {
    if (lstrcmpA(name, formClass.name) == 0) return true;
  }
  return false;
}

void RegisterClasses() {
  static std::vector<WindowClass> registered;
  // The filled static list marks the classes as registered, so later forms return here.
  if (!registered.empty()) return;
  INITCOMMONCONTROLSEX common{sizeof common, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  RegisterSpeedButtonClass();
  RegisterPictureClass();
  RegisterLinkLabelClass();
  for (const FormClass& formClass : kFormClasses) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Anchored controls move on every resize: the whole face is drawn again.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    // Messages sent while the window is being created get default handling; CreateFrame swaps in
    // WindowProcedure once the user data points to the object.
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    if (formClass.icon) {
      windowClass.hIcon = ApplicationIcon(GetSystemMetrics(SM_CXICON));
      windowClass.hIconSm = ApplicationIcon(GetSystemMetrics(SM_CXSMICON));
    }
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour stands in for a brush when 1 is added to its index, which keeps index 0
    // apart from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = formClass.name;
    registered.emplace_back(windowClass);
  }
}

// User data is read only from windows of the form classes, since other windows may keep something
// else there. The result is also null before CreateFrame has stored the object and after the
// destructor has cleared it, so callers must check it.
FormWindow* FormOf(HWND window) {
  if (window == nullptr) return nullptr;
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (!IsFormClass(name)) return nullptr;
  return reinterpret_cast<FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LayoutSize ClientSizeOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
  return {client.right, client.bottom};
}

COLORREF SystemColour(forms::SystemColour colour) {
  switch (colour) {
    case forms::SystemColour::Menu:
      return GetSysColor(COLOR_MENU);
    case forms::SystemColour::WindowText:
      return GetSysColor(COLOR_WINDOWTEXT);
    // The remaining values, Parent included, give the button face colour.
    default:
      return GetSysColor(COLOR_BTNFACE);
  }
}

HFONT FontOf(const forms::Font& font) {
  FontLook look;
  look.face = font.face.c_str();
  look.pixelHeight = font.characterHeight;
  look.bold = font.bold;
  look.underline = font.underline;
  return FontFor(look);
}

SIZE TextSize(HWND window, HFONT font, const std::string& text) {
  const WindowDc dc(window);
  // Declared after `dc` and so destroyed before it, while the device context still exists.
  const SelectedObject selected(dc.get(), font);
  SIZE size{};
  GetTextExtentPoint32A(dc.get(), text.data(), static_cast<int>(text.size()), &size);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc.get(), &metrics);
  // The height is the font's full line height and does not depend on the characters in the text.
  size.cy = metrics.tmHeight;
  return size;
}

std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // CR LF stands between lines only: two lines get one, a single line or an empty list none.
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

DWORD MemoStyle(const forms::MemoSettings& memo) {
  DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP;
  if (memo.readOnly)
    style |= ES_READONLY;
  else
    style |= ES_WANTRETURN;
  if (memo.centred) style |= ES_CENTER;
  if (memo.verticalScrollBar) style |= WS_VSCROLL;
  // ES_AUTOHSCROLL stops the edit from breaking long lines at its right edge, so the user needs
  // the horizontal bar to reach their ends.
  if (!memo.wordWrap) style |= ES_AUTOHSCROLL | WS_HSCROLL;
  return style;
}

}  // namespace

// The link labels go while their windows still exist. Clearing the user data makes the messages
// that DestroyWindow sends take the default path instead of reaching an object that is being
// destroyed. The remaining members, the brushes among them, are destroyed after this body and so
// outlast the window.
FormWindow::~FormWindow() {
  linkLabels_.clear();
  if (window_ != nullptr) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

// The order matters: controls need window_ as their parent, stacking and focus order need the
// finished handles, and the tabs must be in before PlaceControls asks a tab control for its page
// area.
void FormWindow::Build(const forms::Form& layout, HWND owner) {
  RegisterClasses();
  layout_ = &layout;
  CreateFrame(layout, owner);
  for (const forms::Control& control : layout.controls) AddControl(control);
  for (const Built& control : controls_) {
    if (control.layout->kind == forms::ControlKind::PageControl) {
      const std::vector<const forms::Control*> pages = layout.ChildrenOf(control.layout->name);
      // The first page is shown unless activePage names another. Tabs are inserted in ChildrenOf
      // order, so a tab's index is also its page's index there; ShowPage and ActivePage rely on
      // that.
      int active = 0;
      for (size_t i = 0; i < pages.size(); ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // The struct wants a pointer to non-const text, but inserting an item only reads it.
        item.pszText = const_cast<char*>(pages[i]->caption.c_str());
        SendMessageA(control.handle, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
        if (control.layout->activePage != nullptr &&
            std::strcmp(pages[i]->name, control.layout->activePage) == 0) {
          active = static_cast<int>(i);
        }
      }
      ShowPage(control.layout->name, active);
    }
  }
  StackByDepth();
  for (const forms::Control* control : forms::FocusChain(layout)) {
    // A control without a window, such as a tab sheet, gives null and stays out of the Tab order.
    if (HWND handle = Control(control->name)) focusOrder_.push_back(handle);
  }
  // The frame got its size before there was anything to place, so the first placement is made here
  // and not left to a WM_SIZE.
  PlaceControls();
}

void FormWindow::CreateFrame(const forms::Form& layout, HWND owner) {
  // An owned window is a pop-up with a caption, as the system's dialogs are;
  // window managers under wine then treat it as a dialog of its owner.
  DWORD style = owner != nullptr ? WS_POPUP | WS_CAPTION : WS_CAPTION;
  DWORD exStyle = 0;
  if (layout.borderStyle == forms::BorderStyle::Sizeable) style |= WS_THICKFRAME;
  if (layout.borderStyle == forms::BorderStyle::Dialog) exStyle |= WS_EX_DLGMODALFRAME;
  if (layout.borderIcons.systemMenu) style |= WS_SYSMENU;
  if (layout.borderIcons.minimize) style |= WS_MINIMIZEBOX;
  if (layout.borderIcons.maximize) style |= WS_MAXIMIZEBOX;
  LayoutSize outer{layout.outerSize.width, layout.outerSize.height};
  // Width 0 means that no outer size is given, and the frame is computed around the client size.
  // The style must be complete by now, because it decides the border widths. If 0, 0, 300, 200
  // becomes -3, -22, 303, 203, the outer size is 306 by 225.
  if (outer.width == 0) {
    RECT frame{0, 0, layout.clientSize.width, layout.clientSize.height};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    outer = {frame.right - frame.left, frame.bottom - frame.top};
  }
  minimumOuter_ = {layout.minimumOuterSize.width, layout.minimumOuterSize.height};
  designedClient_ = {layout.clientSize.width, layout.clientSize.height};
  window_ = CreateWindowExA(exStyle, ClassFor(layout).name, layout.caption.c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, outer.width, outer.height, owner, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  // The user data is stored before the procedure is swapped, so the first message to reach
  // WindowProcedure finds its form.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProcedure));
}

void FormWindow::AddControl(const forms::Control& control) {
  // IndexOf sees only the controls added so far, so a parent must come earlier in the description.
  // A name not found gives -1, and the control is then laid out against the window itself.
  const int parent = control.parent == nullptr ? -1 : IndexOf(control.parent);
  LayoutNode node;
  node.parent = parent;
  node.designed = {control.rect.left, control.rect.top, control.rect.width, control.rect.height};
  node.anchors = {control.anchors.left, control.anchors.top, control.anchors.right,
                  control.anchors.bottom};
  node.minimum = {control.minimumSize.width, control.minimumSize.height};
  // A tab sheet fills its page control whatever the description says.
  node.fillsParent = control.fillsParent || control.kind == forms::ControlKind::TabSheet;
  const HFONT font = FontOf(control.font ? *control.font : layout_->font);
  // The measured size replaces the designed one before the node is stored, so the layout works
  // with the size the text takes in this font.
  if (control.sizedToText) {
    const SIZE size = TextSize(window_, font, control.caption);
    node.designed.width = size.cx;
    node.designed.height = size.cy;
  }
  nodes_.push_back(node);
  // Both entries are in place before the window is created, because CreateControlWindow reads the
  // last node's rectangle and counts controls_ for the id. A tab sheet keeps its entry with a null
  // handle, so the indexes stay equal and its children can still be laid out in it.
  controls_.push_back({&control, nullptr});
  const HWND handle = CreateControlWindow(control, parent);
  controls_.back().handle = handle;
  if (handle == nullptr) return;
  SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (!control.enabled) EnableWindow(handle, FALSE);

  // The background: the control's own colour, or its parents' up to the window's.
  const forms::Control* owner = &control;
  while (owner != nullptr && owner->colour.system == forms::SystemColour::Parent) {
    owner = owner->parent == nullptr ? nullptr : layout_->Find(owner->parent);
  }
  const forms::Colour background = owner != nullptr ? owner->colour : layout_->colour;
  // Unlike the background, the text colour is not taken from the parents: it comes from the
  // control's font or, without one, from the form's.
  const forms::Colour text = (control.font ? *control.font : layout_->font).colour;
  SetColours(handle,
             text.system == forms::SystemColour::None ? RGB(text.red, text.green, text.blue)
                                                      : SystemColour(text.system),
             background.system == forms::SystemColour::None
                 ? RGB(background.red, background.green, background.blue)
                 : SystemColour(background.system));

  if (control.kind == forms::ControlKind::Memo) {
    SendMessageA(handle, EM_SETLIMITTEXT, 0, 0);  // as much text as the system allows
    SetWindowTextA(handle, JoinedLines(control.memo.lines).c_str());
  } else if (control.kind == forms::ControlKind::PathLabel) {
    pathLabels_[control.name] = std::make_unique<TPathLabel>(handle);
  } else if (control.kind == forms::ControlKind::LinkLabel) {
    ApplyLinkSettings(control, handle);
  } else if (control.kind == forms::ControlKind::Picture) {
    SetPicture(handle, PictureFor(control.picture, control.transparent), control.stretched);
  }
}

// Chooses class and styles by kind; a kind that names no class stays a STATIC. The window is
// created at its designed place, still relative to the layout parent although window_ is the real
// parent, and PlaceControls corrects that at the end of Build.
HWND FormWindow::CreateControlWindow(const forms::Control& control, int parent) {
  const char* windowClass = "STATIC";
  DWORD style = 0, exStyle = 0;
  std::string caption = control.caption;
  switch (control.kind) {
    case forms::ControlKind::GroupBox:
      windowClass = "BUTTON";
      style = BS_GROUPBOX;
      break;
    case forms::ControlKind::Panel:
      exStyle = control.lowered ? WS_EX_STATICEDGE : 0;
      break;
    case forms::ControlKind::PushButton:
      windowClass = "BUTTON";
      style = BS_PUSHBUTTON | WS_TABSTOP;
      break;
    case forms::ControlKind::SpeedButton:
      windowClass = kSpeedButtonClass;
      style = control.flat ? kSpeedButtonFlat : 0;
      break;
    case forms::ControlKind::PageControl:
      windowClass = WC_TABCONTROLA;
      style = WS_TABSTOP;
      break;
    case forms::ControlKind::TabSheet:
      return nullptr;  // a page is the part of its page control below the tabs
    case forms::ControlKind::Memo:
      windowClass = "EDIT";
      style = MemoStyle(control.memo);
      exStyle = WS_EX_CLIENTEDGE;
      caption.clear();
      break;
    case forms::ControlKind::Label:
      // SS_NOPREFIX shows an ampersand in the text as itself instead of underlining the next
      // letter.
      style = SS_LEFT | SS_NOPREFIX;
      break;
    case forms::ControlKind::PathLabel:
      windowClass = kPathLabelClass;
      style = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
      caption.clear();
      break;
    case forms::ControlKind::LinkLabel:
      windowClass = kLinkLabelClass;
      break;
    case forms::ControlKind::Picture:
      windowClass = kPictureClass;
      break;
  }
  // The control's own entry is already counted, so the first id is 101. Clicks are matched by
  // window handle, not by this id.
  const int id = static_cast<int>(controls_.size()) + 100;
  const LayoutRect& r = nodes_.back().designed;
  (void)parent;
  if (control.kind == forms::ControlKind::Memo) {
    // A wide edit holds every letter typed or pasted into it, and the window
    // decides what becomes of those that Windows-1254 lacks.
    return CreateWindowExW(exStyle, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                           r.left, r.top, r.width, r.height, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
  }
  return CreateWindowExA(exStyle, windowClass, caption.c_str(),
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, r.left, r.top, r.width,
                         r.height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleA(nullptr), nullptr);
}

// In the order a stored layout applies them, so that the type is set when
// the subject arrives.
void FormWindow::ApplyLinkSettings(const forms::Control& control, HWND handle) {
  auto label = std::make_unique<TRUrllabel>(handle);
  const forms::LinkSettings& link = control.link;
  label->SetDetectMouse(link.detectMouse);
  label->SetUrlType(link.urlType);
  label->SetURL(link.url);
  label->SetCustomUrlType(link.customUrlType);
  label->SetActiveColor(
      RGB(link.activeColour.red, link.activeColour.green, link.activeColour.blue));
  if (link.urlType == TUrlType::Mail) label->SetMailSubject(link.mailSubject);
  const forms::Colour colour = control.font ? control.font->colour : layout_->font.colour;
  label->SetFontColor(RGB(colour.red, colour.green, colour.blue));
  linkLabels_[control.name] = std::move(label);
}

// Searches in the order of adding, with case significant: the first of two equal names wins, and
// -1 means none.
int FormWindow::IndexOf(const char* name) const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (std::strcmp(controls_[i].layout->name, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Null stands both for an unknown name and for a control without a window of its own.
HWND FormWindow::Control(const std::string& name) const {
  const int index = IndexOf(name.c_str());
  return index < 0 ? nullptr : controls_[index].handle;
}

// The form keeps ownership of the label; an unknown name gives null.
TPathLabel* FormWindow::PathLabel(const std::string& name) const {
  const auto label = pathLabels_.find(name);
  return label == pathLabels_.end() ? nullptr : label->second.get();
}

TRUrllabel* FormWindow::LinkLabel(const std::string& name) const {
  const auto label = linkLabels_.find(name);
  return label == linkLabels_.end() ? nullptr : label->second.get();
}

RECT FormWindow::PlaceOf(HWND control) const {
  RECT place{};
  GetWindowRect(control, &place);
  // The count of 2 treats the rectangle as its two corners, and both are turned from screen to
  // client coordinates.
  MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Climbs the layout parents, beginning with the node itself, so a page counts as being on itself.
// The climb ends because a parent's index is lower than its child's.
bool FormWindow::OnPage(int node, int page) const {
  for (int at = node; at >= 0; at = nodes_[at].parent) {
    if (at == page) return true;
  }
  return false;
}

std::string FormWindow::ActivePage(const std::string& pageControl) const {
  const HWND tabs = Control(pageControl);
  // With no tab selected the message returns -1, which as size_t exceeds the number of pages, so
  // the bounds check below covers that case too and gives "".
  const auto index = static_cast<size_t>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
  const std::vector<const forms::Control*> pages = layout_->ChildrenOf(pageControl.c_str());
  return index < pages.size() ? pages[index]->name : "";
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so selecting the tab and switching the controls are both
// done here. Pages have no window to hide, so each control below a page is shown or hidden by
// itself. An index that matches no page hides them all.
void FormWindow::ShowPage(const std::string& pageControl, int index) {
  SendMessageA(Control(pageControl), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  const std::vector<const forms::Control*> pages = layout_->ChildrenOf(pageControl.c_str());
  for (size_t p = 0; p < pages.size(); ++p) {
    const int page = IndexOf(pages[p]->name);
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i].handle == nullptr || !OnPage(static_cast<int>(i), page)) continue;
      ShowWindow(controls_[i].handle, static_cast<int>(p) == index ? SW_SHOWNA : SW_HIDE);
    }
  }
}

void FormWindow::StackByDepth() {
  std::vector<int> depth(nodes_.size(), 0);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    // One pass is enough, since a parent stands before its children and its depth is already
    // known.
    depth[i] = nodes_[i].parent < 0 ? 0 : depth[nodes_[i].parent] + 1;
  }
  std::vector<size_t> order(nodes_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Each goes to the bottom in turn, the deepest first: the outer frames end lowest.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return depth[a] > depth[b]; });
  // A group box at depth 0, a panel in it and a label in the panel are sent down as label, panel,
  // box, which leaves the box lowest. At equal depth the stable sort keeps the list order, so the
  // earlier control ends above the later one.
  for (size_t i : order) {
    if (controls_[i].handle == nullptr) continue;
    SetWindowPos(controls_[i].handle, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void FormWindow::SetColours(HWND control, COLORREF text, COLORREF background) {
  // The brush is stored with the colours because ColourControl returns it to the system, which
  // uses it without taking ownership. Nothing is redrawn here; changed colours show at the next
  // paint.
  colours_[control] = {text, background, GdiObject<HBRUSH>(CreateSolidBrush(background))};
}

void FormWindow::OnClick(HWND control, std::function<void()> handler) {
  // Each control has one handler: a second call replaces the first.
  clicks_[control] = std::move(handler);
}

// The form comes as a plain pointer so that the function fits PageInset. PlaceAll asks for both
// the designed and the current size, so the area is computed from `size` and not from the tab
// control's present window.
LayoutRect FormWindow::PageAreaOf(const void* form, int node, const LayoutSize& size) {
  const auto* self = static_cast<const FormWindow*>(form);
  // With FALSE, TCM_ADJUSTRECT turns the rectangle of the whole tab control into the part left for
  // a page.
  RECT area{0, 0, size.width, size.height};
  SendMessageA(self->controls_[node].handle, TCM_ADJUSTRECT, FALSE,
               reinterpret_cast<LPARAM>(&area));
  return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

void FormWindow::PlaceControls() {
  const std::vector<LayoutRect> places =
      PlaceAll(nodes_, designedClient_, ClientSizeOf(window_), PageAreaOf, this);
  for (size_t i = 0; i < places.size(); ++i) {
    // Tab sheets get a place only for their children's sake; there is no window to move.
    if (controls_[i].handle == nullptr) continue;
    const LayoutRect& r = places[i];
    SetWindowPos(controls_[i].handle, nullptr, r.left, r.top, r.width, r.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void FormWindow::ShowWindowInPlace() {
  // Centring happens on the first show only, so a window that the user has moved comes back where
  // it was.
  if (!placed_) {
    placed_ = true;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The virtual screen spans all monitors and its origin can be negative: with left -1920, width
    // 3840 and a window 400 wide, the window's left becomes -1920 + 1720 = -200. Otherwise the
    // primary screen is used.
    if (layout_->position == forms::Position::DesktopCentre) {
      area.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
      area.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
      area.right = area.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
      area.bottom = area.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }
    RECT frame{};
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(window_, SW_SHOW);
}

void FormWindow::MoveFocus(bool backwards) {
  const int count = static_cast<int>(focusOrder_.size());
  if (count == 0) return;
  const HWND focus = GetFocus();
  int at = -1;
  for (int i = 0; i < count; ++i) {
    // IsChild also finds the listed control when the focus is in a window inside it. If nothing
    // matches, `at` stays -1.
    if (focusOrder_[i] == focus || IsChild(focusOrder_[i], focus)) at = i;
  }
  for (int step = 1; step <= count; ++step) {
    // Without a current control the search starts at the first or, backwards, at the last. Adding
    // `count` repairs the negative remainder: with 4 controls, going back from 0 gives -1, then 3.
    // The final step returns to the current control, and if none can take the focus it stays where
    // it is.
    const int next = at < 0 ? (backwards ? count - step : step - 1)
                            : ((at + (backwards ? -step : step)) % count + count) % count;
    const HWND candidate = focusOrder_[next];
    if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) {
      SetFocus(candidate);
      return;
    }
  }
}

namespace {

bool IsPushButton(HWND control) {
  char name[16] = {};
  GetClassNameA(control, name, sizeof name);
  // Group boxes and check boxes share the Button class, so the type bits must tell a push button
  // apart.
  const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  return lstrcmpiA(name, "Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

}  // namespace

bool FormWindow::RouteKeyboard(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  // The key goes to the focused control, so the form is looked up from its top-level window; a
  // window that is no form leaves the message unhandled.
  FormWindow* form = FormOf(GetAncestor(message.hwnd, GA_ROOT));
  if (form == nullptr) return false;
  if (message.wParam == VK_TAB) {
    // GetKeyState is negative while the key is held down, so Shift reverses the direction.
    form->MoveFocus(GetKeyState(VK_SHIFT) < 0);
    return true;
  }
  // Enter presses the push button that has the focus, as Space does.
  if (message.wParam == VK_RETURN && IsPushButton(message.hwnd)) {
    // The button answers with a BN_CLICKED to the form, so Enter runs the same handler as a mouse
    // click, before this call returns.
    SendMessageA(message.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  return form->KeyPressed(message.wParam);
}

LRESULT CALLBACK FormWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  FormWindow* form = FormOf(window);
  if (form == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return form->HandleMessage(message, wParam, lParam);
}

// The returned brush fills the control's background, while SetBkColor fills behind the characters;
// both must have the same colour or the text would stand in boxes. A control without stored
// colours gets the system's.
LRESULT FormWindow::ColourControl(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto entry = colours_.find(reinterpret_cast<HWND>(lParam));
  if (entry == colours_.end()) return DefWindowProcA(window_, message, wParam, lParam);
  const auto dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, entry->second.text);
  SetBkColor(dc, entry->second.background);
  return reinterpret_cast<LRESULT>(entry->second.brush.get());
}

LRESULT FormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLOREDIT:
    // A read-only or disabled edit asks with this message instead of WM_CTLCOLOREDIT, so both
    // share one lookup.
    case WM_CTLCOLORSTATIC:
      return ColourControl(message, wParam, lParam);
    case WM_COMMAND: {
      const auto click = clicks_.find(reinterpret_cast<HWND>(lParam));
      // Menu and accelerator commands carry 0 in lParam and are left to the default procedure.
      if (lParam != 0 && HIWORD(wParam) == BN_CLICKED && click != clicks_.end()) {
        // The copy keeps the running handler alive if it calls OnClick for the same control and so
        // replaces the stored one.
        const std::function<void()> handler = click->second;
        handler();
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == static_cast<UINT>(TCN_SELCHANGE)) {
        // The notification names only the tab control's handle; the list turns it into the name
        // that ShowPage needs. The new tab is already selected when TCN_SELCHANGE arrives.
        for (const Built& control : controls_) {
          if (control.handle != header->hwndFrom) continue;
          ShowPage(control.layout->name,
                   static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
        }
        return 0;
      }
      break;
    }
    case WM_SIZE:
      PlaceControls();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      // The width alone decides: 0 leaves the system's own limits for both directions.
      if (minimumOuter_.width > 0) {
        limits->ptMinTrackSize.x = minimumOuter_.width;
        limits->ptMinTrackSize.y = minimumOuter_.height;
      }
      return 0;
    }
    case WM_ACTIVATE:
      // On leaving, the focused control is remembered; on return it gets the focus back if it can
      // still take it, otherwise the search in MoveFocus picks one. The default procedure is not
      // called, as it would put the focus on the frame itself.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ != nullptr && IsWindowVisible(lastFocus_) &&
                 IsWindowEnabled(lastFocus_)) {
        SetFocus(lastFocus_);
      } else {
        MoveFocus(false);
      }
      return 0;
    case WM_CLOSE:
      // The default procedure would destroy the window at once; here CloseRequested decides.
      CloseRequested();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

// A control still counts as enabled while its top-level window is disabled, as the owner of a
// modal dialog is, so the root window is asked as well. A null handle gives false.
bool Clickable(HWND control) {
  return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control) &&
         IsWindowEnabled(GetAncestor(control, GA_ROOT));
}
