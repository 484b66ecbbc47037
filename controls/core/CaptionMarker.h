#pragma once
// The caption a newly placed label or button carries until it is first shown,
// when it takes the instance name the host gave the control.

#include <QString>

namespace kvcontrols {

inline QString captionMarker() {
    return QStringLiteral("\\*#42#*\\");
}

} // namespace kvcontrols
