#pragma once
// Shared set-up of the program's tests: a fresh program state, a program
// folder in a temporary folder, messages captured instead of shown.

#include "services/state/ProgramState.h"

#include "platform/forms/MessageBox.h"
#include "testsupport/QtPath.h"
#include "testsupport/TempDir.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tvx::test {

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The program INI of the test's program folder.
    QString iniPath() const;
    QString folder() const;
    QString file(const QString& name) const;

    TempDir dir_{"tvx-program"};
    QStringList messages_;

  private:
    forms::MessageBoxHandler previous_;
    QByteArray savedTmpdir_;
};

} // namespace tvx::test
