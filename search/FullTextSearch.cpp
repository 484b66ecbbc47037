/*
 * Covers the two steps of a full-text search: findWordIds turns a typed word into ids from
 * OCRSearch, and buildFullTextSearch turns such ids into the hit-list query. The first reads the
 * database, while the second just assembles a Query. The list takes one of three shapes, chosen by
 * perPage and the number of ids, and in each the selected columns, the grouping and the order have
 * to agree.
 */
#include "search/FullTextSearch.h"

#include "search/PhoneticKey.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/Recordset.h"

#include <algorithm>

namespace tvx::search {

namespace {

using Compare = Condition::Compare;
using Direction = Order::Direction;

// Connect has two meanings in this join: Search.Connect is the record, matched by
// OCRImages.Unique, while OCRImages.Connect holds the id of the word. The column therefore needs
// its table prefix.
const QString kSource =
    QStringLiteral("Search INNER JOIN OCRImages ON Search.Connect = OCRImages.Unique");

// buildFullTextSearch looks for the opening part of this text, up to Search.Connect, and reorders
// it for the grouping, so a change here has to be made there too.
QString recordColumns(bool withCells) {
    QString columns = QStringLiteral("Field1, Field2, Field3, Field4, Field5, Pages, "
                                     "Search.Connect, ScanDateTime, UserName, "
                                     "LastChangeDateTime, Changer, Changes, Note");
    if (withCells) {
        columns += QStringLiteral(", Cells");
    }
    return columns;
}

} // namespace

std::vector<std::int32_t> findWordIds(dao::Database& db, const QString& word, bool phonetic,
                                      int codePage) {
    std::vector<std::int32_t> ids;
    auto add = [&](const QString& column, const QString& value) {
        // An empty word or key is not looked up, as it would ask for rows whose own text or key is
        // empty.
        if (value.isEmpty()) {
            return;
        }
        const Query lookUp =
            Query(Query::Kind::Stored, QStringLiteral("OCRSearch"))
                .select(QStringLiteral("Connect"))
                .where(Condition::compare(column, Compare::Equal, value))
                .orderBy(Order({{QStringLiteral("Connect"), Direction::Ascending}}))
                .setCodePage(codePage);
        dao::Recordset rows = db.OpenRecordset(codepage::fromQString(lookUp.sql(), codePage),
                                               dao::RecordsetType::Snapshot);
        for (; !rows.Eof(); rows.MoveNext()) {
            const dao::Variant id = rows.Fields(0).Value();
            // Rows found by both look-ups count once and keep their first place: 40 by text, then
            // 12, 40 and 55 by sound, give 40, 12, 55.
            if (!id.isNull() && std::find(ids.begin(), ids.end(), id.toLong()) == ids.end()) {
                ids.push_back(id.toLong());
            }
        }
    };
    // The word as typed always counts; its sound adds the words like it.
    add(QStringLiteral("Text"), word);
    if (phonetic) {
        add(QStringLiteral("Phonetic"), phoneticKey(word));
    }
    return ids;
}

Query buildFullTextSearch(const FullTextSearchInput& input) {
    Query q(Query::Kind::FullText, kSource);
    const QString columns = recordColumns(input.withCells);
    std::vector<Condition> words;
    for (const std::int32_t id : input.wordIds) {
        words.push_back(Condition::compare(QStringLiteral("OCRImages.Connect"), Compare::Equal,
                                           std::int64_t{id}));
    }
    if (words.size() == 1) {
        q.where(words.front());
    } else {
        q.whereAny(std::move(words));
    }
    q.hideHiddenRecords(input.hideHidden);
    // GROUP BY has to name each selected column that isn't summed, so it starts from the same
    // list, Cells included when selected.
    QString groups = columns;
    groups.replace(QStringLiteral("Field1, Field2, Field3, Field4, Field5, Pages, "
                                  "Search.Connect"),
                   QStringLiteral("Search.Connect, Field1, Field2, Field3, Field4, Field5, "
                                  "Pages"));
    // Equal counts keep one order from run to run: the record last.
    if (input.perPage && input.wordIds.size() > 1) {
        // A page that holds several of the words is one row, their hits
        // summed.
        q.select(columns + QStringLiteral(", SUM(OCRImages.Hits) & ' / ' & OCRImages.ImageNumber "
                                          "AS Hits"));
        // Words with 3 and 2 hits on page 7 become one row that shows "5 / 7".
        q.groupBy(groups + QStringLiteral(", OCRImages.ImageNumber"));
        // Sorts by the sum and not by the shown text, in which "9 / 1" would come before "10 / 1"
        // in descending order.
        q.orderBy(Order({{QStringLiteral("SUM(OCRImages.Hits)"), Direction::Descending},
                         {QStringLiteral("OCRImages.ImageNumber"), Direction::Ascending},
                         {QStringLiteral("Search.Connect"), Direction::Unsaid}}));
    } else if (input.perPage) {
        // No grouping is set here: each joined row is a line of its own with its own Hits value.
        q.select(columns +
                 QStringLiteral(", OCRImages.Hits & ' / ' & OCRImages.ImageNumber AS Hits"));
        q.orderBy(Order({{QStringLiteral("OCRImages.Hits"), Direction::Descending},
                         {QStringLiteral("OCRImages.ImageNumber"), Direction::Ascending},
                         {QStringLiteral("Search.Connect"), Direction::Unsaid}}));
    } else {
        q.select(columns + QStringLiteral(", SUM(OCRImages.Hits) AS Hits"));
        // The page number is left out of the grouping, so 3 hits on page 1 and 4 on page 2 add up
        // to 7 for the record.
        q.groupBy(groups);
        q.orderBy(Order({{QStringLiteral("SUM(OCRImages.Hits)"), Direction::Descending},
                         {QStringLiteral("Search.Connect"), Direction::Unsaid}}));
    }
    return q;
}

} // namespace tvx::search
