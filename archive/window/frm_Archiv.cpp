/*
 * Builds the archive window as a bare widget that registers itself by name in its constructor and
 * accepts every close.
 */
#include "archive/window/frm_Archiv.h"

#include "platform/forms/FormRegistry.h"

#include <QCloseEvent>

namespace tvx::archive {

frm_Archiv::frm_Archiv(QWidget* parent) : QWidget(parent)
{
    forms::registerForm(*this, QStringLiteral("frm_Archiv"));
}

void frm_Archiv::Action(qint16 /*ActionNumber*/) {}

void frm_Archiv::closeEvent(QCloseEvent* e) { e->accept(); }

} // namespace tvx::archive
