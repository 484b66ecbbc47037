#pragma once
// Errors of the database layer. Each carries the engine error number that
// the program's messages and tests are written against (3050 could not lock
// file, 3051 cannot open file, 3027 read-only, 3021 no current record ...) and
// a text that says what went wrong in the user's terms.

#include "platform/errors/NumberedError.h"

#include <string>

namespace tvx::dao {

// The error numbers the layer raises.
namespace JetError {
inline constexpr int InvalidArgument = 3001;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int UpdateWithoutEdit = 3020;
inline constexpr int DuplicateKey = 3022;
inline constexpr int FileNotFound = 3024;
inline constexpr int DiskFull = 3026;
inline constexpr int ReadOnly = 3027;
inline constexpr int NotInTransaction = 3034;
inline constexpr int ResourceExceeded = 3035;
inline constexpr int DiskOrNetworkError = 3043;
inline constexpr int InvalidPath = 3044;
inline constexpr int FileInUse = 3045;
inline constexpr int CorruptDatabase = 3049;
inline constexpr int CouldNotLockFile = 3050;
inline constexpr int CannotOpenFile = 3051;
inline constexpr int OperationCanceled = 3059;
inline constexpr int TooFewParameters = 3061;
inline constexpr int CannotExecuteSelect = 3065;
inline constexpr int SyntaxErrorInExpression = 3075;
inline constexpr int SyntaxErrorInCriteria = 3077;
inline constexpr int TableNotFound = 3078;
inline constexpr int UndefinedFunction = 3085;
inline constexpr int NoReadPermission = 3112;
inline constexpr int InvalidSqlStatement = 3129;
inline constexpr int FieldTooSmall = 3163;
inline constexpr int NotValidBookmark = 3159;
inline constexpr int RecordDeleted = 3167;
inline constexpr int WriteConflict = 3197;
inline constexpr int DatabaseExists = 3204;
inline constexpr int CurrentlyLocked = 3218;
inline constexpr int OperationNotSupported = 3251;
inline constexpr int ItemNotFound = 3265;
inline constexpr int PropertyNotFound = 3270;
inline constexpr int RequiredFieldNull = 3314;
inline constexpr int ZeroLengthNotAllowed = 3315;
inline constexpr int UnrecognizedFormat = 3343;
inline constexpr int NumericOverflow = 3349;
inline constexpr int QueryTooComplex = 3360;
inline constexpr int NameExists = 3367;
inline constexpr int NoFieldsDefined = 3372;
inline constexpr int FieldExists = 3380;
inline constexpr int ObjectInvalid = 3420;
inline constexpr int DataTypeConversion = 3421;
inline constexpr int TypeMismatchInCriteria = 3464;
inline constexpr int NotAnIndex = 3800;
inline constexpr int NoCurrentIndex = 3019;
} // namespace JetError

// what() reads "number: description", so a database failure that reaches a
// generic handler still names its number.
class DaoError : public errors::NumberedError {
  public:
    DaoError(int number, std::string description);
};

// The standard text of an error number; "|" in it is replaced by `insert`.
std::string jetErrorText(int number, const std::string& insert = {});
// The text of error 3059 for a statement stopped when its time budget of
// `milliseconds` was spent ("... within 5 seconds and was stopped.").
std::string budgetSpentText(long long milliseconds);
// Throws DaoError with the standard text of `number`.
[[noreturn]] void throwJet(int number, const std::string& insert = {});

} // namespace tvx::dao
