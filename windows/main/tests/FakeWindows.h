#pragma once
// Stand-ins for the windows the main window acts on, besides testsupport's
// (the archive window's roles, the hit list): an image window whose viewer
// keeps its values as properties. Each registers under its name.

#include "commands/WindowNames.h"
#include "commands/windows/ImageWindow.h"
#include "controls/button/KVButton.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/ArchiveStandIns.h"
#include "testsupport/HitlistStandIn.h"

#include <QListWidget>
#include <QScrollBar>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::test {

[[noreturn]] inline void notFaked() {
    throw std::logic_error("not part of this fake");
}

// The viewer: its values are properties, as the commands set and read them.
class FakeImage : public QWidget, public commands::ImageWindow {
  public:
    FakeImage() {
        forms::registerForm(*this, commands::kImageWindow);
        viewer.setObjectName(QStringLiteral("KVView1"));
        viewer.setParent(this);
        viewer.setProperty("hBmp", 0);
        viewer.setProperty("Orientation", 0);
        viewer.setProperty("MouseMode", 0);
    }
    KVView& KVView1() override { notFaked(); }
    bool CopyMode() const override { return false; }
    void SetCopyMode(bool) override {}
    bool EDOCMode() const override { return edoc; }
    void DoUnload() override {}
    void ReLoadPVF() override {}
    QWidget& cmdRevision(std::int16_t) override { notFaked(); }

    QObject viewer;
    bool edoc = false;
};

} // namespace tvx::test
