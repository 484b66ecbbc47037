#pragma once
// The extended search as a query value over table Search: a pattern or a
// range per shown index field, a scan-date and a change-date range, the
// scanning and the changing user, a page count or range, all joined with
// AND or all with OR in one pair of parentheses; then the library folder
// and the tagged keywords, each narrowing the whole; and the hidden-record
// part of its own. A pattern's characters outside the search set become
// the one-character wildcard; a range compares the values as typed. Every
// value is a literal.

#include "search/Query.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::search {

// How a library member stores an index field: its length and attribute
// code (2, 5-8 numbers, 3 dates, 0, 1, 4, 9 either).
struct LibraryFieldFormat {
    std::int16_t length = 0;
    std::int16_t attribute = 0;
};

// A value typed into a library field in the form the member stores: a
// number right-aligned in the field's length, a date as yyyy/mm/dd.
QString libraryFieldValue(const QString& value, const LibraryFieldFormat& format,
                          const QLocale& locale = QLocale());

struct DayRange {
    QDate from;
    QDate to; // the last day included
};

struct ExtendedSearchInput {
    // Row i (0-4) compares Field(i+1) when shown and its from-value is given.
    std::array<QString, 5> from;
    std::array<QString, 5> to;
    std::array<bool, 5> shown{true, true, true, true, true};
    // Library folder formats of the rows; none: the value as typed.
    std::array<std::optional<LibraryFieldFormat>, 5> libraryFormat;
    std::optional<DayRange> scanned;
    std::optional<DayRange> changed;
    QString scannedBy;
    QString changedBy;
    // Page count (the number a box starts with): `pagesTo` given compares
    // a range.
    std::optional<double> pagesFrom;
    std::optional<double> pagesTo;
    bool orCombined = false;
    // The library member searched alone (its 8-character id), if any.
    std::optional<QString> folderId;
    // Keyword numbers of the tagged keyword cells, in table order.
    std::vector<std::int32_t> taggedKeywords;
    bool keywordsAnd = false; // "Cells Search" 2
    bool hideHiddenRecords = false;
    int codePage = 1252;
    QLocale locale;
};

struct ExtendedSearch {
    Query query{Query::Kind::Extended};
    // Nothing was entered: the first from-value became "*" (every record
    // whose Field1 is not Null); the window shows it.
    bool firstFieldDefaulted = false;
};

ExtendedSearch buildExtendedSearch(ExtendedSearchInput input);

} // namespace tvx::search
