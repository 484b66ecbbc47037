#pragma once
// The program's DDE topic "Quillbox_Archiv": other programs on the computer
// ask for the open folder, the shown page and the current query, set the
// search mode, the query or the search fields, and start a search. Executes
// are command strings (a word, a blank, an argument) carried out on the
// windows through their contracts; most leave a reply text in the item
// "DDE_Link", which stays until the next command that sets one.

#include "dde/HitListQuery.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::search {
class HitList;
}

namespace tvx::dde {

inline const QString kDdeTopic = QStringLiteral("Quillbox_Archiv");
inline const QString kDdeItem = QStringLiteral("DDE_Link");

// How long a query that another program hands over may run before it is
// refused; the program's windows stay live while it runs.
inline constexpr std::chrono::milliseconds kClientQueryBudget{5000};

class DdeTopic {
  public:
    // `openArchive`: the program's open archive, whose name the topic gives;
    // `hitList`: its hit list, whose query a client sets and reads.
    DdeTopic(const archive::ArchiveStore& openArchive, search::HitList& hitList)
        : openArchive_(openArchive), hitList_(hitList) {}

    // Carries out one command; Cancel becomes True (-1) when it is refused:
    // an unknown word, an image query while no archive is open, a search
    // field number outside 0-4 or without its bar, a query that is not one
    // SELECT over table Search, that the database rejects or that runs past
    // the query budget, every command whose window is not loaded (the
    // hit-list window is loaded by the commands that need it while an
    // archive is open), and every command while a message box or dialog
    // waits for the user. A refused command changes nothing and leaves the
    // reply as it was. Nothing a client sends ends the program. The image
    // queries answer for the main image window, not for a working copy; a
    // query a client set becomes the hit list's query (sorting, printing
    // and exporting the list use it) and reads back as it was sent, in the
    // list's order once the list is sorted another way.
    void MDIForm_LinkExecute(const QString& CmdStr, std::int16_t& Cancel);
    // The same, True when accepted.
    bool Execute(const QString& CmdStr);

    // The text of an item: DDE_Link (any case) holds the reply; other items
    // do not exist.
    std::optional<QString> Request(const QString& item) const;

    const QString& DDE_Link() const { return reply_; }
    // Why the last refused command was refused (for the program's log).
    const QString& lastRefusal() const { return refusal_; }

    // The time a client's query may take (kClientQueryBudget): the whole
    // command, its check and the hit list's run together.
    void setQueryBudget(std::chrono::milliseconds budget) { queryBudget_ = budget; }

    // Lets go of the connection that checks clients' queries (the archive
    // closes).
    void closeQueryCheck() { check_.close(); }
    bool queryCheckOpen() const { return check_.isOpen(); }
    // True while a client's query is being checked (the windows are served
    // meanwhile).
    bool checkingQuery() const { return checking_; }

  private:
    bool run(const QString& word, const QString& CmdStr, qsizetype blank);
    bool refuse(const QString& why);

    bool setQuery(const QString& query);

    const archive::ArchiveStore& openArchive_;
    search::HitList& hitList_;
    QString reply_;
    QString refusal_;
    std::chrono::milliseconds queryBudget_ = kClientQueryBudget;
    HitListQueryCheck check_;
    bool checking_ = false;
};

} // namespace tvx::dde
