/*
 * Draws the made-up field values and letter text of demo records from fixed word lists. Each
 * random pick goes through below(), which advances the one generator of the object, so the same
 * seed and the same order of calls give the same content. Adding, removing or reordering a draw
 * shifts the values drawn after it. The static lists and the phonetic key leave the generator
 * alone.
 */
#include "tools/demo-archive/DemoContent.h"

#include "search/PhoneticKey.h"

namespace tvx::demo {

namespace {

const QStringList kFirstNames = {"Anna",  "Bernd", "Clara", "Dieter", "Eva",   "Frank",
                                 "Greta", "Hans",  "Ines",  "Jonas",  "Karin", "Lars",
                                 "Maria", "Nils",  "Olga",  "Peter",  "Rita",  "Sven"};
const QStringList kSurnames = {"Achterberg", "Bauer",   "Claessen", "Dahl",   "Eriksson",
                               "Fischer",    "Gruber",  "Hoffmann", "Jansen", "Keller",
                               "Lindqvist",  "Meyer",   "Nowak",    "Olsen",  "Peeters",
                               "Richter",    "Schmidt", "Vogel",    "Weber",  "Zimmermann"};
const QStringList kCompanies = {"Nordlicht Logistik", "Brandt & Sohn",    "Vesterby Trading",
                                "Alpen Druck",        "Hafen Metallbau",  "Kronberg Software",
                                "De Vries Transport", "Lindholm Papier",  "Rheinland Kabel",
                                "Sonnenhof Bau",      "Tallinn Textiles", "Oberland Elektro"};
const QStringList kDepartments = {"Accounting", "Purchasing", "Sales",
                                  "Shipping",   "Legal",      "Personnel"};
const QStringList kKeywords = {"Invoice",       "Reminder", "Credit note", "Order",
                               "Delivery note", "Contract", "Offer",       "Complaint",
                               "Payment",       "Tax",      "Insurance",   "Archive copy"};
const QStringList kWords = {"delivery", "goods",    "payment",     "within",    "thirty",
                            "days",     "account",  "order",       "reference", "quantity",
                            "price",    "discount", "shipment",    "warehouse", "pallet",
                            "contract", "service",  "maintenance", "invoice",   "amount",
                            "due",      "bank",     "transfer",    "customer",  "number",
                            "please",   "regards",  "receipt",     "copy",      "tax"};

} // namespace

// The list is built during static initialisation, so an initialiser of a static in another file
// must not count on it being filled.
const QStringList& DemoContent::departments() {
    return kDepartments;
}
const QStringList& DemoContent::keywordTexts() {
    return kKeywords;
}

// One call in three gives a company, the others a person. A company costs two draws and a person
// three, so the generator's position afterwards depends on the outcome.
QString DemoContent::customer() {
    if (below(3) == 0) {
        return kCompanies.at(below(static_cast<int>(kCompanies.size())));
    }
    // Drawn in a statement of its own: the operands of + may be evaluated in either order, so two
    // draws in one expression could give different names for the same seed.
    const QString first = kFirstNames.at(below(static_cast<int>(kFirstNames.size())));
    return first + u' ' + kSurnames.at(below(static_cast<int>(kSurnames.size())));
}

// The offset runs from 0 to 3649 days, so dates lie between 2015-01-01 and 2024-12-28.
QDate DemoContent::date() {
    return QDate(2015, 1, 1).addDays(below(3650));
}

// Works in whole cents to avoid rounding: 1000 to 2,500,999 cents give 10.00 to 25009.99. The
// remainder is padded to two digits, so 1005 cents become 10.05 and not 10.5.
QString DemoContent::amount() {
    const int cents = 1000 + below(2'500'000);
    return QString::number(cents / 100) + u'.' +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString DemoContent::department() {
    return kDepartments.at(below(static_cast<int>(kDepartments.size())));
}

// Returns four fixed lines, the last of them blank, then 6 to 15 lines of 5 to 10 words each.
QStringList DemoContent::letter(const QString& customer, const QString& number,
                                const QString& amount) {
    QStringList lines;
    lines << QStringLiteral("Customer: ") + customer << QStringLiteral("Invoice number: ") + number
          << QStringLiteral("Amount due: ") + amount + QStringLiteral(" EUR") << QString();
    const int count = 6 + below(10);
    for (int l = 0; l < count; ++l) {
        QStringList words;
        const int n = 5 + below(6);
        for (int w = 0; w < n; ++w) {
            words << kWords.at(below(static_cast<int>(kWords.size())));
        }
        lines << words.join(u' ');
    }
    return lines;
}

QString phoneticKey(const QString& word) {
    return search::phoneticKey(word);
}

} // namespace tvx::demo
