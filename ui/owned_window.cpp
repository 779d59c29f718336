#include "owned_window.h"

#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace {

class OwnerKeeper : public QObject {
 public:
  OwnerKeeper(QWidget& window, QWidget* owner) : QObject(&window), window_(window), owner_(owner) {
    window.installEventFilter(this);
  }

  // The platform window exists once the Show event comes, and is not yet
  // mapped: the window manager learns the owner before the window appears.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show && !owner_.isNull()) {
      QWindow* window = window_.windowHandle();
      QWindow* owner = owner_->window()->windowHandle();
      if (window != nullptr && owner != nullptr) window->setTransientParent(owner);
    }
    return false;
  }

 private:
  QWidget& window_;
  QPointer<QWidget> owner_;
};

}  // namespace

void KeepAboveOwner(QWidget& window, QWidget* owner) {
  if (owner == nullptr) return;
  // Qt tells the X window manager of the owner (WM_TRANSIENT_FOR) for dialog
  // windows only; the frame and its buttons stay as the flags give them.
  window.setWindowFlags((window.windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
  new OwnerKeeper(window, owner);
}
