#pragma once
// The working part of a recordset. Two kinds of row source:
//  - ordered: one table, read in the order of an index or of a statement's
//    ORDER BY (with the row id last, so the order is total). The current row
//    carries its sort key; the next and previous rows are read in batches
//    with a condition "after (before) this key", each batch one short
//    statement that is reset at once. Writable.
//  - materialized: any other statement, read whole at open. Read-only.
//  - streamed (forward-only, as the original's forward-only recordsets):
//    the statement stepped once from first row to last, each value read
//    from the engine's row when asked for; nothing is kept, so a result of
//    any size reads in flat memory. Read-only; it moves only forward.
//
// One file per concern: RecordsetImpl.cpp opens, RecordsetRows.cpp reads
// batches of the ordered source, RecordsetNavigation.cpp moves,
// RecordsetSearch.cpp finds and seeks, RecordsetEditing.cpp reads and
// writes field values.

#include "platform/dao/Constants.h"
#include "platform/dao/Variant.h"
#include "platform/dao/internal/Connection.h"
#include "platform/dao/internal/FieldMeta.h"
#include "platform/dao/internal/RowCells.h"
#include "platform/dao/internal/SqlValue.h"
#include "platform/dao/internal/Translator.h"

#include <sqlite3.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvx::dao::internal {

struct DatabaseImpl;
struct TableInfo;
class Statement;

struct Row {
    sqlite3_int64 key = 0;
    RowCells values; // the sort key, then one per field
};

class RecordsetImpl {
  public:
    static std::shared_ptr<RecordsetImpl> openTable(std::shared_ptr<DatabaseImpl> db,
                                                    const TableInfo& table, bool readOnly);
    static std::shared_ptr<RecordsetImpl> openQuery(std::shared_ptr<DatabaseImpl> db,
                                                    std::shared_ptr<const Translation> query,
                                                    RecordsetType type, bool readOnly);
    std::shared_ptr<RecordsetImpl> clone() const;

    void close();
    bool isOpen() const;
    RecordsetType type() const { return type_; }
    bool updatable() const { return !readOnly_ && !materialized_ && !stream_; }

    bool eof() const;
    bool bof() const;
    bool noMatch() const { return noMatch_; }
    long long recordCount();
    long long absolutePosition();
    void setAbsolutePosition(long long position);

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(long long rows);
    void find(const std::string& utf8Criteria, bool fromStart, bool forward);

    std::string index() const { return indexName_; }
    void setIndex(const std::string& utf8Name);
    void seek(const std::string& comparison, const std::vector<Variant>& keys);

    std::string bookmark() const;
    void setBookmark(const std::string& bookmark);
    std::string lastModified() const { return lastModified_; }
    void requery();

    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void remove();
    EditMode editMode() const { return editMode_; }
    bool lockEdits = false;

    const std::vector<FieldMeta>& fields() const { return fields_; }
    int fieldIndex(const std::string& utf8Name) const; // 3265
    Variant value(int field);
    void setValue(int field, const Variant& v);
    DatabaseImpl& db() const;

    // The statement that counts the rows, and its parameters (UTF-8 SQL);
    // a result read whole at open knows its count instead.
    struct CountStatement {
        std::string sql;
        std::vector<BoundParam> params;
        std::optional<long long> known;
    };
    CountStatement countStatement() const;

  private:
    enum class Position { Before, At, After, None, Deleted };

    // Rows are read in batches that double from a screenful of a hit list
    // (what a grid shows at once) up to the largest; so many rows already
    // passed are kept for moving back.
    static constexpr std::size_t kFirstBatch = 50;
    static constexpr std::size_t kLargestBatch = 1024;
    static constexpr std::size_t kKeptBehind = 256;

    RecordsetImpl() = default;
    void check() const;
    void requireCurrent() const;
    void requireWritable() const;

    // Ordered source.
    // Where each sort term's value is read in a row: the row id's column, a
    // field's column when the term is that plain column of the table, or a
    // column of its own after the row id. Placed again whenever the terms
    // or the fields change.
    void placeSortKey();
    std::string columnsSql() const;
    std::string orderSql(bool reversed) const;
    std::string keyPredicate(const std::vector<SqlValue>& key, bool forward, bool orEqual,
                             int firstParam, std::vector<const SqlValue*>& binds,
                             std::size_t termCount) const;
    std::vector<Row> fetch(const Row* from, bool forward, std::size_t limit,
                           const std::string& extraCondition = {},
                           const std::vector<Variant>* extraValues = nullptr);
    std::vector<Row> fetchAfter(const Row& from, bool forward, std::size_t limit);
    std::vector<Row> readRows(Statement& s, std::size_t limit) const;
    std::optional<Row> fetchByKey(sqlite3_int64 key);
    Row readRow(sqlite3_stmt* stmt, RowBuffers& buffers) const;
    void bindQuery(sqlite3_stmt* stmt) const;
    void freshen();
    void setCurrent(Row row);
    void moveFirstOrEmpty();
    void describeFields(sqlite3_stmt* stmt, int firstItem, const TableInfo* table);
    void describeSource(const TableInfo* table);
    void materialize();
    void openStream();
    void stepStream();
    // Forward-only recordsets refuse every move but forward (3251).
    void requireScrollable() const;
    sqlite3_int64 reserveAutoNumber();

    std::shared_ptr<DatabaseImpl> db_;
    std::shared_ptr<const Translation> query_;
    RecordsetType type_ = RecordsetType::Dynaset;
    bool readOnly_ = false;
    bool closed_ = false;
    bool materialized_ = false;

    // Ordered source parts (quoted SQL).
    std::string table_;
    std::string source_;
    std::string rowid_;
    std::string items_;
    std::string where_;
    std::vector<PagedQuery::Term> terms_; // includes the row id when it breaks ties
    std::vector<int> keyColumns_;         // each term's result column
    int ownKeyColumns_ = 0;               // terms read in columns of their own
    int paramCount_ = 0;
    std::string indexName_;

    std::vector<FieldMeta> fields_;
    std::shared_ptr<std::vector<Row>> rows_; // materialized
    std::shared_ptr<Statement> stream_;      // streamed
    long long streamed_ = 0;                 // rows passed by a streamed recordset
    long long rowIndex_ = -1;

    Position position_ = Position::None;
    std::optional<Row> current_;
    std::deque<Row> ahead_;
    std::deque<Row> behind_;
    std::uint64_t bufferGeneration_ = 0;
    std::size_t batch_ = 0;
    // The current row and the rows ahead are still the first batch as read:
    // a clone made now starts from them instead of reading them again.
    bool firstBatchIntact_ = false;
    struct FirstRows {
        std::uint64_t generation = 0;
        std::vector<Row> rows;
    };
    std::shared_ptr<const FirstRows> firstRows_;
    bool empty_ = false;
    bool noMatch_ = false;
    std::optional<std::pair<std::uint64_t, long long>> count_;

    EditMode editMode_ = EditMode::None;
    std::vector<std::optional<Variant>> editValues_;
    RowCells editOriginal_;
    std::optional<sqlite3_int64> reservedKey_;
    std::string lastModified_;

    std::string findCriteria_;
    std::string findSql_;
    std::vector<BoundParam> findParams_;
};

} // namespace tvx::dao::internal
