// A top-level window built from its layout (forms/). Every control is a
// child of the window itself, group boxes and pages only frame them; the
// controls are placed by their anchors after every resize, coloured through
// WM_CTLCOLOR*, clicked through WM_COMMAND and walked with the Tab key in the
// layout's focus order.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Pathlab.h"
#include "RUrllabel.h"
#include "control_layout.h"
#include "form.h"
#include "owned_handles.h"

class FormWindow {
 public:
  FormWindow() = default;
  virtual ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  HWND Handle() const { return window_; }
  bool Visible() const { return IsWindowVisible(window_) != FALSE; }

  // The control of that name, nullptr when it has no window of its own.
  HWND Control(const std::string& name) const;
  // The place of a control in the client area of the window.
  RECT PlaceOf(HWND control) const;
  // The controls that take the keyboard focus, in the order Tab walks them.
  const std::vector<HWND>& FocusOrder() const { return focusOrder_; }
  // Moves the focus to the next (or previous) control of the focus order
  // that is visible and enabled.
  void MoveFocus(bool backwards);
  // The page of a page control that is showing, by the page's name.
  std::string ActivePage(const std::string& pageControl) const;
  void ShowPage(const std::string& pageControl, int index);

  // The keyboard of any window built here, for the message loop: Tab walks
  // the focus order, Enter presses the focused push button.
  static bool RouteKeyboard(const MSG& message);

 protected:
  // Makes the window (hidden) and its controls from the layout.
  void Build(const forms::Form& layout, HWND owner);
  TPathLabel* PathLabel(const std::string& name) const;
  TRUrllabel* LinkLabel(const std::string& name) const;
  void OnClick(HWND control, std::function<void()> handler);

  // The first showing centres the window as the layout says; later ones keep
  // the place it had.
  void ShowWindowInPlace();

  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // A key pressed in the window that the focused control leaves alone: true
  // when the window took it.
  virtual bool KeyPressed(WPARAM key) {
    (void)key;
    return false;
  }
  // A request to close the window (its close button, Alt+F4).
  virtual void CloseRequested() {}

 private:
  struct Built {
    const forms::Control* layout = nullptr;
    HWND handle = nullptr;
  };
  struct Colours {
    COLORREF text = 0;
    COLORREF background = 0;
    GdiObject<HBRUSH> brush;
  };

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateFrame(const forms::Form& layout, HWND owner);
  void AddControl(const forms::Control& control);
  HWND CreateControlWindow(const forms::Control& control, int parent);
  void ApplyLinkSettings(const forms::Control& control, HWND handle);
  void SetColours(HWND control, COLORREF text, COLORREF background);
  void StackByDepth();
  void PlaceControls();
  int IndexOf(const char* name) const;
  bool OnPage(int node, int page) const;
  LRESULT ColourControl(UINT message, WPARAM wParam, LPARAM lParam);
  static LayoutRect PageAreaOf(const void* form, int node, const LayoutSize& size);

  const forms::Form* layout_ = nullptr;
  HWND window_ = nullptr;
  LayoutSize designedClient_;
  LayoutSize minimumOuter_;
  std::vector<Built> controls_;
  std::vector<LayoutNode> nodes_;
  std::vector<HWND> focusOrder_;
  std::map<HWND, Colours> colours_;
  std::map<HWND, std::function<void()>> clicks_;
  std::map<std::string, std::unique_ptr<TPathLabel>> pathLabels_;
  std::map<std::string, std::unique_ptr<TRUrllabel>> linkLabels_;
  HWND lastFocus_ = nullptr;
  bool placed_ = false;
};

// Whether a user could click `control`: it and its window are visible and
// enabled.
bool Clickable(HWND control);
