/*
 * Keeps a user's own list of records as a small database with its own copies of the page files.
 * openPersonalList creates the database and its counter file when the database is absent, then
 * hands the open database to the store. addToPersonalList finds it there, so it needs a list
 * opened first; it copies rows from the store's current archive and gives each copy a new Connect
 * and new page file numbers. Each record has its own transaction, and page files copied for a
 * record that fails are deleted again, so records added earlier stay.
 */
#include "archive/records/PersonalList.h"

#include "archive/location/ArchiveFolder.h"
#include "archive/location/CounterFile.h"
#include "archive/location/PagePaths.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "pages/PageIndexRecord.h"
#include "services/messages/ErrorText.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/FieldDef.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/TableDef.h"
#include "platform/dao/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <filesystem>

namespace tvx::archive {

namespace {

using dao::DataType;

// Goes through UTF-16, so characters in the path do not depend on the narrow code page.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Opening and adding both derive the database path here, so the counter made beside a new list and
// the one numbers are taken from are named by the same path.
QString databasePathOf(const QString& archivePath) {
    return archiveFolderPath(archivePath) + u'/' + kArchiveDatabaseName;
}

// Jet refuses an empty string in a text column unless zero length is allowed. Values copied from
// an archive may be empty, so the flag is set for every text column.
dao::FieldDef textField(const dao::TableDef& t, const char* name, int size) {
    dao::FieldDef f = t.CreateField(name, DataType::Text, size);
    f.allowZeroLength = true;
    return f;
}

// The fields text lists the columns in order, separated by semicolons, with + for ascending. Only
// a primary index is made unique here, so the others accept duplicates: two records may share a
// Field1.
void addIndex(dao::TableDef& t, const char* name, const char* fields, bool primary = false) {
    dao::IndexDef i = t.CreateIndex(name);
    i.SetFields(fields);
    i.primary = primary;
    i.unique = primary;
    t.AppendIndex(i);
}

// The tables of a personal list: a record table with the columns of an
// archive's and where each record came from, and the page rows.
void createPersonalDatabase(const QString& file) {
    dao::Database db = dao::Database::Create(fsPath(file));
    dao::TableDef search = db.CreateTableDef("Search");
    for (int i = 1; i <= 5; ++i) {
        search.AppendField(textField(search, ("Field" + std::to_string(i)).c_str(), 255));
    }
    search.AppendField(search.CreateField("Pages", DataType::Integer));
    // The engine numbers the records of the list itself. A Connect taken over from an archive
    // could clash with one already in the list.
    dao::FieldDef connect = search.CreateField("Connect", DataType::Long);
    connect.attributes = dao::FieldAttribute::AutoIncrement;
    search.AppendField(connect);
    search.AppendField(search.CreateField("ScanDateTime", DataType::Date));
    search.AppendField(textField(search, "UserName", 16));
    search.AppendField(search.CreateField("LastChangeDateTime", DataType::Date));
    search.AppendField(textField(search, "Changer", 16));
    search.AppendField(search.CreateField("Changes", DataType::Integer));
    search.AppendField(textField(search, "Note", 4));
    dao::FieldDef memo = search.CreateField("Memo", DataType::Memo);
    memo.allowZeroLength = true;
    search.AppendField(memo);
    search.AppendField(textField(search, "Cells", 255));
    search.AppendField(textField(search, "FromFolder", 255));
    search.AppendField(textField(search, "FromUser", 16));
    search.AppendField(search.CreateField("SendDate", DataType::Date));
    search.AppendField(search.CreateField("ReadRec", DataType::Boolean));
    addIndex(search, "Connect", "+Connect", true);
    addIndex(search, "Field1", "+Field1");
    // Columns and indexes are complete on the definition before the table is appended to the
    // database.
    db.AppendTableDef(search);

    dao::TableDef images = db.CreateTableDef("Images");
    images.AppendField(images.CreateField("Connect", DataType::Long));
    images.AppendField(images.CreateField("Number", DataType::Integer));
    images.AppendField(images.CreateField("ImageFile", DataType::Long));
    dao::FieldDef annotations = images.CreateField("Annotations", DataType::Binary, 0);
    annotations.allowZeroLength = true;
    images.AppendField(annotations);
    images.AppendField(images.CreateField("Side", DataType::Integer));
    addIndex(images, "ConnectNummer", "+Connect;+Number");
    db.AppendTableDef(images);
    // Closed here because openPersonalList opens the finished file again for the store to hold.
    db.Close();
}

// Names are put in upper case because Jet ignores case in column names while QSet does not;
// callers must look names up in upper case too.
QSet<QString> fieldNames(const dao::Recordset& rs) {
    QSet<QString> names;
    for (int f = 0; f < rs.FieldCount(); ++f) {
        names.insert(QString::fromStdString(rs.Fields(f).Name()).toUpper());
    }
    return names;
}

std::string num(std::int64_t v) {
    return std::to_string(v);
}

constexpr std::int16_t kTextDiskWriteError = 12859; // "Error writing to disk."
constexpr std::int16_t kTextCopyFileError = 12240;  // "Error copying file /$."

// "Error writing to disk." and the folder or file that could not be
// written.
services::Notice notWritten(const QString& path) {
    return services::Notice::warning(services::Get_Text(kTextDiskWriteError) +
                                     QStringLiteral("\r\n") + QDir::toNativeSeparators(path));
}

// A page file that could not be copied into the personal hit list; the
// records added so far stay.
struct PageNotCopied {
    // The source file, not the copy, since this is the path the user is shown.
    QString path;
};

} // namespace

// The folder lies beside the ini file: C:/App/x.ini gives C:/App/Personal.
QString personalListFolder(const QString& programIniPath) {
    return QFileInfo(programIniPath).absolutePath() + QStringLiteral("/Personal");
}

QString personalListArchive(const QString& folder, const QString& user) {
    return folder + u'/' + user;
}

// An empty result means the list is open. If one is already open it is kept and archivePath is not
// looked at, so switching to another list needs the old one closed first.
services::Notices openPersonalList(ArchiveStore& store, const QString& archivePath) {
    if (store.personalListDatabase().IsOpen()) {
        return {};
    }
    const QString folder = archiveFolderPath(archivePath);
    const QString file = databasePathOf(archivePath);
    try {
        if (!QFileInfo::exists(file)) {
            // mkpath also succeeds when the folder is already there, so false means it could not
            // be made.
            if (!QDir().mkpath(folder)) {
                return {notWritten(folder)};
            }
            createPersonalDatabase(file);
            QFile counter(Counter_FilePath(file));
            if (!counter.exists()) {
                // A counter starts as exactly eight bytes, the digit 1 padded with seven blanks; a
                // shorter write counts as a failure.
                if (!counter.open(QIODevice::WriteOnly) || counter.write("1       ") != 8) {
                    return {notWritten(counter.fileName())};
                }
            }
        }
        store.holdPersonalList(dao::Database::Open(fsPath(file)));
    } catch (const dao::DaoError& e) {
        return {services::Notice::warning(services::errorText(e) + QStringLiteral("\r\n") +
                                          QDir::toNativeSeparators(file))};
    }
    return {};
}

// Returns how many records were added, with notices for what stopped it. The first failure ends
// the run, so added may be above zero although there are notices. Nothing looks for a record
// already in the list: adding it twice gives two rows, each with its own page files.
PersonalListAdd addToPersonalList(ArchiveStore& store, const QString& archivePath,
                                  const std::vector<std::int32_t>& connects,
                                  const QString& fromFolder, const QString& user) {
    PersonalListAdd out;
    dao::Database& target = store.personalListDatabase();
    if (!target.IsOpen()) {
        out.notices.push_back(
            services::Notice::warning(services::standardErrorText(dao::JetError::ObjectInvalid)));
        return out;
    }
    dao::Database& source = store.database();
    const QString targetFolder = archiveFolderPath(archivePath);
    const QString counterOwner = databasePathOf(archivePath);
    for (std::int32_t connect : connects) {
        // Declared outside the try block so that the handlers can still see which files to delete.
        QStringList copied;
        try {
            dao::Recordset record =
                source.OpenRecordset("SELECT * FROM Search WHERE Connect = " + num(connect),
                                     dao::RecordsetType::Snapshot);
            if (record.Eof()) {
                // Skipped without a notice, so added can be lower than the number of connects
                // asked for.
                continue; // gone since it was listed
            }
            dao::Recordset pageRows = source.OpenRecordset(
                "SELECT * FROM Images WHERE Connect = " + num(connect) + " ORDER BY [Number]",
                dao::RecordsetType::Snapshot);
            struct Page {
                std::vector<std::pair<std::string, dao::Variant>> values;
                std::int32_t imageFile = 0;
            };
            // The page rows are read in full first, because their count decides how many file
            // numbers to take.
            std::vector<Page> pages;
            for (; !pageRows.Eof(); pageRows.MoveNext()) {
                Page page;
                for (int f = 0; f < pageRows.FieldCount(); ++f) {
                    page.values.emplace_back(pageRows.Fields(f).Name(), pageRows.Fields(f).Value());
                }
                page.imageFile = longOf(pageRows.Value("ImageFile"));
                pages.push_back(std::move(page));
            }
            std::int32_t firstNumber = 0;
            if (!pages.empty()) {
                // One call reserves a run of numbers for the whole record: with 3 pages and a
                // returned number of 41, the files become 41, 42 and 43. Zero means no numbers
                // were got. A record without pages takes none and is added as a row alone.
                const CounterOutcome counter =
                    takeNextCounter(counterOwner, static_cast<std::int16_t>(pages.size()));
                if (counter.number == 0) {
                    out.notices.insert(out.notices.end(), counter.notices.begin(),
                                       counter.notices.end());
                    return out;
                }
                firstNumber = counter.number;
            }

            // Declared before the recordsets, so on an exception they are destroyed first and the
            // uncommitted transaction after them.
            dao::Transaction transaction(target);
            dao::Recordset search = target.OpenRecordset("Search", dao::RecordsetType::Table);
            const QSet<QString> searchFields = fieldNames(search);
            search.AddNew();
            for (int f = 0; f < record.FieldCount(); ++f) {
                const QString name = QString::fromStdString(record.Fields(f).Name()).toUpper();
                // Connect is left to the engine. Columns the list does not have are dropped, since
                // an archive's Search table may hold others.
                if (name == QLatin1String("CONNECT") || !searchFields.contains(name)) {
                    continue;
                }
                search.SetValue(record.Fields(f).Name(), record.Fields(f).Value());
            }
            // Set after the copying loop, so these values win over columns of the same name in the
            // source row.
            search.SetValue("FromFolder", services::toAnsi(fromFolder));
            search.SetValue("FromUser", services::toAnsi(user));
            search.SetValue("SendDate", dao::Variant::date(nowAsDate()));
            search.SetValue("ReadRec", dao::Variant::boolean(false));
            // The engine assigns the number at AddNew. It is read before Update, because
            // afterwards the new row is no longer the current one.
            const std::int32_t newConnect = search.Value("Connect").toLong();
            search.Update();

            dao::Recordset images = target.OpenRecordset("Images", dao::RecordsetType::Table);
            const QSet<QString> imageFields = fieldNames(images);
            for (std::size_t p = 0; p < pages.size(); ++p) {
                const std::int32_t number = firstNumber + static_cast<std::int32_t>(p);
                const QString from = pagePathOf(store, pages[p].imageFile);
                const QString to = Get_ImagePath(targetFolder, number);
                QDir().mkpath(QFileInfo(to).absolutePath());
                // QFile::copy does not overwrite: an existing target makes it fail, as does a
                // folder that could not be made just before.
                if (!QFile::copy(from, to)) {
                    throw PageNotCopied{from};
                }
                // Noted only after a successful copy, so the clearing up never deletes a file that
                // was there before.
                copied << to;
                pages::ImageIndexData index;
                // The copied file still carries the archive's Connect and file number in its index
                // record, so both are changed to match the new rows. A copy whose index cannot be
                // read stays as it is.
                if (pages::readPageIndex(to, index) == 1) {
                    index.Connect = newConnect;
                    index.ImageFile = number;
                    pages::writePageIndex(to, index);
                }
                images.AddNew();
                for (const auto& [name, value] : pages[p].values) {
                    if (imageFields.contains(QString::fromStdString(name).toUpper())) {
                        images.SetValue(name, value);
                    }
                }
                // These must follow the loop, which has just put the source's Connect and
                // ImageFile into the row. The page's Number stays as copied, so the page order is
                // kept.
                images.SetValue("Connect", dao::Variant::longValue(newConnect));
                images.SetValue("ImageFile", dao::Variant::longValue(number));
                images.Update();
            }
            transaction.commit();
            ++out.added;
        } catch (const dao::DaoError& e) {
            // A failed commit ends up here too. Without the rows nothing in the list would refer
            // to these copies.
            for (const QString& file : copied) {
                QFile::remove(file);
            }
            out.notices.push_back(errorNotice(e));
            return out;
        } catch (const PageNotCopied& failed) {
            // The record's transaction was rolled back on the way here.
            for (const QString& file : copied) {
                QFile::remove(file);
            }
            out.notices.push_back(services::Notice::warning(
                services::Get_Text(kTextCopyFileError, QDir::toNativeSeparators(failed.path))));
            return out;
        }
    }
    freeReadLocks(target);
    return out;
}

} // namespace tvx::archive
