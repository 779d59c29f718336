#include "anchoring.h"

#include <QEvent>
#include <QPointer>
#include <QVector>

namespace {

const char* const kKeeperName = "anchor keeper";

struct AnchoredControl {
  QPointer<QWidget> control;
  Qt::Edges edges;
  QRect designed;      // geometry when anchored
  int rightDistance;   // from the control's right edge to the parent's
  int bottomDistance;  // from the control's bottom edge to the parent's
};

// One span (horizontal or vertical) of a control in a parent of `extent`.
struct Span {
  int start;
  int length;
};

Span PlaceSpan(int start, int length, int farDistance, bool nearAnchored, bool farAnchored,
               int extent) {
  if (nearAnchored && farAnchored) return {start, extent - start - farDistance};
  if (farAnchored) return {extent - farDistance - length, length};
  return {start, length};
}

// Lives as a child of the parent and places its anchored controls after each
// resize of that parent.
class AnchorKeeper : public QObject {
 public:
  explicit AnchorKeeper(QWidget* parent) : QObject(parent), parent_(parent) {
    setObjectName(kKeeperName);
    parent->installEventFilter(this);
  }

  void Add(QWidget* control, Qt::Edges edges) {
    const QRect r = control->geometry();
    const QSize size = parent_->size();
    controls_.append(
        {control, edges, r, size.width() - r.x() - r.width(), size.height() - r.y() - r.height()});
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent_ && event->type() == QEvent::Resize) PlaceAll();
    return false;
  }

 private:
  void PlaceAll() {
    const QSize size = parent_->size();
    for (const AnchoredControl& a : controls_) {
      if (a.control.isNull()) continue;
      const Span x = PlaceSpan(a.designed.x(), a.designed.width(), a.rightDistance,
                               a.edges & Qt::LeftEdge, a.edges & Qt::RightEdge, size.width());
      const Span y = PlaceSpan(a.designed.y(), a.designed.height(), a.bottomDistance,
                               a.edges & Qt::TopEdge, a.edges & Qt::BottomEdge, size.height());
      a.control->setGeometry(x.start, y.start, x.length, y.length);
    }
  }

  QWidget* parent_;
  QVector<AnchoredControl> controls_;
};

AnchorKeeper* KeeperOf(QWidget* parent) {
  // Found by name: the keeper has no meta-object of its own to be cast to.
  QObject* found = parent->findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly);
  return found != nullptr ? static_cast<AnchorKeeper*>(found) : new AnchorKeeper(parent);
}

}  // namespace

void Anchor(QWidget* control, Qt::Edges edges) {
  QWidget* parent = control->parentWidget();
  if (parent == nullptr) return;
  KeeperOf(parent)->Add(control, edges);
}
