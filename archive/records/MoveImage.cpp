// Moving a page to another place in its record. The page rows, and the
// full-text hits of the pages, are renumbered in one transaction (the moving
// page parked at number -1 meanwhile, so no two rows share a number and a
// failure leaves none at -1); the page files follow after the commit.

#include "archive/access/AccessRights.h"
#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "services/messages/ProgramMessage.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include "platform/vbrt/Conversion.h"

#include <QInputDialog>

#include <cmath>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextNewPosition = 13110;
constexpr std::int16_t kTextChangePosition = 13109;
constexpr std::int16_t kTextInvalidNumbers = 12294;

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// Renumbers one page's rows of a table: `numberColumn` of the rows of the
// record (`keyColumn` = connect) from `from` to `to`.
void renumber(dao::Database& db, const char* table, const char* keyColumn, const char* numberColumn,
              std::int32_t connect, std::int32_t from, std::int32_t to) {
    db.Execute(std::string("UPDATE ") + table + " SET [" + numberColumn + "] = " + num(to) +
               " WHERE [" + keyColumn + "] = " + num(connect) + " AND [" + numberColumn +
               "] = " + num(from));
}

} // namespace

// The input box of the position question. The window may put its own in
// place through the hooks.
QString Show_InputBox(const QString& prompt, const QString& title) {
    bool ok = false;
    QString text = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

void ArchiveStore::Move_Image(std::int16_t OldIndex, std::int16_t NewIndex) {
    lastOutcome_ = {};
    RestructureOutcome& out = lastOutcome_;
    services::ProgramState& s = services::programState();
    auto refuse = [&](std::int32_t number, const QString& message) {
        out.error = number;
        out.message = message;
        services::Show_Message(message, forms::vbOKOnly);
    };
    if (Busy()) {
        refuse(dao::JetError::CurrentlyLocked,
               QStringLiteral("Error: another change of this folder is still running."));
        return;
    }
    if (!mayMovePages(access())) {
        refuse(70, QStringLiteral("Error: moving pages is not allowed here."));
        return;
    }
    BusyScope busy(*this);
    const std::int16_t pageCount = ShownPages;
    std::int32_t oldPage = 0;
    QString answer;
    if (NewIndex > 0) {
        oldPage = OldIndex;
        answer = QString::number(NewIndex);
    } else {
        oldPage = m_AktImage;
        const QString prompt = services::Get_Text(kTextNewPosition) + QStringLiteral(" (1-") +
                               QString::number(pageCount) + QStringLiteral(")");
        const QString title = services::Get_Text(kTextChangePosition);
        answer = Hooks.inputBox ? Hooks.inputBox(prompt, title) : Show_InputBox(prompt, title);
    }
    if (answer.isEmpty()) {
        return;
    }
    const double value = vbrt::Val(answer);
    const double nearest = std::nearbyint(value); // halves go to the even number
    if (value < 1 || value > pageCount || oldPage < 1 || oldPage > pageCount ||
        nearest == oldPage) {
        refuse(5, services::Get_Text(kTextInvalidNumbers));
        return;
    }
    const std::int32_t newPage = static_cast<std::int32_t>(nearest);
    const std::int32_t step = oldPage > newPage ? -1 : 1;
    const std::int32_t connect = ShownConnect;
    const std::int32_t low = std::min(oldPage, newPage);
    const std::int32_t high = std::max(oldPage, newPage);
    dao::Database& db = ArchiveDatabase;

    // Page files of the pages that change place, by their old numbers.
    std::vector<PageRow> affected;
    try {
        db.Idle(dao::dbFreeLocks);
        affected = pageRowsOf(
            db, "SELECT [Number], ImageFile FROM Images WHERE Connect = " + num(connect) +
                    " AND [Number] BETWEEN " + num(low) + " AND " + num(high));
        const bool fulltext = hasTableNamed(db, "OCRIMAGES");
        db.BeginTrans();
        try {
            auto shift = [&](const char* table, const char* key, const char* column) {
                renumber(db, table, key, column, connect, oldPage, -1);
                for (std::int32_t k = oldPage + step; k != newPage + step; k += step) {
                    renumber(db, table, key, column, connect, k, k - step);
                }
                renumber(db, table, key, column, connect, -1, newPage);
            };
            shift("Images", "Connect", "Number");
            if (fulltext) {
                shift("OCRImages", "Unique", "ImageNumber");
            }
            db.CommitTrans();
        } catch (...) {
            try {
                db.Rollback();
            } catch (const std::exception&) {
            }
            throw;
        }
    } catch (const dao::DaoError& e) {
        out.error = e.number();
        out.message = QStringLiteral("Error: ") + QString::fromStdString(e.description());
        showError(QString::fromStdString(e.description()));
        return;
    }

    for (const PageRow& row : affected) {
        const std::int16_t moved =
            static_cast<std::int16_t>(row.number == oldPage ? newPage : row.number - step);
        const QString path = pagePathOf(*this, row.imageFile);
        pages::ImageIndexData r;
        if (pages::readPageIndex(path, r) != 1) {
            continue;
        }
        r.Number = moved;
        if (pages::writePageIndex(path, r) != 1) {
            out.unwrittenPages << path;
        }
    }
    if (!out.unwrittenPages.isEmpty()) {
        out.message =
            QStringLiteral("The index data of these page files could not be updated:\r\n") +
            out.unwrittenPages.join(QStringLiteral("\r\n"));
        showError(out.message);
    }
    try {
        if (PageRows.IsOpen()) {
            PageRows.Requery();
        }
        db.Idle(dao::dbFreeLocks);
    } catch (const std::exception&) {
    }
    try {
        archive::Update_VersionFile();
    } catch (const std::exception&) {
    }
    if (s.ThumbnailsShown && Hooks.archiveCommand) {
        s.KeepThumbnailSelection = true;
        Hooks.archiveCommand(7);
        s.KeepThumbnailSelection = false;
    }
    s.ClickedThumbnail = static_cast<std::int16_t>(newPage);
    const bool maximised = Hooks.thumbnailsMaximised ? Hooks.thumbnailsMaximised() : false;
    if (!maximised && Hooks.archiveCommand) {
        Hooks.archiveCommand(9);
    }
}

} // namespace tvx::archive
