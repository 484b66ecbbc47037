#pragma once
// Shared set-up of the shell's tests: a fresh program state, a program
// folder in a temporary folder, messages captured instead of shown.

#include "shell/state/ProgramState.h"

#include "platform/forms/MessageBox.h"
#include "testsupport/TempDir.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tvx::test {

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The program INI of the test's program folder.
    QString iniPath() const;
    QString folder() const;
    QString file(const QString& name) const;

    TempDir dir_{"tvx-shell"};
    QStringList messages_;

  private:
    forms::MessageBoxHandler previous_;
    QByteArray savedTmpdir_;
};

QString qpath(const std::filesystem::path& p);

} // namespace tvx::test
