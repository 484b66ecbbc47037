#pragma once
// The text filter: rules that delete or blank out patterns inside column
// ranges of each line of OCR and COLD text. The rules live in a
// process-wide table filled rule by rule.

#include <cstdint>

namespace tvx::kvscan::text {

inline constexpr int kFilterRuleBytes = 64;
inline constexpr int kFilterPatternBytes = 32;
inline constexpr int kFilterFeOutputBytes = 32000;

// Adds the 64-byte rule (little-endian fields) to the table, creating the
// table with room for `capacity` rules on first use; capacity 0 releases
// the table. Answers 1.
int16_t filterTextInit(const uint8_t* rule, uint16_t capacity);
// Number of rules stored (0 without a table).
int filterRuleCount();

// Applies the first `ruleCount` rules to `text` (length bytes) and writes
// the filtered text into `work`, which holds length bytes plus the longest
// pattern. The bytes written; 0 without a table or for an empty text.
int16_t filterText(const uint8_t* text, uint16_t length, uint8_t* work, uint16_t ruleCount);
// The same on the NUL-terminated text taken as Unicode; the result (at
// most 32,000 bytes) goes to `out`. The characters of the filtered text.
int16_t filterTextWide(const char* text, uint16_t nonZero, char* out, uint16_t ruleCount);

} // namespace tvx::kvscan::text
