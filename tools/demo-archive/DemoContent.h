#pragma once
// Made-up but plausible content for demo records: customers, dates, invoice
// numbers, departments and the words of their letters.

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace tvx::demo {

class DemoContent {
  public:
    explicit DemoContent(std::uint32_t seed) : rng_(seed) {}

    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    QString customer();
    QDate date();
    QString amount();
    QString department();
    // A letter of a few lines about an invoice.
    QStringList letter(const QString& customer, const QString& number, const QString& amount);

    static const QStringList& departments();
    static const QStringList& keywordTexts();

  private:
    std::mt19937 rng_;
};

// A phonetic form of a word for the full-text search: upper-cased letters,
// vowels after the first letter and repeated letters left out.
QString phoneticKey(const QString& word);

} // namespace tvx::demo
