/*
 * Builds a window from its layout in a fixed order: window settings, controls with their anchors,
 * active pages, focus order. The later steps look widgets up by object name through ControlOf, so
 * the controls must exist by then and their names must be unique in the layout.
 */
#include "form_builder.h"

#include <QTabWidget>

#include <vector>

#include "anchoring.h"
#include "control_factory.h"
#include "first_show_placement.h"
#include "focus_chain.h"
#include "native_text.h"
#include "qt_colour.h"
#include "qt_font.h"

namespace {

Qt::WindowFlags FlagsOf(const forms::Form& layout) {
  Qt::WindowFlags flags =
      layout.borderStyle == forms::BorderStyle::Dialog ? Qt::Dialog : Qt::Window;
  // CustomizeWindowHint drops the default buttons, so the window asks only for those added here.
  // The close button goes with the system menu: with minimize alone there is none.
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  const forms::BorderIcons& icons = layout.borderIcons;
  if (icons.systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (icons.minimize) flags |= Qt::WindowMinimizeButtonHint;
  if (icons.maximize) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

QSize QtSize(forms::Size size) { return QSize(size.width, size.height); }

void ApplyWindowSettings(QWidget& window, const forms::Form& layout) {
  window.setWindowFlags(FlagsOf(layout));
  window.setWindowTitle(FromNative(layout.caption));
  if (layout.borderStyle == forms::BorderStyle::Dialog) {
    // A dialog's minimum and maximum both become the client size, so the user cannot resize it.
    window.setFixedSize(QtSize(layout.clientSize));
  } else {
    window.resize(QtSize(layout.clientSize));
    window.setMinimumSize(QtSize(layout.minimumClientSize));
  }
  // Font and palette are inherited by the controls created later, unless they set their own.
  window.setFont(QtFont(layout.font));
  QPalette face = window.palette();
  face.setColor(QPalette::Window, QtColour(layout.colour));
  window.setPalette(face);
  CentreWhenFirstShown(window, layout.position);
}

Qt::Edges EdgesOf(const forms::Anchors& anchors) {
  Qt::Edges edges;
  if (anchors.left) edges |= Qt::LeftEdge;
  if (anchors.top) edges |= Qt::TopEdge;
  if (anchors.right) edges |= Qt::RightEdge;
  if (anchors.bottom) edges |= Qt::BottomEdge;
  return edges;
}

// The parent must have been created already: otherwise the lookup gives null and the new control
// gets no parent.
QWidget* ParentOf(QWidget& window, const forms::Control& control) {
  if (control.parent == nullptr) return &window;
  return ControlOf<QWidget>(window, control.parent);
}

void SetFocusOrder(QWidget& window, const forms::Form& layout) {
  const std::vector<const forms::Control*> chain = forms::FocusChain(layout);
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    bool inChain = false;
    for (const forms::Control* control : chain) inChain |= widget->objectName() == control->name;
    // findChildren also returns widgets that Qt makes inside others, such as a memo's viewport;
    // those are not in the layout and keep their focus policy.
    const bool isControl = layout.Find(widget->objectName().toStdString()) != nullptr;
    if (isControl && !inChain) widget->setFocusPolicy(Qt::NoFocus);
  }
  // A page control takes the focus on its tabs, its focus proxy: both stand
  // in the order, or the page control would be a second stop of its own.
  std::vector<QWidget*> order;
  for (const forms::Control* control : chain) {
    QWidget* widget = ControlOf<QWidget>(window, control->name);
    order.push_back(widget);
    if (widget->focusProxy() != nullptr) order.push_back(widget->focusProxy());
  }
  // setTabOrder links two neighbours at a time, so the pairs run front to back: A, B with its
  // proxy P, and C give A-B, B-P, P-C.
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  if (!chain.empty()) ControlOf<QWidget>(window, chain.front()->name)->setFocus();
}

void SetActivePages(QWidget& window, const forms::Form& layout) {
  for (const forms::Control& control : layout.controls) {
    if (control.activePage == nullptr) continue;
    auto* pages = ControlOf<QTabWidget>(window, control.name);
    if (pages != nullptr) pages->setCurrentWidget(ControlOf<QWidget>(window, control.activePage));
  }
}

}  // namespace

void BuildForm(QWidget& window, const forms::Form& layout) {
  ApplyWindowSettings(window, layout);
  // Parents come first and stand in their designed places, so each control
  // is anchored by its distances in the designed window.
  for (const forms::Control& control : layout.controls) {
    QWidget* widget = CreateControl(control, ParentOf(window, control));
    // A layout or the page control sets the geometry of the others, and anchoring would work
    // against it.
    if (!control.fillsParent && control.kind != forms::ControlKind::TabSheet) {
      Anchor(widget, EdgesOf(control.anchors));
    }
  }
  // Waits for all controls, as a tab sheet is created after its page control, and precedes the
  // focus order, since changing pages can move the focus.
  SetActivePages(window, layout);
  SetFocusOrder(window, layout);
}
