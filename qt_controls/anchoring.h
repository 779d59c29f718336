// Anchors: a control keeps its distances to the chosen edges of its parent
// when the parent is resized. Left and top keeps it in place, left and right
// stretches it, right alone moves it with the right edge; the same holds
// vertically for top and bottom.
#pragma once

#include <QWidget>

// Remembers the control's present distances to its parent's edges; every
// later resize of the parent places the control again by them. Call it once
// the control and its parent have their designed geometry.
void Anchor(QWidget* control, Qt::Edges edges);
