#pragma once
// The steps of a window's load that every window shares: the translation
// into the current language and the stored window position.

#include "windows/common/TranslateForm.h"
#include "windows/common/WindowPositions.h"
