#pragma once
// Keyword cells of the open archive: whether it uses them, its keyword list
// (the keyword database's table Keywords, visible keywords in the order of
// their texts) and a record's keywords as the Cells column holds them:
// "@", then each keyword's number followed by "@" ("@3@17@"); the empty
// text means none.

#include "services/messages/Notice.h"
#include "services/state/ProgramState.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tvx::archive {

class ArchiveStore;

// Decides whether the open archive uses keyword cells: it names a keyword
// list that exists, and (a library) its database says CELLSUSED or (an
// archive) table Search has a Cells column. Sets the store's useKeywordCells and
// KeywordListFile, and in a library LibraryRangeSearch (property RANGE).
void Get_CellConfig(ArchiveStore& store);

// The keyword list read: entry 0 stays empty, entries 1.. are the visible
// keywords in the order of their texts, none tagged.
struct KeywordList {
    bool read = false; // false: the list cannot be used (cells are off now)
    std::vector<services::KeywordEntry> entries = std::vector<services::KeywordEntry>(1);
    services::Notices notices;
};

// Reads the keyword database (KeywordListFile, else the archive folder's
// qbxdata.key). A database that cannot be read is told ("Error reading
// file" and its path) and an empty list says nothing; both turn cells off
// (store.useKeywordCells).
KeywordList readKeywordList(ArchiveStore& store);

// The Cells text of the tagged entries of a keyword table (entry 0 is
// skipped), in table order.
QString cellTextOf(const std::vector<services::KeywordEntry>& table);
// The keyword numbers a Cells text names, in its order.
std::vector<std::int32_t> cellPositionsOf(const QString& cells);
// How many entries of a keyword table are tagged.
int taggedCount(const std::vector<services::KeywordEntry>& table);

// The open archive's keyword list with the user's tags, as the keyword-cell
// panes show it: entry 0 stays empty, entry i (1..count()) is keyword i in
// the order of the keyword texts. The archive window owns it; the index and
// extended search windows and the record editor reach it through that
// window.
class KeywordTags {
  public:
    // Takes a list just read (entry 0 empty): nothing is tagged.
    void load(std::vector<services::KeywordEntry> entries);
    const std::vector<services::KeywordEntry>& entries() const { return entries_; }
    // The keywords of the list (entries 1..count()).
    int count() const { return static_cast<int>(entries_.size()) - 1; }
    // Keyword `i` (1..count()); nothing beyond the list.
    const services::KeywordEntry* keyword(int i) const;
    bool tagged(int i) const;
    // Tagged keywords, as the last list click counted them.
    std::int16_t taggedCount() const { return taggedCount_; }
    // The keyword numbers of the tagged keywords, in list order.
    std::vector<std::int32_t> taggedPositions() const;
    // The "none" entry chosen: no keyword stays tagged.
    void clearTags();
    // A list click: keyword i (1..entries-1) is tagged while selected(i);
    // `selectedCount` is the count the list gives for its selection.
    template <typename Selected>
    void tagSelection(int entries, std::int16_t selectedCount, Selected&& selected) {
        taggedCount_ = selectedCount;
        for (int i = 1; i < entries && i < static_cast<int>(entries_.size()); ++i) {
            entries_[static_cast<std::size_t>(i)].Tagged = selected(i) ? 1 : 0;
        }
    }

  private:
    std::vector<services::KeywordEntry> entries_ = std::vector<services::KeywordEntry>(1);
    std::int16_t taggedCount_ = 0;
};

// The most keywords a record keeps.
inline constexpr int kMaxRecordKeywords = 40;

} // namespace tvx::archive
