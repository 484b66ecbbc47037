/*
 * Forwards the calls of the public recordset and field handles to one shared implementation
 * object, which holds the rows and the current position. Criteria, index names and field names are
 * converted from the database's code page to UTF-8 on the way in, and names back on the way out. A
 * recordset call normally passes through impl(), which raises an error for a handle that was never
 * opened. Fields are made by the recordset, which settles their index first, so their own
 * accessors use pointer and index without further checks.
 */
#include "platform/dao/Recordset.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/RecordsetImpl.h"

namespace tvx::dao {

using internal::RecordsetImpl;

namespace {
std::string toApi(const RecordsetImpl& rs, const std::string& utf8) {
    return rs.db().codec.fromUtf8(utf8);
}
std::string toUtf8(const RecordsetImpl& rs, std::string_view bytes) {
    return rs.db().codec.toUtf8(bytes);
}
} // namespace

// Turns a default-constructed handle into an ObjectInvalid error instead of a null dereference. It
// tests only the pointer, not whether the recordset has been closed.
RecordsetImpl& Recordset::impl() const {
    if (!impl_) {
        throwJet(JetError::ObjectInvalid);
    }
    return *impl_;
}

// Tests the pointer itself rather than calling impl(), so an empty handle answers false and does
// not throw; Close likewise does nothing on one.
bool Recordset::IsOpen() const {
    return impl_ && impl_->isOpen();
}
void Recordset::Close() {
    if (impl_) {
        impl_->close();
    }
}
RecordsetType Recordset::Type() const {
    return impl().type();
}
bool Recordset::Updatable() const {
    return impl().updatable();
}
bool Recordset::Eof() const {
    return impl().eof();
}
bool Recordset::Bof() const {
    return impl().bof();
}
bool Recordset::NoMatch() const {
    return impl().noMatch();
}
long long Recordset::RecordCount() {
    return impl().recordCount();
}
long long Recordset::AbsolutePosition() {
    return impl().absolutePosition();
}
void Recordset::SetAbsolutePosition(long long position) {
    impl().setAbsolutePosition(position);
}
void Recordset::MoveFirst() {
    impl().moveFirst();
}
void Recordset::MoveLast() {
    impl().moveLast();
}
void Recordset::MoveNext() {
    impl().moveNext();
}
void Recordset::MovePrevious() {
    impl().movePrevious();
}
void Recordset::Move(long long rows) {
    impl().move(rows);
}
// The four Find methods differ only in two flags: the first is true when the search starts from an
// end of the rows rather than the current one, the second when it runs forward.
void Recordset::FindFirst(std::string_view c) {
    impl().find(toUtf8(impl(), c), true, true);
}
void Recordset::FindLast(std::string_view c) {
    impl().find(toUtf8(impl(), c), true, false);
}
void Recordset::FindNext(std::string_view c) {
    impl().find(toUtf8(impl(), c), false, true);
}
void Recordset::FindPrevious(std::string_view c) {
    impl().find(toUtf8(impl(), c), false, false);
}
std::string Recordset::Index() const {
    return toApi(impl(), impl().index());
}
void Recordset::SetIndex(std::string_view name) {
    impl().setIndex(toUtf8(impl(), name));
}
void Recordset::Seek(std::string_view comparison, const std::vector<Variant>& keys) {
    impl().seek(std::string(comparison), keys);
}
// Bookmarks are byte strings, so they pass in both directions without the code page conversion,
// which could alter them.
std::string Recordset::Bookmark() const {
    return impl().bookmark();
}
void Recordset::SetBookmark(const std::string& bookmark) {
    impl().setBookmark(bookmark);
}
std::string Recordset::LastModified() const {
    return impl().lastModified();
}
// Copying a Recordset copies just the pointer, so both copies share one current row; a clone wraps
// what the implementation's clone() returns.
Recordset Recordset::Clone() const {
    return Recordset(impl().clone());
}
void Recordset::Requery() {
    impl().requery();
}
void Recordset::AddNew() {
    impl().addNew();
}
void Recordset::Edit() {
    impl().edit();
}
void Recordset::Update() {
    impl().update();
}
void Recordset::CancelUpdate() {
    // The enum needs its full qualification here, because inside the class EditMode names the
    // member function.
    if (impl().editMode() == tvx::dao::EditMode::None) {
        throwJet(JetError::UpdateWithoutEdit);
    }
    impl().cancelUpdate();
}
void Recordset::Delete() {
    impl().remove();
}
tvx::dao::EditMode Recordset::EditMode() const {
    return impl().editMode();
}
bool Recordset::LockEdits() const {
    return impl().lockEdits;
}
void Recordset::SetLockEdits(bool pessimistic) {
    impl().lockEdits = pessimistic;
}
int Recordset::FieldCount() const {
    return static_cast<int>(impl().fields().size());
}

Field Recordset::Fields(int index) const {
    // With three fields, 0 to 2 pass while -1 and 3 raise ItemNotFound. FieldCount() also rejects
    // an empty handle, so the Field never receives a null pointer.
    if (index < 0 || index >= FieldCount()) {
        throwJet(JetError::ItemNotFound);
    }
    return Field(impl_, index);
}

Variant Recordset::Value(int index) const {
    RecordsetImpl& rs = impl();
    if (index < 0 || index >= static_cast<int>(rs.fields().size())) {
        throwJet(JetError::ItemNotFound);
    }
    return rs.value(index);
}

Field Recordset::Fields(std::string_view name) const {
    return Field(impl_, impl().fieldIndex(toUtf8(impl(), name)));
}

// The Field shares ownership of the implementation, so it stays usable after the Recordset handle
// it came from is destroyed.
std::string Field::Name() const {
    return toApi(*rs_, rs_->fields()[static_cast<std::size_t>(index_)].name);
}
DataType Field::Type() const {
    return rs_->fields()[static_cast<std::size_t>(index_)].type;
}
int Field::Size() const {
    return rs_->fields()[static_cast<std::size_t>(index_)].size;
}
int Field::Attributes() const {
    return rs_->fields()[static_cast<std::size_t>(index_)].attributes;
}
bool Field::AllowZeroLength() const {
    return rs_->fields()[static_cast<std::size_t>(index_)].allowZeroLength;
}
bool Field::Required() const {
    return rs_->fields()[static_cast<std::size_t>(index_)].required;
}
std::string Field::SourceTable() const {
    return toApi(*rs_, rs_->fields()[static_cast<std::size_t>(index_)].table);
}
Variant Field::Value() const {
    return rs_->value(index_);
}
void Field::SetValue(const Variant& value) {
    rs_->setValue(index_, value);
}

} // namespace tvx::dao
