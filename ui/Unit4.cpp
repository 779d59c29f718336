/*
 * Builds the Help window from its layout and sends both ways out, the button and a close event,
 * through ReturnToOwner.
 */
#include "Unit4.h"

#include <QCloseEvent>
#include <QTextEdit>
#include <QToolButton>

#include "form4_layout.h"
#include "form_builder.h"
#include "owned_window.h"

TForm4* Form4 = nullptr;

// The controls come first: SpeedButton1 holds no valid pointer until CreateControls has run.
TForm4::TForm4(QWidget* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow) {
  CreateControls();
  MakeOwnedWindow(*this, mainWindow);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TForm4::CreateControls() {
  BuildForm(*this, forms::TForm4Layout());
  Memo1 = ControlOf<QTextEdit>(*this, "Memo1");
  SpeedButton1 = ControlOf<QToolButton>(*this, "SpeedButton1");
}

void TForm4::SpeedButton1Click() { ReturnToOwner(*this, mainWindow_); }

// Unlike TForm3, this accepts the event, so the window's own close button works here.
void TForm4::FormClose(QCloseEvent* event) {
  ReturnToOwner(*this, mainWindow_);
  event->accept();  // completes as a hide: the window lives on
}

void TForm4::closeEvent(QCloseEvent* event) { FormClose(event); }
