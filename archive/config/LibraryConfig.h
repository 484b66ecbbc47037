#pragma once
// The member configurations of a library folder (<library>.QBL/*.cnf): one
// INI file per member archive, named by the member's 8-character id.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace tvx::archive {

struct LibraryFieldDefinition {
    QString name; // empty: not used
    std::int16_t length = 0;
    std::int16_t attribute = 0;
};

struct LibraryMemberConfig {
    QString displayName;
    QString memberId; // exactly 8 characters, blank-padded
    std::array<LibraryFieldDefinition, 5> fields;
    std::int32_t coldWidth = 2100; // tenths of a millimetre
    std::int32_t coldHeight = 2969;
    std::int32_t coldXOffset = 0;
    std::int32_t coldYOffset = 0;
    std::int32_t coldLineOffset = 0;
    float coldCharSize = 10;
    QString coldFontName = QStringLiteral("Courier New");
};

// The members of the open library, in the order the folder listing gave
// their files. Entries past the last read keep what they held before.
std::vector<LibraryMemberConfig>& LibraryMembers();
// The most named index fields of any member.
std::int16_t& LibraryFieldCount();

// Reads the imported members of the library at LibraryPath (without its
// ".QBL") into LibraryMembers; returns their number.
std::int16_t Read_LibraryConfig(const QString& LibraryPath);

} // namespace tvx::archive
