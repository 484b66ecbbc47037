#include "testsupport/OffscreenApp.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace tvx::test {
namespace {

class OffscreenAppEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            app_ = std::make_unique<QApplication>(argc_, argv_);
        }
    }

    // The application goes before the process's static objects do: Qt's
    // own globals are gone by then.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_.reset();
    }

  private:
    int argc_ = 1;
    char name_[16] = "tvx-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new OffscreenAppEnvironment); // gtest owns it

} // namespace

void ensureOffscreenApp() {}

} // namespace tvx::test
