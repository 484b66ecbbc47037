#pragma once
// Recordsets: the rows of a table or a statement with a current row.
//
// Table type (a table name): rows in the order of the current Index, found
// with Seek; AddNew/Edit/Update/Delete write through.
// Dynaset (a statement over one table): rows in the statement's order; the
// recordset keeps the current row and a short batch of the rows after it,
// and reads further rows by continuing after the last row's sort key (never
// by an open statement), so no lock is held between calls and rows added or
// changed by other workstations show up as the recordset moves on. Rows read
// ahead are read again after Idle, Requery and any write of this database.
// Snapshot: the same, read-only. A statement over several tables, with
// GROUP BY, DISTINCT, TOP or UNION is read whole when it opens and is
// read-only (3027 on a write).
//
// Bookmarks are byte strings; two bookmarks of one recordset and its clones
// are equal exactly when they name the same row.

#include "platform/dao/Constants.h"
#include "platform/dao/Variant.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::dao {

namespace internal {
class RecordsetImpl;
}

class Recordset;

// A field of a recordset: its layout and its value in the current row (or
// in the row being edited).
class Field {
  public:
    std::string Name() const;
    DataType Type() const;
    int Size() const;
    int Attributes() const;
    bool AllowZeroLength() const;
    bool Required() const;
    std::string SourceTable() const;
    int OrdinalPosition() const { return index_; }

    // 3021 without a current row. In AddNew the AutoNumber field already
    // holds the number the new row will get.
    Variant Value() const;
    // Only between AddNew/Edit and Update (3020 otherwise). Converts to the
    // field's type: 3421 when it cannot, 3163 for a text longer than the
    // field, 3349 for a number out of range.
    void SetValue(const Variant& value);

  private:
    friend class Recordset;
    Field(std::shared_ptr<internal::RecordsetImpl> rs, int index)
        : rs_(std::move(rs)), index_(index) {}
    std::shared_ptr<internal::RecordsetImpl> rs_;
    int index_;
};

class Recordset {
  public:
    Recordset() = default;
    bool IsOpen() const;
    void Close();
    RecordsetType Type() const;
    bool Updatable() const;

    bool Eof() const;
    bool Bof() const;
    bool NoMatch() const;
    // Tables: the number of rows. Statements: the number of rows the
    // statement gives now.
    long long RecordCount();
    // 0-based place of the current row; -1 without one.
    long long AbsolutePosition();
    void SetAbsolutePosition(long long position);

    // 3021 when there is no row to move to from BOF/EOF as the engine did.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long long rows);

    // A criterion of the query language over the recordset's fields. When
    // no row matches, NoMatch is set and the current row stays.
    void FindFirst(std::string_view criteria);
    void FindLast(std::string_view criteria);
    void FindNext(std::string_view criteria);
    void FindPrevious(std::string_view criteria);

    // Table type only (3251 otherwise).
    std::string Index() const;
    void SetIndex(std::string_view indexName); // 3800 for an unknown index
    // Comparison "=", ">=", ">", "<=" or "<" against the leading fields of
    // the index. Without a match NoMatch is set and there is no current row.
    void Seek(std::string_view comparison, const std::vector<Variant>& keys);

    std::string Bookmark() const;
    void SetBookmark(const std::string& bookmark); // 3159 invalid, 3167 deleted
    std::string LastModified() const;
    Recordset Clone() const;
    void Requery();

    void AddNew();
    void Edit();
    // 3197 when another workstation changed the row since Edit: the edit is
    // dropped and the row read again, so the caller can edit it anew.
    void Update();
    void CancelUpdate();
    void Delete();
    tvx::dao::EditMode EditMode() const;

    bool LockEdits() const;
    void SetLockEdits(bool pessimistic);

    int FieldCount() const;
    Field Fields(int index) const;             // 3265 out of range
    Field Fields(std::string_view name) const; // 3265 for an unknown name
    Variant Value(std::string_view name) const { return Fields(name).Value(); }
    // The same as Fields(index).Value(), without making a Field: what a
    // list reads for every cell of its rows.
    Variant Value(int index) const;
    void SetValue(std::string_view name, const Variant& v) { Fields(name).SetValue(v); }

  private:
    friend class Database;
    friend class RowCount;
    explicit Recordset(std::shared_ptr<internal::RecordsetImpl> impl) : impl_(std::move(impl)) {}
    internal::RecordsetImpl& impl() const;
    std::shared_ptr<internal::RecordsetImpl> impl_;
};

} // namespace tvx::dao
