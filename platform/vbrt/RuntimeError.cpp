/*
 * Builds the message text for an error number from a fixed table, with a general sentence for
 * numbers the table lacks and the caller's detail at the end.
 */
#include "platform/vbrt/RuntimeError.h"

#include <map>

namespace tvx::vbrt {

std::string runtimeErrorText(int number, const std::string& detail) {
    // Built once, on the first call, and only read afterwards. It also holds numbers that have no
    // ErrorNumber name, such as 9 and 11.
    static const std::map<int, std::string> texts = {
        {3, "Return without GoSub"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {48, "Error in loading DLL"},
        {51, "Internal error"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {321, "Invalid file format"},
        {453, "Can't find DLL entry point"},
        {482, "Printer error"},
    };
    auto it = texts.find(number);
    std::string text =
        it != texts.end() ? it->second : std::string("Application-defined or object-defined error");
    if (!detail.empty()) {
        // 53 with the detail "a.txt" gives "File not found: a.txt"; an empty detail adds no colon.
        text += ": " + detail;
    }
    return text;
}

} // namespace tvx::vbrt
