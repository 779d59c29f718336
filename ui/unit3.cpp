/*
 * Closing enables Form1 again, if it exists, and merely hides this window for later showing.
 */
#include "unit3.h"

#include <QCloseEvent>

#include "unit1.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("Zelvora")); }

void TForm3::closeEvent(QCloseEvent* event) {
  if (Form1 != nullptr) Form1->setEnabled(true);
  hide();
  event->accept();
}
