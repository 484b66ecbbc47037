#pragma once
// The numeric codes of the database interface the program was written
// against: field types, recordset types and options, field and index
// attributes. The numbers are the ones stored and compared by the program.

namespace tvx::dao {

enum class DataType : int {
    Boolean = 1,
    Byte = 2,
    Integer = 3,  // 16-bit
    Long = 4,     // 32-bit
    Currency = 5, // 64-bit fixed point, four decimals
    Single = 6,
    Double = 7,
    Date = 8,   // OLE day number
    Binary = 9, // short byte string of a fixed maximum size
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};

enum class RecordsetType : int {
    Default = 0, // table for a table name, dynaset for a statement
    Table = 1,
    Dynaset = 2,
    Snapshot = 4,
    ForwardOnly = 8,
};

// Options of OpenRecordset and Execute.
namespace Option {
inline constexpr int ReadOnly = 4;
inline constexpr int AppendOnly = 8;
inline constexpr int FailOnError = 128;
inline constexpr int SeeChanges = 512;
} // namespace Option

// Field attributes.
namespace FieldAttribute {
inline constexpr int Fixed = 1;
inline constexpr int Variable = 2;
inline constexpr int AutoIncrement = 16;
inline constexpr int Updatable = 32;
} // namespace FieldAttribute

enum class EditMode : int { None = 0, InProgress = 1, Add = 2 };

// Idle options.
inline constexpr int dbFreeLocks = 1;

} // namespace tvx::dao
