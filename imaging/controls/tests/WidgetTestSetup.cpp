#include "imaging/controls/tests/WidgetTestSetup.h"

#include "testsupport/OffscreenApp.h"

#include <QApplication>
#include <QStyleFactory>

namespace tvx::kvscan::test {

namespace {
// Before the application exists (it is made when the tests start).
const bool g_fixedDpi = [] {
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_SCALE_FACTOR", "1");
    return true;
}();
} // namespace

void prepareWidgetTests() {
    tvx::test::ensureOffscreenApp();
    static bool styled = false;
    if (!styled) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        styled = true;
    }
}

} // namespace tvx::kvscan::test
