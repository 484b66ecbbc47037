#pragma once
// The program's DDE source: its topic served on the user's socket from
// start-up to the end of the run.

#include "dde/DdeTopic.h"

#include "platform/dde/DdeServer.h"

#include <QObject>

namespace tvx::dde {

class ProgramDdeServer : public QObject {
    Q_OBJECT
  public:
    // `application`: the program's file name without extension;
    // `openArchive`: the program's open archive; `hitList`: its hit list.
    ProgramDdeServer(const QString& application, const archive::ArchiveStore& openArchive,
                     search::HitList& hitList, QObject* parent = nullptr);

    // Starts serving; False (with the reason in errorString) when the topic
    // cannot be served: the program then runs without it.
    bool start();
    QString errorString() const { return server_.errorString(); }
    QString socketPath() const { return server_.socketPath(); }

    DdeTopic& topic() { return topic_; }

  private:
    DdeTopic topic_;
    DdeServer server_;
};

} // namespace tvx::dde
