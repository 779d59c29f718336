/*
 * Builds the window from a layout table, looks its controls up by name, and ties it to the main
 * window as its owner. The button and the three keys all end in ReturnToOwner, while close events
 * are ignored.
 */
#include "Unit3.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>

#include "RUrllabel.h"
#include "form3_layout.h"
#include "form_builder.h"
#include "owned_window.h"

TForm3* Form3 = nullptr;

// No Qt parent is passed, because disabling a widget disables its children too, and the main
// window is disabled while this one is open. CreateControls must run before connect, which needs
// SpeedButton1 set.
TForm3::TForm3(QWidget* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow) {
  CreateControls();
  MakeOwnedWindow(*this, mainWindow);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  // Enter and Escape press "OK", as a dialog's default and cancel button;
  // the keyboard's close command stays refused.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    // Return and the keypad's Enter are separate keys in Qt, so each gets its own shortcut, owned
    // by this window.
    connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
            [this] { SpeedButton1Click(); });
  }
}

void TForm3::CreateControls() {
  BuildForm(*this, forms::TForm3Layout());
  RUrllabel1 = ControlOf<TRUrllabel>(*this, "RUrllabel1");
  RUrllabel2 = ControlOf<TRUrllabel>(*this, "RUrllabel2");
  Label3 = ControlOf<QLabel>(*this, "Label3");
  Label4 = ControlOf<QLabel>(*this, "Label4");
  SpeedButton1 = ControlOf<QToolButton>(*this, "SpeedButton1");
  GroupBox1 = ControlOf<QGroupBox>(*this, "GroupBox1");
  Memo1 = ControlOf<QPlainTextEdit>(*this, "Memo1");
  Label6 = ControlOf<QLabel>(*this, "Label6");
  Label1 = ControlOf<QLabel>(*this, "Label1");
  Label2 = ControlOf<QLabel>(*this, "Label2");
  Image2 = ControlOf<QLabel>(*this, "Image2");
  Image1 = ControlOf<QLabel>(*this, "Image1");
}

void TForm3::SpeedButton1Click() { ReturnToOwner(*this, mainWindow_); }

void TForm3::FormClose(QCloseEvent* event) { event->ignore(); }

void TForm3::closeEvent(QCloseEvent* event) { FormClose(event); }
