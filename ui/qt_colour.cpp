/*
 * Gives fixed colours from their red, green and blue, and system roles from the application's
 * palette as it stands at the call.
 */
#include "qt_colour.h"

#include <QApplication>
#include <QPalette>

QColor QtColour(const forms::Colour& colour) {
  switch (colour.system) {
    case forms::SystemColour::None:
      return QColor(colour.red, colour.green, colour.blue);
    case forms::SystemColour::Parent:
      return QColor();
    case forms::SystemColour::ButtonFace:
      return QApplication::palette().color(QPalette::Button);
    case forms::SystemColour::WindowText:
      return QApplication::palette().color(QPalette::WindowText);
    case forms::SystemColour::Menu:
      return QApplication::palette("QMenu").color(QPalette::Window);
  }
  // Reached only by a value outside the listed roles; it counts as no colour.
  return QColor();
}
