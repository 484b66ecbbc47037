#pragma once
// Creation of a control by its class name, as a form that was saved with the
// control creates it again: "KVControlCollection.KVButton" or just "KVButton".

#include "controls/core/KVControl.h"

#include <QStringList>

namespace kvcontrols {

// A new control of that class on `parent` (which owns it, as Qt parents
// do), or null for a name that is no class of the collection.
KVControl* createControl(const QString& className, QWidget* parent);

// The six class names with the library prefix.
QStringList controlClassNames();

} // namespace kvcontrols
