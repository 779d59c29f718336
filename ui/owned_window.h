// A secondary window owned by the main window: the window manager keeps it
// above its owner, and it shares the owner's task-bar entry.
#pragma once

#include <QWidget>

// Makes `owner` the transient parent of `window` each time it is shown. The
// owner is no Qt parent, since a disabled parent would disable the window
// as well.
void KeepAboveOwner(QWidget& window, QWidget* owner);

// A window of the main window's, such as About and Help: kept above its
// owner, and its closing never ends the program; only the main window does.
void MakeOwnedWindow(QWidget& window, QWidget* owner);

// Leaves `window` for its owner: the owner is enabled again and the window
// hidden, to be shown again later.
void ReturnToOwner(QWidget& window, QWidget* owner);
