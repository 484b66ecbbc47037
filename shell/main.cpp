/*
 * Runs the shell on an application object created outside the try block, so it still exists when a
 * RuntimeError is reported.
 */
#include "shell/startup/ProgramApplication.h"
#include "shell/startup/Startup.h"

#include "platform/vbrt/RuntimeError.h"

int main(int argc, char** argv) {
    tvx::shell::ProgramApplication app(argc, argv);
    try {
        return tvx::shell::Main(app);
    } catch (const tvx::vbrt::RuntimeError& e) {
        tvx::shell::End_WithRuntimeError(e.number(), QString::fromStdString(e.description()));
    }
}
