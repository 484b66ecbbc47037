#include "archive/store/ArchiveStore.h"
#include "services/text/AnsiText.h"

#include "archive/location/ArchiveFolder.h"
#include "archive/store/ArchiveIniRepair.h"
#include "archive/store/SharedArchive.h"
#include "archive/store/StoreSupport.h"
#include "platform/dao/Transaction.h"
#include "services/components/FileTools.h"
#include "services/messages/ErrorText.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include <QDir>
#include <QFile>

#include <filesystem>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextUpgrading = 12283;
constexpr std::int16_t kTextErrorReading = 264; // "Error reading file /$"

// The error that an opening step left behind: the last one, as the engine's
// error object kept it.
struct PendingError {
    int number = 0;
    std::string description;
    // The first error since the last clear: what went wrong, where the
    // errors of the steps after it only follow from it.
    int firstNumber = 0;
    std::string firstDescription;
    void clear() { *this = {}; }
    void set(int n, std::string text) {
        if (number == 0) {
            firstNumber = n;
            firstDescription = text;
        }
        number = n;
        description = std::move(text);
    }
    explicit operator bool() const { return number != 0; }
};

template <typename Step> void step(PendingError& pending, Step&& run) {
    try {
        run();
    } catch (const dao::DaoError& e) {
        pending.set(e.number(), e.description());
    } catch (const std::exception& e) {
        pending.set(5, e.what()); // invalid procedure call: a failure outside the engine
    }
}

// For steps whose errors are ignored: closing the archive and its views,
// rolling back an open document, the second, read-only open (a failure
// there shows in the next step, the table views) and freeing read locks.
// Each step runs whatever the one before raised.
template <typename Step> void quietly(Step&& run) {
    try {
        run();
    } catch (const std::exception&) {
        // Ignored by design, see above.
    }
}

bool hasColumn(const dao::Recordset& view, const char* name) {
    for (int i = 0; i < view.FieldCount(); ++i) {
        if (QString::fromStdString(view.Fields(i).Name())
                .compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

dao::Recordset openTableView(dao::Database& db, const char* table) {
    dao::Recordset view = db.OpenRecordset(table, dao::RecordsetType::Table);
    view.SetLockEdits(false);
    return view;
}

// The path below its root (the mount point it lies on): what the archive
// is called without its drive part.
QString pathWithoutDrive(const QString& path) {
    if (path.isEmpty()) {
        return path;
    }
    const QString drive = services::fileTools().GetDrive(path);
    QString rest = path;
    if (!drive.isEmpty() && drive != QLatin1String("/") && rest.startsWith(drive)) {
        rest = rest.mid(drive.size());
    }
    while (rest.startsWith(u'/')) {
        rest = rest.mid(1);
    }
    return rest.isEmpty() ? path : rest;
}

} // namespace

ArchiveStore::ArchiveStore() : Size(*this) {}

ArchiveStore::~ArchiveStore() = default;

OpenOutcome ArchiveStore::Open_DB() {
    OpenOutcome out;
    services::ProgramState& s = services::programState();
    const bool library = s.LibraryMode;
    PendingError pending;

    // Names, paths and the read-only state. The whole path counts: a mount
    // point may hold blanks ("/media/user/ARCHIVE DISK").
    OpenArchiveName = services::archiveChoice().ArchiveName;
    m_FullArchivName = s.ArchivePath;
    const QString folder = archiveFolderPath(m_FullArchivName, library);
    if (library) {
        m_AktDatabaseName = fileInFolder(folder, kLibraryDatabaseName);
        ReadOnlyArchive = false;
    } else {
        m_AktDatabaseName = fileInFolder(folder, kArchiveDatabaseName);
        ReadOnlyArchive = services::fileTools().FileExists(fileInFolder(folder, kClusterFileName));
        if (!services::fileTools().IsWritable(m_AktDatabaseName)) {
            ReadOnlyArchive = true;
        }
    }
    m_IniFile = fileInFolder(folder, kArchiveIniName);
    s.OpenArchiveText = pathWithoutDrive(m_FullArchivName);

    // Opened shared, or exclusive and read-only when the file cannot be
    // locked.
    const std::filesystem::path dbPath = services::filePath(m_AktDatabaseName);
    step(pending, [&] {
        dao::OpenOptions options;
        options.readOnly = ReadOnlyArchive;
        ArchiveDatabase = dao::Database::Open(dbPath, options);
    });
    // A journal the engine used up as it opened the database (one left by a
    // workstation that ended, or garbage): a copy is kept, and the user
    // reads which file and where.
    if (ArchiveDatabase.IsOpen()) {
        for (const std::filesystem::path& copy : ArchiveDatabase.KeptAside()) {
            QString journal = services::pathText(copy);
            journal.truncate(journal.lastIndexOf(QStringLiteral(".kept")));
            qWarning("The engine used up %s as it opened the archive database; a copy is kept as "
                     "%s.",
                     qUtf8Printable(journal), qUtf8Printable(services::pathText(copy)));
            out.notices.push_back(services::Notice::warning(
                services::Get_Text(kTextErrorReading, QDir::toNativeSeparators(journal)) +
                QStringLiteral("\r\n") + QDir::toNativeSeparators(services::pathText(copy))));
        }
    }
    if (pending.number == dao::JetError::CouldNotLockFile ||
        pending.number == dao::JetError::CannotOpenFile) {
        pending.clear();
        quietly([&] {
            dao::OpenOptions options;
            options.readOnly = true;
            options.exclusive = true;
            ArchiveDatabase = dao::Database::Open(dbPath, options);
        });
        ReadOnlyArchive = true;
    }

    // An archive INI that is there but cannot be read at all (a folder in
    // its place) holds settings nobody can have: the archive does not open,
    // and the user reads which file and why.
    if (!library) {
        if (std::optional<QString> why = archiveIniUnreadable(m_IniFile)) {
            qWarning("The archive settings file %s cannot be read: %s", qUtf8Printable(m_IniFile),
                     qUtf8Printable(*why));
            out.failure = QDir::toNativeSeparators(m_IniFile) + QStringLiteral("\r\n") + *why;
            // The keyword-cell configuration lives in that file too: the
            // window has nothing to read on `opened`.
            return out;
        }
    }

    if (!library) {
        if (std::optional<services::Notice> linked = archiveIniLinkedOut(m_IniFile)) {
            out.notices.push_back(*linked);
        }
        if (std::optional<services::Notice> long_ = archiveIniSetAside(m_IniFile)) {
            out.notices.push_back(*long_);
        }
    }

    // The table views the document writers add rows through.
    step(pending, [&] {
        SearchView = openTableView(ArchiveDatabase, "Search");
        ImagesView = openTableView(ArchiveDatabase, "Images");
    });

    // Older layouts are brought up to date, decided by the columns they
    // lack. A read-only archive is never written, so it keeps its layout.
    if (!library && !pending && !ReadOnlyArchive) {
        auto upgrade = [&](std::int16_t level) {
            out.notices.push_back(services::Notice::plain(services::Get_Text(kTextUpgrading)));
            try {
                UpgradeDB(level);
            } catch (const dao::DaoError& e) {
                if (e.number() == dao::JetError::ReadOnly ||
                    e.number() == dao::JetError::CannotOpenFile) {
                    return; // the database turned out read-only: opened with its old layout
                }
                // The archive stays usable with its old layout; the next
                // opening tries again.
                out.notices.push_back(errorNotice(e));
            }
        };
        if (!hasColumn(SearchView, "Note") || !hasColumn(SearchView, "Memo")) {
            upgrade(1);
        }
        if (!hasColumn(ImagesView, "Annotations")) {
            upgrade(2);
        }
    }

    // This workstation joins the others on the archive; when it is the
    // only one and others ended without closing it, it clears up after
    // them first.
    if (!library && !pending && !ReadOnlyArchive) {
        // A damaged archive INI is kept and a repaired one put in its place
        // before anything writes to it.
        if (std::optional<services::Notice> repaired =
                repairArchiveIni(m_IniFile, ArchiveDatabase, OpenArchiveName)) {
            out.notices.push_back(*repaired);
        }
        session_ =
            ArchiveSession::join(m_IniFile, ArchiveDatabase, out.notices, SessionWaitSeconds);
        if (!session_) {
            // Not counted among the workstations, this one could see a page
            // it is storing set aside as a killed workstation's leftover,
            // and then commit the row that names it: it only reads.
            ReadOnlyArchive = true;
            out.notices.push_back(services::Notice::warning(services::standardErrorText(
                dao::JetError::CouldNotLockFile,
                QDir::toNativeSeparators(folderOfIni(m_IniFile) + kArchiveLockName))));
        }
    }

    // Whether pages carry their side (a library's always do).
    HasSideColumn = library;
    if (!library) {
        step(pending, [&] { HasSideColumn = hasColumn(ImagesView, "Side"); });
    }

    step(pending, [&] { ArchiveDatabase.Idle(dao::dbFreeLocks); });

    // The optional tables: full text and capture data.
    if (!pending) {
        FulltextPresent = false;
        step(pending, [&] { FulltextPresent = hasTableNamed(ArchiveDatabase, "OCRSEARCH"); });
        if (FulltextPresent) {
            step(pending, [&] {
                OcrSearchView = openTableView(ArchiveDatabase, "OCRSearch");
                OcrImagesView = openTableView(ArchiveDatabase, "OCRImages");
            });
            if (pending) {
                FulltextPresent = false;
            }
        }
        AscentPresent = false;
        step(pending, [&] { AscentPresent = hasTableNamed(ArchiveDatabase, "ASCENT"); });
        if (AscentPresent) {
            step(pending, [&] { AscentView = openTableView(ArchiveDatabase, "Ascent"); });
            if (pending) {
                AscentPresent = false;
            }
        }
        out.result = 1;
    }
    if (out.result == 0 && pending) {
        out.failure = QDir::toNativeSeparators(m_AktDatabaseName) + QStringLiteral("\r\n") +
                      services::errorText(pending.firstNumber,
                                          QString::fromStdString(pending.firstDescription));
    }
    quietly([&] { ArchiveDatabase.Idle(dao::dbFreeLocks); });
    emit opened();
    return out;
}

void ArchiveStore::UpgradeDB(std::int16_t& UpgradeLevel) {
    const char* table = UpgradeLevel == 1 ? "Search" : "Images";
    if (UpgradeLevel < 1 || UpgradeLevel > 3) {
        return;
    }
    dao::Recordset& view = UpgradeLevel == 1 ? SearchView : ImagesView;
    quietly([&] { view.Close(); });
    // The views are opened again whatever happens, so the archive stays
    // usable; opened after the change, they show the new columns (the
    // database layer reads a table's columns afresh after a layout change).
    struct Reopen {
        ArchiveStore& store;
        ~Reopen() {
            quietly([&] {
                store.SearchView.Close();
                store.ImagesView.Close();
            });
            quietly([&] { store.SearchView = openTableView(store.ArchiveDatabase, "Search"); });
            quietly([&] { store.ImagesView = openTableView(store.ArchiveDatabase, "Images"); });
        }
    } reopen{*this};

    dao::TableDef def = ArchiveDatabase.TableDefs(table);
    auto has = [&](const char* name) {
        for (const dao::FieldDef& f : def.Fields()) {
            if (QString::fromStdString(f.name).compare(QLatin1String(name), Qt::CaseInsensitive) ==
                0) {
                return true;
            }
        }
        return false;
    };
    // All columns of a level or none.
    dao::Transaction transaction(ArchiveDatabase);
    if (UpgradeLevel == 1) {
        if (!has("Note")) {
            dao::FieldDef note = def.CreateField("Note", dao::DataType::Text, 4);
            note.allowZeroLength = true;
            def.AppendField(note);
        }
        if (!has("Memo")) {
            dao::FieldDef memo = def.CreateField("Memo", dao::DataType::Memo, 0);
            memo.allowZeroLength = true;
            def.AppendField(memo);
        }
    } else if (UpgradeLevel == 2) {
        if (!has("Annotations")) {
            dao::FieldDef annotations = def.CreateField("Annotations", dao::DataType::Binary, 0);
            annotations.allowZeroLength = true;
            def.AppendField(annotations);
        }
    } else if (!has("Side")) {
        def.AppendField(def.CreateField("Side", dao::DataType::Integer, 0));
    }
    transaction.commit();
}

ArchiveStore::WorkedUnder ArchiveStore::enterPersonalList(const QString& personalArchive) {
    WorkedUnder normal{m_FullArchivName, CellsInUse};
    m_FullArchivName = personalArchive;
    CellsInUse = false;
    return normal;
}

void ArchiveStore::leavePersonalList(const WorkedUnder& normal) {
    m_FullArchivName = normal.fullName;
    CellsInUse = normal.cellsInUse;
}

QString ArchiveStore::workUnder(const QString& fullArchiveName) {
    QString previous = m_FullArchivName;
    m_FullArchivName = fullArchiveName;
    return previous;
}

void ArchiveStore::RollbackOpenDocument() {
    if (PendingDocument.connect == 0) {
        return;
    }
    PendingDocument = {};
    quietly([&] {
        while (ArchiveDatabase.IsOpen() && ArchiveDatabase.TransactionLevel() > 0) {
            ArchiveDatabase.Rollback();
        }
    });
}

std::int16_t ArchiveStore::Close_DB() {
    emit closing();
    RollbackOpenDocument();
    quietly([&] { SearchView.Close(); });
    quietly([&] { ImagesView.Close(); });
    quietly([&] { OcrSearchView.Close(); });
    quietly([&] { OcrImagesView.Close(); });
    quietly([&] { AscentView.Close(); });
    quietly([&] { ArchiveDatabase.Close(); });
    quietly([&] { PersonalListDatabase.Close(); });
    session_.reset();
    quietly([&] { KeywordView.Close(); });
    quietly([&] { KeywordDatabase.Close(); });
    SearchView = {};
    ImagesView = {};
    OcrSearchView = {};
    OcrImagesView = {};
    AscentView = {};
    ArchiveDatabase = {};
    PersonalListDatabase = {};
    KeywordView = {};
    KeywordDatabase = {};
    services::programState().OpenArchiveText.clear();
    // No archive is open any more, so none has a name.
    OpenArchiveName.clear();
    return 0;
}

PageList ArchiveStore::pageRows(std::int32_t connect) {
    return pageRows(connect, ArchiveDatabase);
}

namespace {

// The page rows a statement over table Images gives, in its order.
std::vector<PageEntry> pageEntries(dao::Database& database, const std::string& sql,
                                   bool sideColumn) {
    std::vector<PageEntry> rows;
    dao::Recordset rs = database.OpenRecordset(sql, dao::RecordsetType::Snapshot);
    const bool side = sideColumn && hasColumn(rs, "Side");
    const bool annotations = hasColumn(rs, "Annotations");
    // A damaged row (Null, a text, a number out of range) holds no page
    // number or page file; it is still a page of its record.
    auto whole = [&](const char* column, std::int32_t none) -> std::int32_t {
        try {
            const dao::Variant value = rs.Value(column);
            return value.isNull() ? none : value.toLong();
        } catch (const dao::DaoError&) {
            return none;
        }
    };
    for (; !rs.Eof(); rs.MoveNext()) {
        PageEntry row;
        const std::int32_t number = whole("Number", 0);
        row.number = number > 0 && number <= 32767 ? static_cast<std::int16_t>(number) : 0;
        row.imageFile = whole("ImageFile", -1);
        if (side) {
            const dao::Variant value = rs.Value("Side");
            row.side = value.isNull() ? std::int16_t{0} : static_cast<std::int16_t>(value.toLong());
        }
        if (annotations) {
            row.annotations = rs.Value("Annotations");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

PageList ArchiveStore::pageRows(std::int32_t connect, dao::Database& database) {
    return PageList(connect, pageEntries(database,
                                         "SELECT * FROM Images WHERE Connect = " +
                                             std::to_string(connect) + " ORDER BY Number",
                                         HasSideColumn));
}

std::optional<PageEntry> ArchiveStore::page(std::int32_t connect, std::int16_t number,
                                            dao::Database& database) {
    // The record's rows as they are now; a record whose numbers are damaged
    // has its pages in the order of its rows (PageList::page).
    const PageList rows = pageRows(connect, database);
    if (const PageEntry* row = rows.page(number)) {
        return *row;
    }
    return std::nullopt;
}

std::optional<std::array<dao::Variant, 5>> ArchiveStore::lastRecordFields() {
    if (!SearchView.IsOpen() || SearchView.RecordCount() == 0) {
        return std::nullopt;
    }
    // A cursor of its own, so the writers' table view stays where it is.
    dao::Recordset rows = SearchView.Clone();
    rows.MoveLast();
    std::array<dao::Variant, 5> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = rows.Value("Field" + std::to_string(i + 1));
    }
    return fields;
}

bool ArchiveStore::openFullText() {
    if (!FulltextPresent && ArchiveDatabase.IsOpen()) {
        try {
            OcrSearchView = openTableView(ArchiveDatabase, "OCRSearch");
            OcrImagesView = openTableView(ArchiveDatabase, "OCRImages");
            FulltextPresent = true;
        } catch (const dao::DaoError&) {
            // An archive without full-text tables: there is no full-text search.
            FulltextPresent = false;
        }
    }
    return FulltextPresent;
}

void ArchiveStore::Fill_ImageIndexData_Struc(std::int32_t Connect, std::int16_t Number,
                                             std::int32_t ImageFile, std::int16_t IndexSource,
                                             std::int16_t Side, const IndexInput& input) {
    const bool postMode = input.postindexMode;
    pages::ImageIndexData& r = SharedIndexData;
    r.setIdentification(
        pages::programIdentification(postMode ? pages::kImportTag : pages::kImageTag));
    // 1 scan, 2 search, 3 edit row; any other source names the post-index
    // row, which is what the post-index writers pass.
    const int row = IndexSource >= 1 && IndexSource <= 3 ? IndexSource : 4;
    for (int i = 0; i < 5; ++i) {
        r.setField(i, input.field(row, i));
    }
    r.Connect = Connect;
    const std::int32_t today = pages::todayDayNumber();
    r.ScanDay = today;
    r.setUser(services::programState().UserName);
    r.ChangeDay = today;
    r.setChanger(QString());
    r.Changes = 0;
    r.Number = Number;
    r.ImageFile = ImageFile;
    r.Side = HasSideColumn ? Side : 0;
}

} // namespace tvx::archive
