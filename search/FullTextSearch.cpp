#include "search/FullTextSearch.h"

#include "search/PhoneticKey.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/Recordset.h"

namespace tvx::search {

namespace {

using Compare = Condition::Compare;
using Direction = Order::Direction;

const QString kSource =
    QStringLiteral("Search INNER JOIN OCRImages ON Search.Connect = OCRImages.Unique");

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

std::optional<std::int32_t> findWordId(dao::Database& db, const QString& word, bool phonetic,
                                       int codePage) {
    const QString column = phonetic ? QStringLiteral("Phonetic") : QStringLiteral("Text");
    const QString value = phonetic ? phoneticKey(word) : word;
    if (value.isEmpty()) {
        return std::nullopt;
    }
    const Query lookUp = Query(Query::Kind::Stored, QStringLiteral("OCRSearch"))
                             .select(QStringLiteral("Connect"))
                             .where(Condition::compare(column, Compare::Equal, value))
                             .setCodePage(codePage);
    dao::Recordset rows = db.OpenRecordset(codepage::fromQString(lookUp.sql(), codePage),
                                           dao::RecordsetType::Snapshot);
    if (rows.Eof()) {
        return std::nullopt;
    }
    const dao::Variant id = rows.Fields(0).Value();
    if (id.isNull()) {
        return std::nullopt;
    }
    return id.toLong();
}

Query buildFullTextSearch(const FullTextSearchInput& input) {
    Query q(Query::Kind::FullText, kSource);
    const QString columns = recordColumns(input.withCells);
    q.where(Condition::compare(QStringLiteral("OCRImages.Connect"), Compare::Equal,
                               std::int64_t{input.wordId}));
    q.hideHiddenRecords(input.hideHidden);
    // Equal counts keep one order from run to run: the record last.
    if (input.perPage) {
        q.select(columns +
                 QStringLiteral(", OCRImages.Hits & ' / ' & OCRImages.ImageNumber AS Hits"));
        q.orderBy(Order({{QStringLiteral("OCRImages.Hits"), Direction::Descending},
                         {QStringLiteral("OCRImages.ImageNumber"), Direction::Ascending},
                         {QStringLiteral("Search.Connect"), Direction::Unsaid}}));
    } else {
        q.select(columns + QStringLiteral(", SUM(OCRImages.Hits) AS Hits"));
        QString groups = columns;
        groups.replace(QStringLiteral("Field1, Field2, Field3, Field4, Field5, Pages, "
                                      "Search.Connect"),
                       QStringLiteral("Search.Connect, Field1, Field2, Field3, Field4, Field5, "
                                      "Pages"));
        q.groupBy(groups);
        q.orderBy(Order({{QStringLiteral("SUM(OCRImages.Hits)"), Direction::Descending},
                         {QStringLiteral("Search.Connect"), Direction::Unsaid}}));
    }
    return q;
}

} // namespace tvx::search
