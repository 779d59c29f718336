/*
 * Centres a window once, when it is first shown. CentreWhenFirstShown creates an event filter that
 * the window owns; it waits for the Show event, moves the window to the middle of the chosen area
 * and removes itself.
 */
#include "first_show_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "window_placement.h"

namespace {

// DesktopCentre takes in all screens, any other position the primary one; without a screen the
// invalid rectangle leaves the window unmoved.
QRect AreaOf(forms::Position position) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return QRect();
  return position == forms::Position::DesktopCentre ? screen->virtualGeometry()
                                                    : screen->geometry();
}

// Centres its window on the window's first Show event, then goes.
class FirstShowPlacement : public QObject {
 public:
  FirstShowPlacement(QWidget& window, forms::Position position)
      : QObject(&window), window_(window), position_(position) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show) {
      const QRect area = AreaOf(position_);
      if (area.isValid()) window_.move(CentredIn(area, window_.frameGeometry().size()));
      window_.removeEventFilter(this);
      // Not deleted directly, as its own eventFilter is still running.
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& window_;
  forms::Position position_;
};

}  // namespace

void CentreWhenFirstShown(QWidget& window, forms::Position position) {
  new FirstShowPlacement(window, position);
}
