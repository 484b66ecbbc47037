/*
 * Gives each test a fresh program state whose folder and INI path lie in the fixture's temporary
 * folder, and a message handler that records each prompt and answers OK. Set-up saves the previous
 * handler and TMPDIR, and tear-down puts both back.
 */
#include "testsupport/ProgramTest.h"

#include "services/text/TextLookup.h"

#include <QFile>

namespace tvx::test {

void ProgramTest::SetUp() {
    services::programState() = services::ProgramState{};
    services::programState().ProgramDir = folder();
    services::programState().ProgramIniPath = iniPath();
    services::setTextLibraryPath(TVX_FAKE_KVLANG32);
    previous_ = forms::setMessageBoxHandler([this](const forms::MessageBoxRequest& r) {
        messages_ << r.prompt;
        return int(forms::vbOK);
    });
    // Temporary files of the tests stay inside the test's own folder.
    savedTmpdir_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(file("tmp")));
    std::filesystem::create_directory(dir_ / "tmp");
}

void ProgramTest::TearDown() {
    forms::setMessageBoxHandler(previous_);
    // An unset TMPDIR was saved as an empty array, so empty means removing the variable again.
    if (savedTmpdir_.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmpdir_);
    }
}

QString ProgramTest::folder() const {
    return qpath(dir_.path());
}

QString ProgramTest::file(const QString& name) const {
    return folder() + u'/' + name;
}

QString ProgramTest::iniPath() const {
    return file(QStringLiteral("Torvanex2000.INI"));
}

} // namespace tvx::test
