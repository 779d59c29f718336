/*
 * A close hides the window instead of destroying it, after enabling Form1 where that exists.
 */
#include "unit4.h"

#include <QCloseEvent>

#include "unit1.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("Zelvora")); }

void TForm4::closeEvent(QCloseEvent* event) {
  if (Form1 != nullptr) Form1->setEnabled(true);
  hide();
  event->accept();
}
