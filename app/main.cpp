/*
 * Errors thrown outside event delivery, such as during start-up, never pass notify() and are
 * caught here instead.
 */
#include "app/ProgramApplication.h"
#include "app/Startup.h"

#include "platform/vbrt/RuntimeError.h"

int main(int argc, char** argv) {
    tvx::app::ProgramApplication app(argc, argv);
    try {
        return tvx::app::Main(app);
    } catch (const tvx::vbrt::RuntimeError& e) {
        tvx::app::End_WithRuntimeError(e.number(), QString::fromStdString(e.description()));
    }
}
