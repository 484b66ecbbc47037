#pragma once
// The header band of a printed page: the stamp line (program, computer,
// user, date and time, page p of n) and the index values of the record
// with their column captions.

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace tvx::output {

// One index field of the record printed: the hit-list column's caption and
// the field's value as text (empty for Null).
struct IndexItem {
    QString caption;
    QString value;
};
using IndexItems = std::array<IndexItem, 5>;

// Who printed, where and when.
struct PrintStamp {
    QString title;    // the program's title
    QString version;  // "v5.0"
    QString computer; // the computer's name
    QString user;
    QDateTime when;

    // The program's values and the current date and time.
    static PrintStamp now();
};

// Page p of n, for the stamp line.
struct PageOf {
    int page = 0;
    int count = 0;
};

// The header text: the stamp line when stampLine is set (with "Page: p/n"
// when a page is given), then, when indexInfo is set, a line break and
// "caption: value" followed by four blanks for each item whose caption is
// not empty. Empty when both are off.
QString PrintHeaderText(bool stampLine, bool indexInfo, const PrintStamp& stamp,
                        const IndexItems& items, std::optional<PageOf> page);

} // namespace tvx::output
