#include "Unit4.h"

#include <QCloseEvent>
#include <QTextEdit>
#include <QToolButton>

#include "form4_layout.h"
#include "form_builder.h"
#include "owned_window.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow) {
  CreateControls();
  setAttribute(Qt::WA_QuitOnClose, false);  // only the main window ends the program
  KeepAboveOwner(*this, mainWindow);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TForm4::CreateControls() {
  BuildForm(*this, forms::TForm4Layout());
  Memo1 = ControlOf<QTextEdit>(*this, "Memo1");
  SpeedButton1 = ControlOf<QToolButton>(*this, "SpeedButton1");
}

void TForm4::SpeedButton1Click() { ReturnToMainWindow(); }

void TForm4::FormClose(QCloseEvent* event) {
  ReturnToMainWindow();
  event->accept();  // completes as a hide: the window lives on
}

void TForm4::ReturnToMainWindow() {
  if (mainWindow_ != nullptr) mainWindow_->setEnabled(true);
  hide();
}

void TForm4::closeEvent(QCloseEvent* event) { FormClose(event); }
