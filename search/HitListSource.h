#pragma once
// One hit list's data source: the query it runs over the open archive and
// the recordset of Search rows that the query gives, with the cursor the
// hit list (search::HitList) reads its current record through. Only the
// hit list moves that cursor; the windows move the hit list. Code that
// walks the rows works on Clone().

#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Variant.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx::search {

class HitListSource {
  public:
    virtual ~HitListSource() = default;

    // ---- The data source ----------------------------------------------------
    // The query text (SQL over table Search) the next Refresh runs.
    virtual QString RecordSource() const = 0;
    virtual void SetRecordSource(const QString& sql) = 0;
    // Runs the query: the recordset is new and on its first row.
    virtual void Refresh() = 0;
    // Whether the rows may be changed through the source.
    virtual bool ReadOnly() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    // The database file the query runs on; empty closes the recordset.
    virtual QString DatabaseName() const = 0;
    virtual void SetDatabaseName(const QString& path) = 0;
    // The open database behind the source (for table views of its own).
    virtual dao::Database& Database() = 0;

    // ---- The recordset --------------------------------------------------------
    // True while a query result is open (it may hold no row).
    virtual bool HasRecordset() const = 0;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;
    virtual std::int32_t RecordCount() = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MovePrevious() = 0;
    virtual void MoveNext() = 0;
    virtual void Requery() = 0;
    // The current row's bookmark; setting one makes that row current.
    virtual std::string Bookmark() const = 0;
    virtual void SetBookmark(const std::string& bookmark) = 0;
    // The current row's fields by name ("Connect", "Pages", "Note" ...) or
    // by position from 0.
    virtual dao::Variant Field(std::string_view name) const = 0;
    virtual dao::Variant Field(int position) const = 0;
    // Changes a field of the row in edit: Edit, SetField ..., Update.
    virtual void SetField(std::string_view name, const dao::Variant& value) = 0;
    virtual void Edit() = 0;
    virtual void Update() = 0;
    virtual void CancelUpdate() = 0;
    virtual void Delete() = 0;
    // An independent cursor over the same rows: moving it moves nothing shown.
    virtual dao::Recordset Clone() const = 0;
};

} // namespace tvx::search
