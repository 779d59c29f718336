#include "Unit4.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow) {}
