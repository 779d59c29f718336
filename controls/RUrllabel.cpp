#include "RUrllabel.h"

TRUrllabel::TRUrllabel(QWidget* parent) : QLabel(parent) {}
