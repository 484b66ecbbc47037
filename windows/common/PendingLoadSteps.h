#pragma once
// Steps of the main window's load whose windows and menus come with later
// work: the button bar, the window translation, the menu captions and menu
// states, and the stored window position. Each is called where the load
// calls it and does nothing yet; the work that builds one replaces its body
// here (or moves it to a file of its own and deletes it here).

#include <QString>

#include <cstdint>

class QWidget;

namespace tvx::windows {

void Set_ToolbarButtons(std::int16_t State);
void Init_ToolbarButtons();
void Translate_Form(QWidget& Form);
void Set_MenuCaptions();
void Set_MenuAccess();
void Get_WindowPos(const QString& Section, QWidget& Window, bool WithSize);

} // namespace tvx::windows
