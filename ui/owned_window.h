// A secondary window owned by the main window: the window manager keeps it
// above its owner, and it shares the owner's task-bar entry.
#pragma once

#include <QWidget>

// Makes `owner` the transient parent of `window` each time it is shown. The
// owner is no Qt parent, since a disabled parent would disable the window
// as well.
void KeepAboveOwner(QWidget& window, QWidget* owner);
