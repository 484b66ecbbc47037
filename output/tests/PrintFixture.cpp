/*
 * Supplies the print tests with a print job that records its calls and an archive to print from.
 * The job appends an entry to one list and answers with results that a test can set beforehand, so
 * a test can compare the whole order of calls. The fixture builds and opens its archive in SetUp,
 * and its helpers then read or change the rows through the open store, so they need SetUp to have
 * succeeded.
 */
#include "output/tests/PrintFixture.h"

#include "platform/dao/Database.h"

#include <string>

namespace tvx::test {

std::int16_t RecordingTarget::startDoc() {
    calls << QStringLiteral("start");
    // Only 1 counts as a started job: with startResult at 0 the call is still listed, but running
    // is false.
    running = startResult == 1;
    return startResult;
}

std::int16_t RecordingTarget::printImage(std::int16_t slot) {
    // Slots 1 to 32 are listed as a page. Slot 0 or 33 is listed as a bad slot but still returns
    // pageResult, so the mistake shows only in the list.
    calls << (slot >= 1 && slot <= 32 ? QStringLiteral("page") : QStringLiteral("bad slot"));
    return pageResult;
}

std::int16_t RecordingTarget::printEmptyPage() {
    calls << QStringLiteral("empty");
    return 1;
}

std::int16_t RecordingTarget::endDoc() {
    calls << QStringLiteral("end");
    running = false;
    return 1;
}

void RecordingTarget::setPrintMode(std::int16_t mode) {
    // Mode 0 leaves no entry, so the list does not tell it from a mode that was never set.
    if (mode != 0) {
        calls << QStringLiteral("mode %1").arg(mode);
    }
}

void PrintFixture::SetUp() {
    StoreTest::SetUp();
    demo::DemoOptions o = smallOptions();
    o.records = 12;
    o.maxPages = 5;
    archive_ = makeArchive(o);
    ASSERT_EQ(open(archive_.archivePath), 1);
}

output::RecordPages PrintFixture::pagesOf(std::int32_t connect) {
    return output::RecordPages(store_->pageRows(connect), archive_.folder, store_->hasSideColumn());
}

void PrintFixture::setSides(std::int32_t connect, const std::vector<int>& sides) {
    for (std::size_t i = 0; i < sides.size(); ++i) {
        // Number counts from 1 and the vector from 0: sides {2, 1} give page 1 side 2 and page 2
        // side 1. Pages beyond the vector keep their Side.
        store_->database().Execute("UPDATE Images SET Side = " + std::to_string(sides[i]) +
                                   " WHERE Connect = " + std::to_string(connect) +
                                   " AND Number = " + std::to_string(i + 1));
    }
}

void PrintFixture::setNote(std::int32_t connect, int number, const std::string& text) {
    // An annotation block of one note: the block head, then the entry head
    // (size, kind 6, its rectangle) and the text with its NUL.
    std::vector<std::uint8_t> entry(12);
    // The NUL counts in both sizes: "abc" gives 4 bytes, an entry of 12 + 4 = 16 and a block of 10
    // + 16 = 26.
    const std::string data = text + '\0';
    auto put = [](std::vector<std::uint8_t>& b, std::size_t at, int v) {
        b[at] = static_cast<std::uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    put(entry, 0, static_cast<int>(12 + data.size()));
    put(entry, 2, 6);
    put(entry, 4, 10);
    put(entry, 6, 10);
    put(entry, 8, 60);
    put(entry, 10, 40);
    entry.insert(entry.end(), data.begin(), data.end());
    std::vector<std::uint8_t> block(10);
    put(block, 0, static_cast<int>(10 + entry.size()));
    block[2] = 'A';
    block[3] = 'N';
    block[4] = 'N';
    block[5] = 'O';
    block[6] = 1;
    // The count must match the entries that follow, here one.
    put(block, 8, 1);
    block.insert(block.end(), entry.begin(), entry.end());
    dao::Recordset rows = store_->database().OpenRecordset(
        "SELECT * FROM Images WHERE Connect = " + std::to_string(connect) +
        " AND Number = " + std::to_string(number));
    rows.Edit();
    rows.SetValue("Annotations", dao::Variant::binary(block));
    rows.Update();
}

std::int32_t PrintFixture::recordWith(int pages) {
    dao::Recordset rows = store_->database().OpenRecordset(
        "SELECT Connect FROM Search WHERE Pages >= " + std::to_string(pages) + " ORDER BY Connect");
    // Among several matches the lowest Connect is returned; 0 means that no record has enough
    // pages.
    return rows.Eof() ? 0 : rows.Value("Connect").toLong();
}

QString PrintFixture::pdf(const QString& name) const {
    return folder() + u'/' + name + QStringLiteral(".pdf");
}

} // namespace tvx::test
