/*
 * Decides whether the open archive works with keyword cells, loads its keyword list and converts
 * between tagged entries and the "@" text. Get_CellConfig leaves the chosen path in the shared
 * program state and readKeywordList opens that path, so the configuration has to come first. A
 * list that cannot be used switches the store's cells off again, even after the configuration
 * switched them on. Entry 0 of a keyword table is a placeholder, which is why the loops that look
 * for tags start at 1.
 */
#include "archive/store/KeywordCells.h"

#include "archive/location/ArchiveFolder.h"
#include "archive/store/ArchiveStore.h"
#include "services/components/FileTools.h"
#include "services/components/IniAccess.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/dao/Database.h"
#include "platform/vbrt/Conversion.h"

#include <QFile>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextErrorReading = 264;
const QString kDefaultKeywordFile = QStringLiteral("qbxdata.key");

bool isBareName(const QString& path) {
    return !path.contains(u'\\') && !path.contains(u'/');
}

QString defaultKeywordFile(const QString& archivePath, bool library) {
    return archiveFolderPath(archivePath, library) + u'/' + kDefaultKeywordFile;
}

bool hasColumn(dao::Database& db, const char* table, const char* name) {
    for (const dao::TableDef& t : db.TableDefs()) {
        if (QString::fromStdString(t.Name()).compare(QLatin1String(table), Qt::CaseInsensitive)) {
            continue;
        }
        for (const dao::FieldDef& f : t.Fields()) {
            if (QString::fromStdString(f.name).compare(QLatin1String(name), Qt::CaseInsensitive) ==
                0) {
                return true;
            }
        }
    }
    return false;
}

// A database property by name, whatever its letter case.
std::optional<dao::Variant> propertyOf(dao::Database& db, const char* name) {
    for (const std::string& candidate :
         {std::string(name), QString::fromLatin1(name).toLower().toStdString()}) {
        if (db.HasProperty(candidate)) {
            return db.Property(candidate);
        }
    }
    return std::nullopt;
}

} // namespace

void Get_CellConfig(ArchiveStore& store) {
    services::ProgramState& s = services::programState();
    const bool library = s.LibraryMode;
    // Off until the checks below succeed, so the early returns leave the cells off.
    store.useKeywordCells(false);
    QString file = services::iniAccess().ReadText(kArchiveSettings, QStringLiteral("Keywordlist"),
                                                  QString(), store.iniFile());
    s.KeywordListFile = file;
    s.LibraryRangeSearch = false;
    // Called on every way out, since range search does not depend on a keyword list. The property
    // only has to exist; its value is not read.
    auto rangeSearch = [&] {
        if (library && store.IsOpen()) {
            try {
                s.LibraryRangeSearch = propertyOf(store.database(), "RANGE").has_value();
            } catch (const std::exception&) {
                // A library without a readable RANGE property has no range
                // search; the flag stays off.
            }
        }
    };
    if (file.isEmpty()) {
        rangeSearch();
        return;
    }
    // A name without a folder is not looked up itself: the path becomes qbxdata.key in the
    // archive's folder, and the program state keeps that path.
    if (isBareName(file)) {
        file = defaultKeywordFile(store.fullArchiveName(), library);
        s.KeywordListFile = file;
    }
    services::FileTools& files = services::fileTools();
    if (!files.FileExists(file)) {
        // A configured list that is missing: an archive falls back to its
        // own; the path stays as configured and the reading takes the
        // default then.
        if (library || !files.FileExists(defaultKeywordFile(store.fullArchiveName(), false))) {
            rangeSearch();
            return;
        }
    }
    try {
        if (library) {
            const std::optional<dao::Variant> used = propertyOf(store.database(), "CELLSUSED");
            store.useKeywordCells(used && !used->isNull() && used->toBool());
        } else {
            store.useKeywordCells(hasColumn(store.database(), "Search", "Cells"));
        }
    } catch (const std::exception&) {
        store.useKeywordCells(false);
    }
    rangeSearch();
}

KeywordList readKeywordList(ArchiveStore& store) {
    services::ProgramState& s = services::programState();
    KeywordList out;
    if (!services::fileTools().FileExists(s.KeywordListFile)) {
        // The fallback replaces the configured path in the program state, so the error notices
        // below name the file that was really tried.
        s.KeywordListFile = defaultKeywordFile(store.fullArchiveName(), false);
    }
    dao::Database db;
    try {
        // Read-only and shared: another workstation reading the list at the
        // same moment must not turn this one's cells off.
        dao::OpenOptions options;
        options.readOnly = true;
        db = dao::Database::Open(services::filePath(s.KeywordListFile), options);
    } catch (const std::exception&) {
        store.useKeywordCells(false);
        out.notices.push_back(
            services::Notice::warning(services::Get_Text(kTextErrorReading, s.KeywordListFile)));
        return out;
    }
    try {
        dao::Recordset rows = db.OpenRecordset("Keywords", dao::RecordsetType::Table);
        // A table recordset is walked in the order of its current index, which is what sorts the
        // entries by text.
        rows.SetIndex("Text");
        // Both ends at once means there are no rows, and MoveFirst needs at least one.
        if (rows.Eof() && rows.Bof()) {
            store.useKeywordCells(false); // an empty list: no cells, nothing told
            return out;
        }
        // The picture is bytes or text as its column holds it.
        const bool pictureBytes = rows.Fields("Graphic").Type() == dao::DataType::LongBinary ||
                                  rows.Fields("Graphic").Type() == dao::DataType::Binary;
        rows.MoveFirst();
        for (; !rows.Eof(); rows.MoveNext()) {
            const dao::Variant visible = rows.Value("Visible");
            if (visible.isNull() || !visible.toBool()) {
                continue;
            }
            services::KeywordEntry e;
            const dao::Variant type = rows.Value("Type");
            const dao::Variant position = rows.Value("Position");
            // A Null type or number becomes 0 and the keyword stays in the list.
            e.Type = type.isNull() ? 0 : type.toLong();
            e.Position = position.isNull() ? 0 : position.toLong();
            e.Text = services::fromAnsi(rows.Value("Text").toText());
            const dao::Variant picture = rows.Value("Graphic");
            if (pictureBytes) {
                const std::vector<std::uint8_t>& bytes = picture.bytes();
                e.GraphicBytes = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
            } else if (!picture.isNull()) {
                e.GraphicText = services::fromAnsi(picture.toText());
            }
            out.entries.push_back(std::move(e));
        }
    } catch (const std::exception&) {
        store.useKeywordCells(false);
        // Drops whatever was read before the failure, so only the placeholder is left and no half
        // list gets out.
        out.entries.resize(1);
        out.notices.push_back(
            services::Notice::warning(services::Get_Text(kTextErrorReading, s.KeywordListFile)));
        return out;
    }
    out.read = true;
    return out;
}

QString cellTextOf(const std::vector<services::KeywordEntry>& table) {
    QString text;
    for (std::size_t r = 1; r < table.size(); ++r) {
        if (table[r].Tagged == 1) {
            // Only the first tagged entry brings the leading "@": numbers 3 and 17 add "@3@" and
            // then "17@".
            text += (text.isEmpty() ? QStringLiteral("@") : QString()) +
                    QString::number(table[r].Position) + u'@';
        }
    }
    return text;
}

std::vector<std::int32_t> cellPositionsOf(const QString& cells) {
    std::vector<std::int32_t> positions;
    qsizetype at = 0;
    // `at` stands on the "@" before the next number. For "@3@17@" the first pass finds the "@" at
    // 2 and takes "3", the second finds the one at 5 and takes "17", and the third finds none.
    // Empty text gives an empty list, and anything after the last "@" is ignored.
    for (;;) {
        const qsizetype next = cells.indexOf(u'@', at + 1);
        if (next < 0) {
            break;
        }
        const double value = vbrt::Val(cells.mid(at + 1, next - at - 1));
        // A number such as 40000 does not fit 16 bits and is skipped; the walk goes on with the
        // next.
        if (value >= -32768.5 && value <= 32767.5) {
            positions.push_back(vbrt::CInt(value));
        }
        at = next;
    }
    return positions;
}

int taggedCount(const std::vector<services::KeywordEntry>& table) {
    int n = 0;
    for (std::size_t r = 1; r < table.size(); ++r) {
        n += table[r].Tagged == 1 ? 1 : 0;
    }
    return n;
}

void KeywordTags::load(std::vector<services::KeywordEntry> entries) {
    entries_ = std::move(entries);
    // Keeps the placeholder present, so count() is 0 and not -1 for an empty list.
    if (entries_.empty()) {
        entries_.resize(1);
    }
    // Only the count is reset; the entries' own flags are taken as they come, so the list must
    // arrive untagged.
    taggedCount_ = 0;
}

// With three keywords the table has four entries, so 1 to 3 are valid and 0 gives null. The
// pointer goes into entries_ and must not be kept across the next load.
const services::KeywordEntry* KeywordTags::keyword(int i) const {
    if (i < 1 || i >= static_cast<int>(entries_.size())) {
        return nullptr;
    }
    return &entries_[static_cast<std::size_t>(i)];
}

bool KeywordTags::tagged(int i) const {
    const services::KeywordEntry* k = keyword(i);
    return k != nullptr && k->Tagged == 1;
}

std::vector<std::int32_t> KeywordTags::taggedPositions() const {
    std::vector<std::int32_t> positions;
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        if (entries_[i].Tagged == 1) {
            positions.push_back(entries_[i].Position);
        }
    }
    return positions;
}

// The stored count and the flags are separate and must be cleared together, or taggedCount() would
// disagree with tagged().
void KeywordTags::clearTags() {
    taggedCount_ = 0;
    for (services::KeywordEntry& k : entries_) {
        k.Tagged = 0;
    }
}

} // namespace tvx::archive
