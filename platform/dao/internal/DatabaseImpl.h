#pragma once
// The shared state behind a Database handle and its recordsets.

#include "platform/dao/Variant.h"
#include "platform/dao/internal/Connection.h"
#include "platform/dao/internal/RecordsetImpl.h"
#include "platform/dao/internal/Schema.h"
#include "platform/dao/internal/ShareLock.h"
#include "platform/dao/internal/TextCodec.h"
#include "platform/dao/internal/Translator.h"

#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tvx::dao::internal {

struct DatabaseImpl {
    std::filesystem::path path;
    bool exclusive = false;
    bool readOnly = false;
    TextCodec codec;
    std::unique_ptr<ShareLock> share;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<SchemaCache> schema;
    int transactionLevel = 0;
    std::vector<std::filesystem::path> keptAside; // copies of journals used up at open
    long long recordsAffected = 0;

    bool isOpen() const { return conn != nullptr; }
    Connection& connection(); // 3420 once closed
    void requireWritable();   // 3027 on a read-only database
    void close();

    // Translations of statement texts, most recent first.
    std::shared_ptr<const Translation> translate(const std::string& utf8Sql);

    // Binds the translation's parameters (the statement may use fewer).
    static void bindParams(sqlite3_stmt* stmt, const std::vector<BoundParam>& params);
    void bindVariant(sqlite3_stmt* stmt, int index, const Variant& v) const;

    // Field properties kept in the layer's table (AllowZeroLength, Required).
    std::optional<Variant> storedProperty(const std::string& owner, const std::string& name);
    // Every stored property of the fields and indexes of `table`, read in
    // one statement (a layout asks for two per column), keyed by
    // propertyKey.
    using PropertyMap = std::unordered_map<std::string, Variant>;
    PropertyMap tableProperties(const std::string& table);
    static std::string propertyKey(const std::string& owner, const std::string& name);
    void storeProperty(const std::string& owner, const std::string& name, DataType type,
                       const Variant& v);

    // Field layouts of recordset sources, valid for one schema epoch.
    std::unordered_map<std::string, std::vector<FieldMeta>> fieldLayouts;
    std::uint64_t fieldLayoutsEpoch = 0;

  private:
    std::list<std::pair<std::string, std::shared_ptr<const Translation>>> translations_;
};

// A write that must be whole: its own transaction outside BeginTrans, a
// savepoint inside one. Rolled back unless commit() ran.
class WriteScope {
  public:
    explicit WriteScope(DatabaseImpl& db);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    void commit();

  private:
    DatabaseImpl& db_;
    bool nested_;
    bool done_ = false;
};

// Converts a stored value to the field type's Variant.
Variant variantFromColumn(sqlite3_stmt* stmt, int column, DataType type, bool typeKnown,
                          const TextCodec& codec);

} // namespace tvx::dao::internal
