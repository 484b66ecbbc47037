#pragma once
// The full-text search: a word looked up in the archive's word table
// (OCRSearch, by its text, and by its phonetic key the words that sound
// alike), and the hit list of the
// records whose pages hold it as a query value that joins table Search
// with the word hits (OCRImages): one row per page, most hits first and
// then by page number, or one row per record with its hits summed, most
// first. The query carries its own hidden-record part and order.

#include "search/Query.h"

#include "platform/dao/Database.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tvx::search {

// The ids of the word in OCRSearch: the word itself (compared without
// regard to case) first when the table has it, and with `phonetic` every
// other word with its phonetic key after it, in the order of their ids.
// Empty when no row has it. A failed look-up raises its dao::DaoError.
std::vector<std::int32_t> findWordIds(dao::Database& db, const QString& word, bool phonetic,
                                      int codePage = 1252);

struct FullTextSearchInput {
    // The words whose hits are listed; a page or record that holds several
    // of them is listed once, with their hits summed.
    std::vector<std::int32_t> wordIds;
    bool perPage = true;     // "Detailed Hitlist"
    bool withCells = false;  // the archive keeps keyword cells
    bool hideHidden = false; // level-60 users never see hidden records
};

Query buildFullTextSearch(const FullTextSearchInput& input);

} // namespace tvx::search
