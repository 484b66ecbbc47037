/*
 * Looks a class name up in a fixed table of creation functions, ignoring case and an optional
 * library prefix. The same table supplies the list of names, so a new entry shows up in both
 * functions.
 */
#include "controls/factory/ControlFactory.h"

#include "controls/button/KVButton.h"
#include "controls/floodbar/KVFloodBar.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVBackPanel.h"
#include "controls/panels/KVContainer.h"

namespace kvcontrols {

namespace {

const QString kPrefix = QStringLiteral("KVControlCollection.");

// Gives the constructors one common signature, so that a plain function pointer can stand in the
// table.
template <typename Control> KVControl* make(QWidget* parent) {
    return new Control(parent);
}

struct Maker {
    const char* name;
    KVControl* (*create)(QWidget*);
};

constexpr Maker kMakers[] = {
    {"KVMaskedText", &make<KVMaskedText>}, {"KVBackPanel", &make<KVBackPanel>},
    {"KVContainer", &make<KVContainer>},   {"KVFloodBar", &make<KVFloodBar>},
    {"KVLabel", &make<KVLabel>},           {"KVButton", &make<KVButton>},
};

} // namespace

// "kvcontrolcollection.KVLABEL" loses its prefix and then matches "KVLabel"; an empty name matches
// nothing and returns null.
KVControl* createControl(const QString& className, QWidget* parent) {
    QString name = className;
    if (name.startsWith(kPrefix, Qt::CaseInsensitive))
        name = name.mid(kPrefix.size());
    for (const auto& m : kMakers)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return m.create(parent);
    return nullptr;
}

QStringList controlClassNames() {
    QStringList names;
    for (const auto& m : kMakers)
        names << kPrefix + QLatin1String(m.name);
    return names;
}

} // namespace kvcontrols
