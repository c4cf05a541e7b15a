/*
 * Sets up a one-pixel raised frame that Tab passes over.
 */
#include "tpanel.h"

TPanel::TPanel(QWidget* parent) : TWinControl<QFrame>(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    SetTabStop(false);
}
