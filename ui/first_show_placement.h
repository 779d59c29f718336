// Where a window goes the first time it is shown; every later showing keeps
// the place it had when it was hidden.
#pragma once

#include <QWidget>

#include "form.h"

void CentreWhenFirstShown(QWidget& window, forms::Position position);
