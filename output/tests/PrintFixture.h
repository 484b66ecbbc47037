#pragma once
// An open demo archive for the print and text runs: the page rows of a
// record, a job that records what it was asked, and a folder for PDF files.

#include "output/PrintTarget.h"
#include "output/RecordPages.h"
#include "testsupport/StoreTest.h"

#include <QString>
#include <QStringList>

namespace tvx::test {

// A print job that writes down each call: "start", "page", "empty", "end",
// "mode 1".
class RecordingTarget : public output::PrintTarget {
  public:
    std::int16_t startDoc() override;
    std::int16_t printImage(std::int16_t slot) override;
    std::int16_t printEmptyPage() override;
    std::int16_t endDoc() override;
    void setPrintMode(std::int16_t mode) override;
    std::int16_t printerDuplex() const override { return duplex; }

    QStringList calls;
    std::int16_t duplex = 1;
    std::int16_t startResult = 1;
    std::int16_t pageResult = 1;
    bool running = false;
};

class PrintFixture : public StoreTest {
  protected:
    void SetUp() override;
    // The page rows of record `connect` (a cursor of their own).
    output::RecordPages pagesOf(std::int32_t connect);
    // Sets the Side of the record's pages, in page order.
    void setSides(std::int32_t connect, const std::vector<int>& sides);
    // Stores one note annotation with `text` for page `number` of a record.
    void setNote(std::int32_t connect, int number, const std::string& text);
    // A record with at least `pages` pages.
    std::int32_t recordWith(int pages);
    QString pdf(const QString& name) const;

    demo::DemoResult archive_;
};

} // namespace tvx::test
