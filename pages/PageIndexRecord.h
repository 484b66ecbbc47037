#pragma once
// The index record of a page (ImageIndexData): every page file carries a
// copy of its document's index data, so a page file taken out of its archive
// still tells which document and page it belongs to. 1,592 bytes, written
// and read field by field, little-endian; texts are code page 1252 bytes,
// left-aligned and padded with blanks.

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace tvx::pages {

inline constexpr std::size_t kIndexRecordSize = 1592;
inline constexpr std::size_t kIndexTextWidth = 256;
inline constexpr std::size_t kIndexNameWidth = 16;

// Tags that end the identification text.
inline const QString kImageTag = QStringLiteral(" _KV-IMAGE_");
inline const QString kImportTag = QStringLiteral(" _KV-IMPORT_");
inline const QString kAsciiImportTag = QStringLiteral(" _KV-ASCIIIMPORT_");

struct ImageIndexData {
    // Fixed-width byte fields, always exactly their width.
    std::string Identification = std::string(kIndexTextWidth, ' ');
    std::array<std::string, 5> Fields{
        std::string(kIndexTextWidth, ' '), std::string(kIndexTextWidth, ' '),
        std::string(kIndexTextWidth, ' '), std::string(kIndexTextWidth, ' '),
        std::string(kIndexTextWidth, ' ')};
    std::int32_t Connect = 0;
    std::int32_t ScanDay = 0;
    std::string User = std::string(kIndexNameWidth, ' ');
    std::int32_t ChangeDay = 0;
    std::string Changer = std::string(kIndexNameWidth, ' ');
    std::int16_t Changes = 0;
    std::int16_t Number = 0;
    std::int32_t ImageFile = 0;
    std::int16_t Side = 0;

    void setIdentification(const QString& text);
    void setField(int index, const QString& text);
    void setUser(const QString& name);
    void setChanger(const QString& name);
    // The texts without their padding.
    QString field(int index) const;
    QString identification() const;
    QString user() const;
    QString changer() const;

    std::array<std::uint8_t, kIndexRecordSize> toBytes() const;
    // A record of exactly 1,592 bytes (shorter input is padded with blanks).
    static ImageIndexData fromBytes(const std::uint8_t* bytes, std::size_t size);
};

// The day number the index record stores for a moment: the day it is, counted
// from 30 December 1899. The time of day does not move it to the next day.
std::int32_t indexDayNumber(const QDateTime& moment);
std::int32_t todayDayNumber();

// The page file's record through the imaging library: 1 on success, else the
// library's code; `record` is changed only on success.
std::int16_t readPageIndex(const QString& pagePath, ImageIndexData& record);
std::int16_t writePageIndex(const QString& pagePath, const ImageIndexData& record);

// Writes the keyword cells of a page's record ("@3@17@", code page 1252
// bytes) into the page file; the imaging library's result. An empty text
// clears a cell text the page file holds (the library keeps no empty text,
// so the record is written as a single NUL, which every reader takes for
// no keyword); a page file without one is left as it is.
std::int16_t writePageCells(const QString& pagePath, const std::string& cells);
// The keyword-cell text of a page file (up to its first NUL); empty when it
// has none.
std::string readPageCells(const QString& pagePath);

// The program's identification text with a tag.
QString programIdentification(const QString& tag);

} // namespace tvx::pages
