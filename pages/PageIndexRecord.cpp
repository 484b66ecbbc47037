/*
 * Converts a page's index record between ImageIndexData and its byte layout, and moves it and the
 * keyword cells in and out of page files through the imaging library. Setters bring texts to their
 * fixed width and getters strip the padding, while toBytes and fromBytes share one set of offsets
 * and must change together. A write hands over the whole record, so to change one value, read the
 * record first, set the value and write it back.
 */
#include "pages/PageIndexRecord.h"

#include "imaging/include/kvscan.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"

#include "platform/bstr/BStr.h"
#include "platform/vbrt/OleDate.h"

namespace tvx::pages {

namespace {

// Offsets of the record's fields.
constexpr std::size_t kIdentificationAt = 0;
// Five texts of 256 bytes start here and end at 256 + 1280 = 1536, where Connect begins.
constexpr std::size_t kFieldsAt = 256;
constexpr std::size_t kConnectAt = 1536;
constexpr std::size_t kScanDayAt = 1540;
constexpr std::size_t kUserAt = 1544;
constexpr std::size_t kChangeDayAt = 1560;
constexpr std::size_t kChangerAt = 1564;
constexpr std::size_t kChangesAt = 1580;
constexpr std::size_t kNumberAt = 1582;
constexpr std::size_t kImageFileAt = 1584;
// The last field ends at 1590; toBytes leaves the two bytes after it zero.
constexpr std::size_t kSideAt = 1588;

std::string fixedWidth(const QString& text, std::size_t width) {
    std::string bytes = services::toAnsi(text);
    // This both pads and cuts: at a width of 16, "ab" gets 14 blanks and a text of 20 bytes loses
    // its last 4.
    bytes.resize(width, ' ');
    return bytes;
}

QString unpadded(const std::string& bytes) {
    // The explicit length 2 keeps the NUL in the set; without it the literal would end there and
    // only blanks would be stripped. Blanks inside the text stay, and a field of padding alone
    // gives an empty text.
    std::size_t end = bytes.find_last_not_of(std::string(" \0", 2));
    return end == std::string::npos
               ? QString()
               : services::fromAnsi(std::string_view(bytes).substr(0, end + 1));
}

void put(std::uint8_t* out, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        // The lowest byte goes first: 1536 (0x0600) in two bytes is stored as 00 06.
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t get(const std::uint8_t* in, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // The byte is widened to unsigned before the shift, so moving it up by 24 cannot run into
        // a sign bit.
        value |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
    }
    return value;
}

void putText(std::uint8_t* out, std::size_t at, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        // The width is enforced here again because the byte fields are public: a text assigned
        // without its setter cannot shift or overwrite the fields after it.
        out[at + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
    }
}

std::string getText(const std::uint8_t* in, std::size_t at, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(in + at), width);
}

} // namespace

void ImageIndexData::setIdentification(const QString& text) {
    Identification = fixedWidth(text, kIndexTextWidth);
}
void ImageIndexData::setField(int index, const QString& text) {
    // The index runs from 0 to 4. Anything else makes at() throw std::out_of_range, a negative one
    // too, since the cast turns it into a huge number.
    Fields.at(static_cast<std::size_t>(index)) = fixedWidth(text, kIndexTextWidth);
}
void ImageIndexData::setUser(const QString& name) {
    User = fixedWidth(name, kIndexNameWidth);
}
void ImageIndexData::setChanger(const QString& name) {
    Changer = fixedWidth(name, kIndexNameWidth);
}
QString ImageIndexData::field(int index) const {
    return unpadded(Fields.at(static_cast<std::size_t>(index)));
}
QString ImageIndexData::identification() const {
    return unpadded(Identification);
}
QString ImageIndexData::user() const {
    return unpadded(User);
}
QString ImageIndexData::changer() const {
    return unpadded(Changer);
}

std::array<std::uint8_t, kIndexRecordSize> ImageIndexData::toBytes() const {
    std::array<std::uint8_t, kIndexRecordSize> out{};
    putText(out.data(), kIdentificationAt, Identification, kIndexTextWidth);
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        putText(out.data(), kFieldsAt + i * kIndexTextWidth, Fields[i], kIndexTextWidth);
    }
    put(out.data(), kConnectAt, static_cast<std::uint32_t>(Connect), 4);
    put(out.data(), kScanDayAt, static_cast<std::uint32_t>(ScanDay), 4);
    putText(out.data(), kUserAt, User, kIndexNameWidth);
    put(out.data(), kChangeDayAt, static_cast<std::uint32_t>(ChangeDay), 4);
    putText(out.data(), kChangerAt, Changer, kIndexNameWidth);
    put(out.data(), kChangesAt, static_cast<std::uint16_t>(Changes), 2);
    put(out.data(), kNumberAt, static_cast<std::uint16_t>(Number), 2);
    put(out.data(), kImageFileAt, static_cast<std::uint32_t>(ImageFile), 4);
    put(out.data(), kSideAt, static_cast<std::uint16_t>(Side), 2);
    return out;
}

ImageIndexData ImageIndexData::fromBytes(const std::uint8_t* bytes, std::size_t size) {
    std::array<std::uint8_t, kIndexRecordSize> in;
    // Input that is too short leaves blanks, which read as empty texts but not as zero numbers: a
    // 16-bit number wholly beyond the input becomes 0x2020, that is 8224.
    in.fill(' ');
    for (std::size_t i = 0; i < size && i < kIndexRecordSize; ++i) {
        in[i] = bytes[i];
    }
    ImageIndexData r;
    r.Identification = getText(in.data(), kIdentificationAt, kIndexTextWidth);
    for (std::size_t i = 0; i < r.Fields.size(); ++i) {
        r.Fields[i] = getText(in.data(), kFieldsAt + i * kIndexTextWidth, kIndexTextWidth);
    }
    r.Connect = static_cast<std::int32_t>(get(in.data(), kConnectAt, 4));
    r.ScanDay = static_cast<std::int32_t>(get(in.data(), kScanDayAt, 4));
    r.User = getText(in.data(), kUserAt, kIndexNameWidth);
    r.ChangeDay = static_cast<std::int32_t>(get(in.data(), kChangeDayAt, 4));
    r.Changer = getText(in.data(), kChangerAt, kIndexNameWidth);
    // The cast back to 16 bits restores the sign: the bytes FF FF give -1, not 65535.
    r.Changes = static_cast<std::int16_t>(get(in.data(), kChangesAt, 2));
    r.Number = static_cast<std::int16_t>(get(in.data(), kNumberAt, 2));
    r.ImageFile = static_cast<std::int32_t>(get(in.data(), kImageFileAt, 4));
    r.Side = static_cast<std::int16_t>(get(in.data(), kSideAt, 2));
    return r;
}

std::int32_t indexDayNumber(const QDateTime& moment) {
    // For example, any time on 1 January 1900 gives 2.
    return vbrt::OleDayNumber(moment.date());
}

std::int32_t todayDayNumber() {
    return indexDayNumber(QDateTime::currentDateTime());
}

std::int16_t readPageIndex(const QString& pagePath, ImageIndexData& record) {
    std::array<std::uint8_t, kIndexRecordSize> bytes{};
    const std::string path = services::pathBytes(pagePath);
    std::int16_t rc = KVGetImageIndexData(path.c_str(), bytes.data());
    if (rc == 1) {
        record = ImageIndexData::fromBytes(bytes.data(), bytes.size());
    }
    return rc;
}

std::int16_t writePageIndex(const QString& pagePath, const ImageIndexData& record) {
    const auto bytes = record.toBytes();
    const std::string path = services::pathBytes(pagePath);
    return KVUpdateImageIndexData(path.c_str(), bytes.data());
}

std::int16_t writePageCells(const QString& pagePath, const std::string& cells) {
    const std::string path = services::pathBytes(pagePath);
    if (!cells.empty()) {
        return KVUpdateImageCellData(path.c_str(), cells.c_str());
    }
    // Looking first avoids writing to a page file that holds no cells; this case also reports 1,
    // as success.
    if (readPageCells(pagePath).empty()) {
        return 1; // nothing to clear
    }
    // readPageCells cuts at the first NUL, so this single byte reads back as an empty text and a
    // second clearing stops at the check above.
    constexpr char kNoKeyword = '\0';
    return PutImageExtraData(path.c_str(), &kNoKeyword, 'C', 1);
}

std::string readPageCells(const QString& pagePath) {
    const std::string path = services::pathBytes(pagePath);
    BStrPtr held(KVGetImageCellData(path.c_str()));
    const std::string bytes = bstrBytes(held.get());
    // Without a NUL, find gives npos and substr keeps the whole text.
    return bytes.substr(0, bytes.find('\0'));
}

QString programIdentification(const QString& tag) {
    const services::ProgramState& s = services::programState();
    // The parts are joined without separators; the tags declared in the header bring their own
    // leading blank.
    return s.ExeNameText + s.LongVersionText + tag;
}

} // namespace tvx::pages
