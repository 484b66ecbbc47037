/*
 * Starts the built client as a child process and turns the caller's event loop until it ends, so a
 * server living in the same thread can answer it. Exit code and both output streams come back in
 * one ClientRun. PrivateRuntimeFolder must exist before the server listens, or its socket lands in
 * the real runtime folder.
 */
#include "platform/dde/tests/DdeClientRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tvx::test {

ClientRun runDdeClient(const QStringList& arguments) {
    QString bin = qEnvironmentVariable("TVX_BIN_DIR");
    if (bin.isEmpty()) {
        bin = QStringLiteral(TVX_BINARY_DIR "/bin");
    }
    QProcess process;
    process.start(bin + QStringLiteral("/ddeclient"), arguments);
    ClientRun run;
    if (!process.waitForStarted(10000)) {
        run.errors = process.errorString();
        return run;
    }
    QDeadlineTimer deadline(60000);
    // One long blocking wait would starve a server in this thread, so each turn gives about 5 ms
    // to events and 5 ms to the child.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForFinished(5);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        run.errors = QStringLiteral("ddeclient did not end");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    if (run.output.endsWith(u'\n')) {
        run.output.chop(1);
    }
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

PrivateRuntimeFolder::PrivateRuntimeFolder() {
    // An unset and an empty variable both read as empty bytes; the flag tells the destructor which
    // to bring back.
    hadSaved_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tvx-dde-XXXXXX"));
    // The local object would otherwise delete the folder when this constructor returns; the
    // destructor removes it instead.
    dir.setAutoRemove(false);
    path_ = dir.path();
    ::chmod(QFile::encodeName(path_).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path_));
}

PrivateRuntimeFolder::~PrivateRuntimeFolder() {
    if (hadSaved_) {
        qputenv("XDG_RUNTIME_DIR", saved_);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    QDir(path_).removeRecursively();
}

} // namespace tvx::test
