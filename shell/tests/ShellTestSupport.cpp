/*
 * Gives each shell test a new program state that points into its own temporary folder, and
 * collects message boxes in messages_ instead of showing them. The message handler and TMPDIR
 * belong to the whole process, so TearDown puts both back.
 */
#include "shell/tests/ShellTestSupport.h"

#include "shell/text/TextLookup.h"

#include <QFile>

namespace tvx::test {

QString qpath(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

void ShellTest::SetUp() {
    shell::programState() = shell::ProgramState{};
    shell::programState().ProgramDir = folder();
    shell::programState().ProgramIniPath = iniPath();
    shell::setTextLibraryPath(TVX_FAKE_KVLANG32);
    // Each box is answered with OK, so code that repeats on OK needs another way to end.
    previous_ = forms::setMessageBoxHandler([this](const forms::MessageBoxRequest& r) {
        messages_ << r.prompt;
        return int(forms::vbOK);
    });
    // Temporary files of the tests stay inside the test's own folder.
    savedTmpdir_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(file("tmp")));
    std::filesystem::create_directory(dir_ / "tmp");
}

void ShellTest::TearDown() {
    forms::setMessageBoxHandler(previous_);
    // An unset variable also reads as empty, so it is removed again and not left behind as an
    // empty one.
    if (savedTmpdir_.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmpdir_);
    }
}

QString ShellTest::folder() const {
    return qpath(dir_.path());
}

QString ShellTest::file(const QString& name) const {
    return folder() + u'/' + name;
}

QString ShellTest::iniPath() const {
    return file(QStringLiteral("Torvanex2000.INI"));
}

} // namespace tvx::test
