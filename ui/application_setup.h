// What the application is given at start, before the first window: its
// title, icon, fonts and the Turkish texts of Qt's own dialogs and menus.
#pragma once

class QApplication;

void PrepareApplication(QApplication& application);
