/*
 * Reads a semicolon-separated index description into the name and direction pairs of an index
 * definition.
 */
#include "platform/dao/FieldDef.h"

namespace tvx::dao {

void IndexDef::SetFields(std::string_view list) {
    fields.clear();
    std::size_t start = 0;
    // With <=, a trailing ';' leaves start equal to size(), where substr still yields an empty
    // part, which is skipped.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        std::string_view part = list.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!part.empty() && part.front() == ' ') {
            part.remove_prefix(1);
        }
        while (!part.empty() && part.back() == ' ') {
            part.remove_suffix(1);
        }
        if (!part.empty()) {
            // No sign means ascending: "Connect;-Number" gives (Connect, false), (Number, true).
            bool desc = part.front() == '-';
            if (part.front() == '+' || part.front() == '-') {
                part.remove_prefix(1);
            }
            fields.emplace_back(std::string(part), desc);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
}

} // namespace tvx::dao
