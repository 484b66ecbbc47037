#pragma once
// The archive window as the one runner of searches: the search windows, the
// search button and DDE hand it a query value; the hit list and DDE read
// which kind of list it holds.

#include "commands/windows/FormInterface.h"
#include "search/Query.h"

#include <QString>

#include <cstdint>

namespace tvx::commands {

class SearchRunner : public virtual FormInterface {
  public:
    // Runs a search into the hit list: an index search with the
    // hidden-record part at level 60 and the hit list's order, a full-text
    // search into the normal hit list, an extended search in the hit list's
    // order, a stored one as it stands; "No matches found." or the hit list
    // shown.
    virtual void runSearch(const search::Query& query) = 0;
    // What a search run without a new query runs: the last index search,
    // else every record.
    virtual search::Query searchAgain() const = 0;
    // The kind of the current hit list: 0 index search, 1 full-text search.
    virtual std::int16_t SearchMode() = 0;
    // Sets the kind of the current hit list (0 or 1); returns 0.
    virtual std::int16_t SearchMode(std::int16_t SetSearchMode) = 0;
    // Writes a search-row field (0-4); the text is part of no query.
    virtual void setSearchRowText(std::int16_t field, const QString& text) = 0;
    // The text of a search-row field (0-4).
    virtual QString searchRowText(std::int16_t field) const = 0;
};

} // namespace tvx::commands
