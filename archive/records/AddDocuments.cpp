#include "archive/records/AddDocuments.h"

#include "archive/access/AccessRights.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/RollbackGuard.h"
#include "archive/store/StoreSupport.h"
#include "pages/PageIndexRecord.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/forms/WaitSeconds.h"

#include <optional>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextTooManyKeywords = 12950;
constexpr int kMaxCells = 40;

// One row added through `view` by `fill`, tried again while the engine
// refuses it. A try either saves its row or leaves none behind (the edit is
// cancelled), so a retry never adds a row twice. `failedTries` runs over
// the caller's whole call. The engine's last complaint when the tries ran
// out, nothing when the row was saved.
template <typename Fill>
std::optional<QString> addRow(ArchiveStore& store, dao::Recordset& view, Fill&& fill,
                              int& failedTries) {
    for (;;) {
        QString lastError;
        try {
            store.ArchiveDatabase.Idle(dao::dbFreeLocks);
            view.AddNew();
            RollbackGuard pending([&view] { view.CancelUpdate(); });
            fill(view);
            view.Update();
            pending.done();
            return std::nullopt;
        } catch (const dao::DaoError& e) {
            lastError = QString::fromStdString(e.description());
        }
        forms::Wait_Seconds(store.WriteRetry.pauseSeconds, true);
        if (++failedTries >= store.WriteRetry.tries) {
            return lastError;
        }
    }
}

// The outcome of a writer whose tries ran out: the question of the archive
// window's writers, or the notice of the import writers.
WriteOutcome timedOut(const QString& what, const QString& lastError, bool ask) {
    WriteOutcome out;
    const QString text = what + QStringLiteral("\r\n") + lastError;
    if (ask) {
        out.status = WriteStatus::Locked;
        out.question = text;
    } else {
        out.status = WriteStatus::GaveUp;
        out.notices.push_back(services::Notice::warning(text));
    }
    return out;
}

// The columns every new record gets: its page count, now as scan and change
// time, the user, no changer, no changes and a visible note.
void setNewRecordColumns(dao::Recordset& view, std::int16_t pages, const QString& user) {
    const double now = nowAsDate();
    view.SetValue("Pages", dao::Variant::integer(pages));
    view.SetValue("ScanDateTime", dao::Variant::date(now));
    view.SetValue("UserName", services::toAnsi(user));
    view.SetValue("LastChangeDateTime", dao::Variant::date(now));
    view.SetValue("Changer", "");
    view.SetValue("Changes", dao::Variant::integer(0));
    view.SetValue("Note", "    ");
}

QString rtrim(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ') {
        --end;
    }
    return text.left(end);
}

// The keyword cells of a new record ("@3@17@", "" for none); more than 40
// selected keywords give none, with the notice that says so.
QString cellTextOf(const std::vector<KeywordMark>& marks, services::Notices& notices) {
    int selected = 0;
    for (const KeywordMark& m : marks) {
        selected += m.selected ? 1 : 0;
    }
    if (selected > kMaxCells) {
        notices.push_back(services::Notice::warning(services::Get_Text(kTextTooManyKeywords)));
        return {};
    }
    QString cellText;
    for (const KeywordMark& m : marks) {
        if (m.selected) {
            cellText += QString::number(m.position) + u'@';
        }
    }
    if (!cellText.isEmpty()) {
        cellText.prepend(u'@');
    }
    return cellText;
}

bool mayWrite(const ArchiveStore& store) {
    return mayWriteArchive(store.access()) && !store.Busy();
}

} // namespace

WriteOutcome Write_IndexInfo(ArchiveStore& store, std::int16_t Pages, const IndexInput& input) {
    if (!mayWrite(store)) {
        return {};
    }
    BusyScope busy(store);
    const services::ProgramState& s = services::programState();
    const int row = input.postindexMode ? kPostIndexRow : kScanRow;
    const bool cells = store.CellsInUse && !s.Settings.HideCells;
    services::Notices notices;
    const QString cellText = cells ? cellTextOf(input.keywords, notices) : QString();
    std::int32_t connect = 0;
    int failed = 0;
    auto fill = [&](dao::Recordset& view) {
        store.RecordCellText.clear();
        for (int i = 0; i < 5; ++i) {
            view.Fields(i).SetValue(services::toAnsi(rtrim(input.field(row, i))));
        }
        setNewRecordColumns(view, Pages, s.UserName);
        if (cells) {
            view.SetValue("cells", services::toAnsi(cellText));
        }
        connect = longOf(view.Value("Connect"));
        store.RecordCellText = cellText;
    };
    if (std::optional<QString> error = addRow(store, store.SearchView, fill, failed)) {
        WriteOutcome out =
            timedOut(QStringLiteral("'Write index info timed out'. Too much network traffic!"),
                     *error, true);
        out.notices.insert(out.notices.begin(), notices.begin(), notices.end());
        return out;
    }
    try {
        store.SearchView.SetBookmark(store.SearchView.LastModified());
        store.ArchiveDatabase.Idle(dao::dbFreeLocks);
    } catch (const std::exception&) {
    }
    WriteOutcome out;
    out.status = WriteStatus::Written;
    out.connect = connect;
    out.notices = notices;
    return out;
}

WriteOutcome Write_ImageInfo(ArchiveStore& store, std::int32_t Connect, std::int16_t CountNumber,
                             std::int16_t BatchOffset, std::int32_t ImageNumber,
                             std::int16_t IndexSource, std::int16_t Side, const IndexInput& input,
                             std::int16_t fromPage) {
    if (!mayWrite(store)) {
        return {};
    }
    BusyScope busy(store);
    int failed = 0;
    const std::string cells = services::toAnsi(store.RecordCellText);
    for (int i = std::max<int>(fromPage, 1); i <= CountNumber; ++i) {
        auto fill = [&](dao::Recordset& view) {
            view.SetValue("Connect", dao::Variant::longValue(Connect));
            view.SetValue("Number",
                          dao::Variant::integer(static_cast<std::int16_t>(BatchOffset + i)));
            view.SetValue("ImageFile", dao::Variant::longValue(ImageNumber + i - 1));
            if (store.HasSideColumn) {
                view.SetValue("Side",
                              dao::Variant::integer(static_cast<std::int16_t>(Side + i - 1)));
            }
        };
        if (std::optional<QString> error = addRow(store, store.ImagesView, fill, failed)) {
            WriteOutcome out =
                timedOut(QStringLiteral("'Write image info timed out'. Too much network traffic!"),
                         *error, true);
            out.nextPage = static_cast<std::int16_t>(i);
            return out;
        }
        const QString path = pagePathOf(store, ImageNumber + i - 1);
        store.Fill_ImageIndexData_Struc(Connect, static_cast<std::int16_t>(BatchOffset + i),
                                        ImageNumber + i - 1, IndexSource,
                                        static_cast<std::int16_t>(Side + i - 1), input);
        pages::writePageIndex(path, store.SharedIndexData);
        pages::writePageCells(path, cells);
    }
    WriteOutcome out;
    out.status = WriteStatus::Written;
    out.connect = Connect;
    return out;
}

WriteOutcome WriteImportIndex(ArchiveStore& store, const std::array<QString, 5>& Fields,
                              std::int16_t PageCount) {
    if (!mayWrite(store)) {
        return {};
    }
    BusyScope busy(store);
    const services::ProgramState& s = services::programState();
    std::int32_t connect = 0;
    int failed = 0;
    auto fill = [&](dao::Recordset& view) {
        for (int i = 0; i < 5; ++i) {
            view.SetValue("Field" + std::to_string(i + 1),
                          services::toAnsi(Fields[static_cast<std::size_t>(i)]));
        }
        setNewRecordColumns(view, PageCount, s.UserName);
        connect = longOf(view.Value("Connect"));
    };
    if (std::optional<QString> error = addRow(store, store.SearchView, fill, failed)) {
        return timedOut(QStringLiteral("'Write import index timed out'. Too much network traffic!"),
                        *error, false);
    }
    WriteOutcome out;
    out.status = WriteStatus::Written;
    out.connect = connect;
    return out;
}

WriteOutcome WriteImportImage(ArchiveStore& store, std::int32_t Connect, std::int16_t ContNumber,
                              std::int32_t ImageNumber, const std::array<QString, 5>& Fields) {
    if (!mayWrite(store)) {
        return {};
    }
    BusyScope busy(store);
    int failed = 0;
    auto fill = [&](dao::Recordset& view) {
        view.SetValue("Connect", dao::Variant::longValue(Connect));
        view.SetValue("Number", dao::Variant::integer(ContNumber));
        view.SetValue("ImageFile", dao::Variant::longValue(ImageNumber));
        if (store.HasSideColumn) {
            view.SetValue("Side", dao::Variant::integer(1));
        }
    };
    WriteOutcome out;
    out.status = WriteStatus::Written;
    out.connect = Connect;
    if (std::optional<QString> error = addRow(store, store.ImagesView, fill, failed)) {
        out = timedOut(QStringLiteral("'Write import image timed out'. Too much network traffic!"),
                       *error, false);
    }
    // The page file carries its record even when its row was given up, so
    // the page can still be matched to its document by hand.
    pages::ImageIndexData& r = store.SharedIndexData;
    r.setIdentification(pages::programIdentification(pages::kAsciiImportTag));
    for (int i = 0; i < 5; ++i) {
        r.setField(i, Fields[static_cast<std::size_t>(i)]);
    }
    r.Connect = Connect;
    r.ScanDay = pages::todayDayNumber();
    r.setUser(services::programState().UserName);
    r.ChangeDay = r.ScanDay;
    r.setChanger(QString());
    r.Changes = 0;
    r.Number = ContNumber;
    r.ImageFile = ImageNumber;
    r.Side = 1;
    pages::writePageIndex(pagePathOf(store, ImageNumber), r);
    return out;
}

} // namespace tvx::archive
