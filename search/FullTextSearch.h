#pragma once
// The full-text search: a word looked up in the archive's word table
// (OCRSearch, by its text or by its phonetic key), and the hit list of the
// records whose pages hold it as a query value that joins table Search
// with the word hits (OCRImages): one row per page, most hits first and
// then by page number, or one row per record with its hits summed, most
// first. The query carries its own hidden-record part and order.

#include "search/Query.h"

#include "platform/dao/Database.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tvx::search {

// The id of the word in OCRSearch (compared without regard to case), or
// of the first word with its phonetic key; none when no row has it. A
// failed look-up raises its dao::DaoError.
std::optional<std::int32_t> findWordId(dao::Database& db, const QString& word, bool phonetic,
                                       int codePage = 1252);

struct FullTextSearchInput {
    std::int32_t wordId = 0;
    bool perPage = true;     // "Detailed Hitlist"
    bool withCells = false;  // the archive keeps keyword cells
    bool hideHidden = false; // level-60 users never see hidden records
};

Query buildFullTextSearch(const FullTextSearchInput& input);

} // namespace tvx::search
