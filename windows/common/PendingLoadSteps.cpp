#include "windows/common/PendingLoadSteps.h"

namespace tvx::windows {

void Set_ToolbarButtons(std::int16_t /*State*/) {}

void Init_ToolbarButtons() {}

void Translate_Form(QWidget& /*Form*/) {}

void Set_MenuCaptions() {}

void Set_MenuAccess() {}

void Get_WindowPos(const QString& /*Section*/, QWidget& /*Window*/, bool /*WithSize*/) {}

} // namespace tvx::windows
