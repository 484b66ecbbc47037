/*
 * Joins the DDE topic to the socket server, so that commands and item requests arriving after
 * start() are answered by the topic.
 */
#include "dde/ProgramDdeServer.h"

#include "archive/store/ArchiveStore.h"

namespace tvx::dde {

ProgramDdeServer::ProgramDdeServer(const QString& application,
                                   const archive::ArchiveStore& openArchive,
                                   search::HitList& hitList, QObject* parent)
    : QObject(parent), topic_(openArchive, hitList), server_(application, kDdeTopic) {
    // The handlers use topic_, which is declared before server_ and so is still alive while the
    // server is destroyed.
    server_.setExecuteHandler([this](const QString& command) {
        const bool accepted = topic_.Execute(command);
        if (!accepted) {
            qInfo("DDE command refused: %s", qUtf8Printable(topic_.lastRefusal()));
        }
        return accepted;
    });
    server_.setRequestHandler([this](const QString& item) { return topic_.Request(item); });
    // With this as context, the connection ends with this object, even if the archive store
    // outlives it.
    connect(&openArchive, &archive::ArchiveStore::closing, this,
            [this] { topic_.closeQueryCheck(); });
}

bool ProgramDdeServer::start() {
    return server_.listen();
}

} // namespace tvx::dde
