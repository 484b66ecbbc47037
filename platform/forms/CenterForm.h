#pragma once

class QWidget;

namespace tvx::forms {

// Moves a window so that its middle is the middle of its screen's available
// area; its size stays.
void Center_Form(QWidget& Window);

} // namespace tvx::forms
