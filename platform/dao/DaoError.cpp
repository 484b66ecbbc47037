/*
 * Turns an engine error number into its message and throws it. throwJet asks jetErrorText for the
 * wording and hands number and text to DaoError, which puts the number in front for what().
 * budgetSpentText words its message separately because it has a duration to fit in. The texts hold
 * at most one "|", the place for a name or detail the caller supplies.
 */
#include "platform/dao/DaoError.h"

#include <map>

namespace tvx::dao {

// The description is passed on both alone and joined to its number, so 3021 reads "3021: No
// current record." in the joined form.
DaoError::DaoError(int number, std::string description)
    : NumberedError(number, description, std::to_string(number) + ": " + description) {}

std::string jetErrorText(int number, const std::string& insert) {
    // Built once, at the first call, and then shared by later calls.
    static const std::map<int, std::string> texts = {
        {3001, "Invalid argument."},
        {3019, "Operation invalid without a current index."},
        {3020, "Update or CancelUpdate without AddNew or Edit."},
        {3021, "No current record."},
        {3022, "The changes you requested to the table were not successful because they would "
               "create duplicate values in the index, primary key, or relationship."},
        {3024, "Could not find file '|'."},
        {3026, "Not enough space on disk."},
        {3027, "Cannot update. Database or object is read-only."},
        {3034, "You tried to commit or rollback a transaction without first beginning a "
               "transaction."},
        {3035, "System resource exceeded."},
        {3043, "Disk or network error."},
        {3044, "'|' is not a valid path."},
        {3045, "Could not use '|'; file already in use."},
        {3049, "Cannot open database '|'. It may not be a database that your application "
               "recognizes, or the file may be corrupt."},
        {3050, "Could not lock file."},
        {3051, "The database engine cannot open the file '|'. It is already opened exclusively "
               "by another user, or you need permission to view its data."},
        {3059, "Operation canceled by user."},
        {3061, "Too few parameters. Expected 1. |"},
        {3065, "Cannot execute a select query."},
        {3075, "Syntax error in query expression '|'."},
        {3077, "Syntax error in expression."},
        {3078, "The database engine cannot find the input table or query '|'. Make sure it "
               "exists and that its name is spelled correctly."},
        {3085, "Undefined function '|' in expression."},
        {3112, "Records cannot be read; no read permission on '|'."},
        {3129, "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or "
               "'UPDATE'."},
        {3159, "Not a valid bookmark."},
        {3163, "The field is too small to accept the amount of data you attempted to add. Try "
               "inserting or pasting less data."},
        {3167, "Record is deleted."},
        {3197, "The database engine stopped the process because you and another user are "
               "attempting to change the same data at the same time."},
        {3204, "Database already exists."},
        {3218, "Could not update; currently locked."},
        {3251, "Operation is not supported for this type of object."},
        {3265, "Item not found in this collection."},
        {3270, "Property not found."},
        {3314, "The field '|' cannot contain a Null value because the Required property for "
               "this field is set to True. Enter a value in this field."},
        {3315, "Field '|' cannot be a zero-length string."},
        {3343, "Unrecognized database format '|'."},
        {3349, "Numeric field overflow."},
        {3360, "Query is too complex."},
        {3367, "Cannot append. An object with that name already exists in the collection."},
        {3372, "No field defined--cannot append TableDef or Index."},
        {3380, "Field '|' already exists in table."},
        {3420, "Object invalid or no longer set."},
        {3421, "Data type conversion error."},
        {3464, "Data type mismatch in criteria expression."},
        {3800, "'|' is not an index in this table."},
    };
    // A number missing from the table still gets a text that names it, so a new error constant
    // works before its message is added here.
    auto it = texts.find(number);
    std::string text = it != texts.end() ? it->second
                                         : "Reserved error (" + std::to_string(number) +
                                               "); there is no message for this error.";
    // The first "|" is replaced even by an empty insert, so the mark itself does not reach the
    // user. A text without the mark gets the insert in parentheses: 3001 with "x" gives "Invalid
    // argument. (x)".
    if (auto bar = text.find('|'); bar != std::string::npos) {
        text.replace(bar, 1, insert);
        // Text 3061 ends in " |"; with an empty insert that would leave a blank at the end.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
    } else if (!insert.empty()) {
        text += " (" + insert + ")";
    }
    return text;
}

std::string budgetSpentText(long long milliseconds) {
    // Rounded up to tenths of a second, so a short budget does not read as 0: 1 ms gives 0.1, 250
    // ms gives 0.3 and 5000 ms exactly 5.
    const long long tenths = (milliseconds + 99) / 100;
    const std::string seconds =
        std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "");
    // Ten tenths, a budget of 901 to 1000 ms, is the one value that takes the singular.
    return "The query did not finish within " + seconds + (tenths == 10 ? " second" : " seconds") +
           " and was stopped.";
}

// Callers may end a branch with this call and need no return after it, since control does not come
// back.
void throwJet(int number, const std::string& insert) {
    throw DaoError(number, jetErrorText(number, insert));
}

} // namespace tvx::dao
