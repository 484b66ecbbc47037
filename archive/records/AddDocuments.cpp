// Adding documents and pages: a record row from the index fields typed into
// the archive window (or handed over by an import) and the page rows of
// its pages, with their index records and keyword cells written into the
// page files.

#include "archive/access/AccessRights.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "imaging/core/kvscan.h"
#include "services/messages/ProgramMessage.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/forms/WaitSeconds.h"

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextTooManyKeywords = 12950;
constexpr int kMaxCells = 40;

enum class GiveUp { Ask, Tell };

// One row added through `view` by `fill`, tried again while the engine
// refuses it. A try either saves its row or leaves none behind (the edit is
// cancelled), so a retry never adds a row twice. `failedTries` runs over
// the caller's whole call. False when the user (or the rule) gave up.
template <typename Fill>
bool addRow(ArchiveStore& store, dao::Database& db, dao::Recordset& view, Fill&& fill,
            const QString& timeoutText, GiveUp giveUp, int& failedTries) {
    for (;;) {
        QString lastError;
        try {
            db.Idle(dao::dbFreeLocks);
            view.AddNew();
            fill(view);
            view.Update();
            return true;
        } catch (const dao::DaoError& e) {
            lastError = QString::fromStdString(e.description());
            try {
                view.CancelUpdate();
            } catch (const std::exception&) {
            }
        }
        forms::Wait_Seconds(store.WriteRetry.pauseSeconds, true);
        if (++failedTries < store.WriteRetry.tries) {
            continue;
        }
        const QString prompt = timeoutText + QStringLiteral("\r\n") + lastError;
        if (giveUp == GiveUp::Tell) {
            services::Show_Message(prompt, forms::vbOKOnly | forms::vbExclamation);
            return false;
        }
        // OK tries again, Cancel gives up.
        if (services::Show_Message(prompt, forms::vbOKCancel | forms::vbExclamation) !=
            forms::vbOK) {
            return false;
        }
        failedTries = 0;
    }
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

} // namespace

std::int32_t ArchiveStore::Write_IndexInfo(std::int16_t Pages) {
    if (!mayWriteArchive(access()) || Busy()) {
        return 0;
    }
    BusyScope busy(*this);
    const services::ProgramState& s = services::programState();
    const bool postMode = Hooks.postindexMode ? Hooks.postindexMode() : false;
    const int row = postMode ? 4 : 1;
    const bool cells = CellsInUse && !s.Settings.HideCells;
    std::int32_t connect = 0;
    int failed = 0;
    auto fill = [&](dao::Recordset& view) {
        RecordCellText.clear();
        for (int i = 0; i < 5; ++i) {
            view.Fields(i).SetValue(
                services::toAnsi(rtrim(Hooks.fieldText ? Hooks.fieldText(row, i) : QString())));
        }
        setNewRecordColumns(view, Pages, s.UserName);
        QString cellText;
        if (cells) {
            const std::vector<KeywordMark> marks =
                Hooks.keywords ? Hooks.keywords() : std::vector<KeywordMark>{};
            int selected = 0;
            for (const KeywordMark& m : marks) {
                selected += m.selected ? 1 : 0;
            }
            if (selected > kMaxCells) {
                services::Show_Message(services::Get_Text(kTextTooManyKeywords),
                                       forms::vbOKOnly | forms::vbExclamation);
            } else {
                for (const KeywordMark& m : marks) {
                    if (m.selected) {
                        cellText += QString::number(m.position) + u'@';
                    }
                }
                if (!cellText.isEmpty()) {
                    cellText.prepend(u'@');
                }
            }
            view.SetValue("cells", services::toAnsi(cellText));
        }
        connect = longOf(view.Value("Connect"));
        RecordCellText = cellText;
    };
    if (!addRow(*this, ArchiveDatabase, SearchView, fill,
                QStringLiteral("'Write index info timed out'. Too much network traffic!"),
                GiveUp::Ask, failed)) {
        return 0;
    }
    try {
        SearchView.SetBookmark(SearchView.LastModified());
        ArchiveDatabase.Idle(dao::dbFreeLocks);
    } catch (const std::exception&) {
    }
    return connect;
}

std::int16_t ArchiveStore::Write_ImageInfo(std::int32_t Connect, std::int16_t CountNumber,
                                           std::int16_t BatchOffset, std::int32_t ImageNumber,
                                           std::int16_t IndexSource, std::int16_t Side) {
    if (!mayWriteArchive(access()) || Busy()) {
        return 0;
    }
    BusyScope busy(*this);
    int failed = 0;
    const std::string cells = services::toAnsi(RecordCellText);
    for (int i = 1; i <= CountNumber; ++i) {
        auto fill = [&](dao::Recordset& view) {
            view.SetValue("Connect", dao::Variant::longValue(Connect));
            view.SetValue("Number",
                          dao::Variant::integer(static_cast<std::int16_t>(BatchOffset + i)));
            view.SetValue("ImageFile", dao::Variant::longValue(ImageNumber + i - 1));
            if (HasSideColumn) {
                view.SetValue("Side",
                              dao::Variant::integer(static_cast<std::int16_t>(Side + i - 1)));
            }
        };
        if (!addRow(*this, ArchiveDatabase, ImagesView, fill,
                    QStringLiteral("'Write image info timed out'. Too much network traffic!"),
                    GiveUp::Ask, failed)) {
            return 0;
        }
        const QString path = pagePathOf(*this, ImageNumber + i - 1);
        Fill_ImageIndexData_Struc(Connect, static_cast<std::int16_t>(BatchOffset + i),
                                  ImageNumber + i - 1, IndexSource,
                                  static_cast<std::int16_t>(Side + i - 1));
        pages::writePageIndex(path, SharedIndexData);
        const std::string file = services::pathBytes(path);
        KVUpdateImageCellData(file.c_str(), cells.c_str());
    }
    return 1;
}

std::int32_t ArchiveStore::WriteImportIndex(const std::array<QString, 5>& Fields,
                                            std::int16_t PageCount) {
    if (!mayWriteArchive(access()) || Busy()) {
        return 0;
    }
    BusyScope busy(*this);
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
    if (!addRow(*this, ArchiveDatabase, SearchView, fill,
                QStringLiteral("'Write import index timed out'. Too much network traffic!"),
                GiveUp::Tell, failed)) {
        return 0;
    }
    return connect;
}

std::int16_t ArchiveStore::WriteImportImage(std::int32_t Connect, std::int16_t ContNumber,
                                            std::int32_t ImageNumber,
                                            const std::array<QString, 5>& Fields) {
    if (!mayWriteArchive(access()) || Busy()) {
        return 0;
    }
    BusyScope busy(*this);
    int failed = 0;
    auto fill = [&](dao::Recordset& view) {
        view.SetValue("Connect", dao::Variant::longValue(Connect));
        view.SetValue("Number", dao::Variant::integer(ContNumber));
        view.SetValue("ImageFile", dao::Variant::longValue(ImageNumber));
        if (HasSideColumn) {
            view.SetValue("Side", dao::Variant::integer(1));
        }
    };
    const bool saved =
        addRow(*this, ArchiveDatabase, ImagesView, fill,
               QStringLiteral("'Write import image timed out'. Too much network traffic!"),
               GiveUp::Tell, failed);
    // The page file carries its record even when its row was given up, so
    // the page can still be matched to its document by hand.
    pages::ImageIndexData& r = SharedIndexData;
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
    pages::writePageIndex(pagePathOf(*this, ImageNumber), r);
    return saved ? 1 : 0;
}

} // namespace tvx::archive
