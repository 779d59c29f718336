#include "owned_window.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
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
    if (watched == &window_ && event->type() == QEvent::WindowStateChange) KeepOwnState();
    return false;
  }

 private:
  // A window manager may offer minimise and maximise although the frame
  // asks for neither (openbox does). A window without the button is not
  // minimised or maximised, as on Windows: it comes back as it was. Since
  // the window manager minimises the owner along with it, both come back.
  void KeepOwnState() {
    const Qt::WindowFlags flags = window_.windowFlags();
    Qt::WindowStates refused;
    if (!(flags & Qt::WindowMinimizeButtonHint)) refused |= Qt::WindowMinimized;
    if (!(flags & Qt::WindowMaximizeButtonHint)) refused |= Qt::WindowMaximized;
    if (!(window_.windowState() & refused)) return;
    // Once the window manager's own change is over.
    QTimer::singleShot(0, &window_, [this, refused] {
      window_.setWindowState(window_.windowState() & ~refused);
      if (!owner_.isNull() && owner_->isMinimized()) owner_->showNormal();
      window_.show();
      window_.raise();
      window_.activateWindow();
    });
  }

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

void MakeOwnedWindow(QWidget& window, QWidget* owner) {
  window.setAttribute(Qt::WA_QuitOnClose, false);
  KeepAboveOwner(window, owner);
}

void ReturnToOwner(QWidget& window, QWidget* owner) {
  if (owner != nullptr) owner->setEnabled(true);
  window.hide();
}
