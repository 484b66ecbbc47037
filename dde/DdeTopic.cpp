#include "dde/DdeTopic.h"
#include "services/text/AnsiText.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveCommandTarget.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/SearchRunner.h"
#include "commands/windows/WindowMakers.h"
#include "dde/HitListQuery.h"
#include "search/HitList.h"
#include "services/state/FlagGuard.h"
#include "services/state/ProgramState.h"

#include "imaging/include/KVView.h"
#include "platform/dao/DaoError.h"
#include "platform/errors/NumberedError.h"
#include "platform/forms/MessageBox.h"
#include "platform/vbrt/Conversion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QVariant>

#include <optional>

namespace tvx::dde {
namespace {

commands::SearchRunner* searchRunner() {
    return commands::findWindow<commands::SearchRunner>(commands::kArchiveWindow);
}

commands::ArchiveCommandTarget* commandTarget() {
    return commands::findWindow<commands::ArchiveCommandTarget>(commands::kArchiveWindow);
}

commands::HitlistWindow* hitlistWindow(const archive::ArchiveStore& openArchive) {
    // Like any use of the hit-list window, a command that needs it loads it
    // while an archive is open.
    if (!openArchive.IsOpen()) {
        return commands::findWindow<commands::HitlistWindow>(commands::kHitlistWindow);
    }
    return commands::loadWindowAs<commands::HitlistWindow>(commands::kHitlistWindow);
}

// The main image window: the first one that is not a working copy.
commands::ImageWindow* mainImageWindow() {
    for (commands::ImageWindow* image :
         commands::findWindows<commands::ImageWindow>(commands::kImageWindow)) {
        if (!image->CopyMode()) {
            return image;
        }
    }
    return nullptr;
}

} // namespace

bool DdeTopic::Execute(const QString& CmdStr) {
    std::int16_t cancel = 0;
    MDIForm_LinkExecute(CmdStr, cancel);
    return cancel == 0;
}

void DdeTopic::MDIForm_LinkExecute(const QString& CmdStr, std::int16_t& Cancel) {
    const qsizetype blank = CmdStr.indexOf(u' ');
    const QString word = (blank >= 0 ? CmdStr.left(blank) : CmdStr).toUpper();
    Cancel = 0;
    bool accepted = false;
    if (forms::messageBoxShowing() || QApplication::activeModalWidget() != nullptr) {
        // The user has a question or a message in front of them (one of
        // opening an archive, say): a command now would act on a window
        // half way through its work, or put a second box on the first.
        refuse(QStringLiteral("The program waits for the user to answer a message."));
        Cancel = -1;
        return;
    }
    try {
        accepted = run(word, CmdStr, blank);
    } catch (const errors::NumberedError& e) {
        // A failure of the window the command acts on refuses the command;
        // it must not end the program another program drives.
        accepted = refuse(QString::number(e.number()) + QStringLiteral(": ") +
                          QString::fromStdString(e.description()));
    } catch (const std::exception& e) {
        accepted = refuse(QString::fromLocal8Bit(e.what()));
    }
    if (!accepted) {
        Cancel = -1;
    }
}

bool DdeTopic::refuse(const QString& why) {
    refusal_ = why;
    return false;
}

bool DdeTopic::run(const QString& word, const QString& CmdStr, qsizetype blank) {
    const services::ProgramState& state = services::programState();
    // Everything after the first blank, as sent.
    const QString argument = blank >= 0 ? CmdStr.mid(blank + 1) : QString();

    if (word == QLatin1String("GET_IMAGE_HANDLE") || word == QLatin1String("GET_IMAGE_NAME")) {
        if (state.ArchivePath.isEmpty()) {
            return refuse(QStringLiteral("No archive is open."));
        }
        const bool handle = word == QLatin1String("GET_IMAGE_HANDLE");
        commands::ImageWindow* image = mainImageWindow();
        if (image == nullptr) {
            reply_ = handle ? QStringLiteral("0") : QString(); // nothing shown
        } else if (handle) {
            reply_ = QString::number(image->KVView1().hBmp());
        } else {
            reply_ = image->KVView1().Filename();
        }
        return true;
    }
    if (word == QLatin1String("GET_OPEN_FOLDER_PATH")) {
        reply_ = state.ArchivePath;
        return true;
    }
    if (word == QLatin1String("GET_OPEN_FOLDER_NAME")) {
        reply_ = openArchive_.OpenArchiveName;
        return true;
    }
    if (word == QLatin1String("GET_SEARCH_MODE") || word == QLatin1String("SET_SEARCH_MODE") ||
        word == QLatin1String("START_SEARCH") || word == QLatin1String("SET_SEARCHVALUE")) {
        commands::SearchRunner* archive = searchRunner();
        if (archive == nullptr) {
            return refuse(QStringLiteral("The archive window is not loaded."));
        }
        if (word == QLatin1String("GET_SEARCH_MODE")) {
            reply_ =
                archive->SearchMode() == 0 ? QStringLiteral("INDEX") : QStringLiteral("FULLTEXT");
        } else if (word == QLatin1String("SET_SEARCH_MODE")) {
            archive->SearchMode(argument.toUpper() == QLatin1String("INDEX") ? 0 : 1);
        } else if (word == QLatin1String("START_SEARCH")) {
            archive->runSearch(archive->searchAgain());
        } else {
            // SET_SEARCHVALUE n|value: the field number stands between the
            // blank and the first bar; the value is everything after it, bars
            // included. The value only becomes the field's text.
            const qsizetype bar = CmdStr.indexOf(u'|');
            if (bar < 0 || blank < 0 || bar < blank) {
                return refuse(QStringLiteral("SET_SEARCHVALUE needs a field number and a bar."));
            }
            const std::int16_t field = vbrt::CInt(vbrt::Val(CmdStr.mid(blank, bar - blank)));
            if (field < 0 || field > 4) {
                return refuse(QStringLiteral("The search field number must be 0 to 4."));
            }
            archive->setSearchRowText(field, CmdStr.mid(bar + 1));
        }
        return true;
    }
    if (word == QLatin1String("GET_SQL_QUERY") || word == QLatin1String("SET_SQL_QUERY")) {
        if (hitlistWindow(openArchive_) == nullptr) {
            return refuse(QStringLiteral("The hit-list window is not loaded."));
        }
        if (word == QLatin1String("GET_SQL_QUERY")) {
            // The query of the list shown: a client's reads back as it was
            // sent, in the order the list is sorted in once it is sorted
            // another way (never as the statement the hit list runs for it).
            const std::optional<search::Query>& query = hitList_.query();
            if (!query) {
                reply_.clear();
            } else if (query->kind() == search::Query::Kind::Client) {
                reply_ = query->clientText();
            } else {
                reply_ = query->sql();
            }
            return true;
        }
        return setQuery(argument);
    }
    return refuse(QStringLiteral("Unknown command ") + word);
}

// SET_SQL_QUERY: the query is checked by running it within the budget while
// the windows stay live, then the list shown runs it as its query with what
// is left of the budget: the budget is the whole command's.
bool DdeTopic::setQuery(const QString& query) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + queryBudget_;
    const services::ProgramState& state = services::programState();
    if (state.ArchivePath.isEmpty()) {
        return refuse(QStringLiteral("No archive is open."));
    }
    const QString archivePath = state.ArchivePath;
    const std::int16_t list = hitList_.active();
    const QString database = hitList_.databaseName(list);
    dao::StatementBudget budget;
    budget.limit = queryBudget_;
    budget.whileRunning = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    CheckedQuery checked;
    {
        const services::FlagGuard checking(checking_);
        checked = check_.check(database, query, state.UserLevel, budget);
    }
    if (!checked) {
        return refuse(checked.error);
    }
    // The user may have closed the archive or switched the list while the
    // check ran.
    if (hitlistWindow(openArchive_) == nullptr || state.ArchivePath != archivePath ||
        hitList_.active() != list || hitList_.databaseName(list) != database) {
        return refuse(QStringLiteral("The archive or its hit list changed while the query was "
                                     "checked."));
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const QString spent = QString::number(dao::JetError::OperationCanceled) + QStringLiteral(": ") +
                          QString::fromStdString(dao::budgetSpentText(queryBudget_.count()));
    if (left.count() <= 0) {
        return refuse(spent);
    }
    // ---- The checked query handed to the hit list ----------------------
    // The statement reads table Search only through the view of the rows
    // the user may see; the hit list sets the view up on its connection
    // before it runs it, and again whenever it runs it again (a sort).
    const std::optional<search::Query> before = hitList_.query(list);
    const std::int32_t wasOn = hitList_.current(list);
    bool ran = false;
    {
        // The hit list's connection is the one the windows read through, so
        // while it runs the windows are painted but take no input, and no
        // other client is served.
        dao::StatementBudget rest;
        rest.limit = left;
        rest.whileRunning = [] {
            QCoreApplication::processEvents(
                QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers, 20);
        };
        std::optional<dao::StatementBudgetScope> bounded;
        if (hitList_.database(list).IsOpen()) {
            bounded.emplace(hitList_.database(list), std::move(rest));
        }
        try {
            hitList_.run(list, search::Query::clientStatement(query, checked.sql, state.UserLevel));
            ran = true;
        } catch (const errors::NumberedError& e) {
            if (e.number() != dao::JetError::OperationCanceled) {
                refuse(QString::number(e.number()) + QStringLiteral(": ") +
                       QString::fromStdString(e.description()));
            } else {
                // Stopped with the rest of the budget spent: the command took
                // its whole budget.
                refuse(spent);
            }
        }
    }
    if (!ran) {
        // A refused command changes nothing: the list runs its query again
        // and shows the record it showed.
        if (before) {
            try {
                hitList_.run(list, *before);
                if (wasOn != 0) {
                    hitList_.select(wasOn);
                }
            } catch (const errors::NumberedError&) {
                // The list stays without a result, as the query left it.
            }
        }
        return false;
    }
    // ---- end of the hand-over ---------------------------------------------
    // The query's rows are shown, as after a search.
    if (commands::ArchiveCommandTarget* archive = commandTarget();
        archive != nullptr && !state.HitlistShown) {
        archive->Action(commands::ArchiveCommand::ShowHitlist);
    } else if (commands::HitlistWindow* hitlist = hitlistWindow(openArchive_)) {
        hitlist->form().show();
        hitlist->form().raise();
    }
    return true;
}

std::optional<QString> DdeTopic::Request(const QString& item) const {
    if (item.compare(kDdeItem, Qt::CaseInsensitive) == 0) {
        return reply_;
    }
    return std::nullopt;
}

} // namespace tvx::dde
