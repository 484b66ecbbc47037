#include "controls/drawing/Colors.h"

#include <QGuiApplication>

namespace kvcontrols {

QColor systemColor(uint32_t index, const QPalette& palette) {
    // The system colour indexes of the platform the forms were designed on,
    // each mapped to the palette role that plays the same part here.
    struct Entry {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    static constexpr Entry kRoles[] = {
        {QPalette::Active, QPalette::Button},          // 0 scroll bar
        {QPalette::Active, QPalette::Window},          // 1 desktop
        {QPalette::Active, QPalette::Highlight},       // 2 active caption
        {QPalette::Active, QPalette::Mid},             // 3 inactive caption
        {QPalette::Active, QPalette::Window},          // 4 menu
        {QPalette::Active, QPalette::Base},            // 5 window background
        {QPalette::Active, QPalette::Shadow},          // 6 window frame
        {QPalette::Active, QPalette::WindowText},      // 7 menu text
        {QPalette::Active, QPalette::Text},            // 8 window text
        {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
        {QPalette::Active, QPalette::Button},          // 10 active border
        {QPalette::Active, QPalette::Button},          // 11 inactive border
        {QPalette::Active, QPalette::Mid},             // 12 application workspace
        {QPalette::Active, QPalette::Highlight},       // 13 selection
        {QPalette::Active, QPalette::HighlightedText}, // 14 selected text
        {QPalette::Active, QPalette::Button},          // 15 button face
        {QPalette::Active, QPalette::Dark},            // 16 button shadow
        {QPalette::Disabled, QPalette::Text},          // 17 grey text
        {QPalette::Active, QPalette::ButtonText},      // 18 button text
        {QPalette::Disabled, QPalette::WindowText},    // 19 inactive caption text
        {QPalette::Active, QPalette::Light},           // 20 button highlight
        {QPalette::Active, QPalette::Shadow},          // 21 3D dark shadow
        {QPalette::Active, QPalette::Midlight},        // 22 3D light
        {QPalette::Active, QPalette::ToolTipText},     // 23 info text
        {QPalette::Active, QPalette::ToolTipBase},     // 24 info background
        {QPalette::Active, QPalette::NoRole},          // 25 not a colour
        {QPalette::Active, QPalette::Link},            // 26 hot tracking
        {QPalette::Active, QPalette::Highlight},       // 27 active caption gradient
        {QPalette::Active, QPalette::Mid},             // 28 inactive caption gradient
        {QPalette::Active, QPalette::Highlight},       // 29 menu highlight
        {QPalette::Active, QPalette::Window},          // 30 menu bar
    };
    if (index >= std::size(kRoles) || kRoles[index].role == QPalette::NoRole)
        return QColor(0, 0, 0);
    return palette.color(kRoles[index].group, kRoles[index].role);
}

ColorValue TranslateColor(ColorValue value, const QPalette& palette) {
    if ((value & 0xFF000000u) == 0)
        return value;
    return fromQColor(systemColor(value & 0x00FFFFFFu, palette));
}

ColorValue TranslateColor(ColorValue value) {
    return TranslateColor(value, QGuiApplication::palette());
}

} // namespace kvcontrols
