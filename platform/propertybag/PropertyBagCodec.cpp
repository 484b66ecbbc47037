/*
 * Turns a property bag into a compact byte string and back. The data is a header of magic, version
 * and entry count, followed for each entry by a name length, the UTF-8 name, a type byte and a
 * payload whose layout depends on that type. writeValue and readValue are mirror images, so a
 * field added, moved or resized in one must change in the other. Decoding checks lengths before
 * using them and yields either a complete bag or nothing.
 */
#include "platform/propertybag/PropertyBagCodec.h"

#include "platform/propertybag/FontValue.h"

#include <QBuffer>
#include <QImage>

#include <bit>
#include <cstdint>
#include <cstring>

namespace tvx {

namespace {

constexpr char kMagic[4] = {'K', 'V', 'P', 'B'};
constexpr quint16 kVersion = 1;
// Fits the 16-bit length field. The encoder cuts longer names to this many bytes, and the decoder
// refuses anything above it.
constexpr quint16 kMaxNameBytes = 1024;

// Collects the output. Numbers go out lowest byte first by shifting, so the result does not depend
// on the byte order of the machine.
class Writer {
  public:
    void bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), qsizetype(n)); }
    void u8(quint8 v) { out_.append(char(v)); }
    void u16(quint16 v) {
        u8(quint8(v));
        u8(quint8(v >> 8));
    }
    // 0x12345678 is written as 78 56 34 12.
    void u32(quint32 v) {
        for (int i = 0; i < 4; ++i)
            u8(quint8(v >> (8 * i)));
    }
    void u64(quint64 v) {
        for (int i = 0; i < 8; ++i)
            u8(quint8(v >> (8 * i)));
    }
    // The length counts UTF-8 bytes, not characters, and no terminator follows.
    void str(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        u32(quint32(utf8.size()));
        bytes(utf8.constData(), size_t(utf8.size()));
    }
    // Moves the buffer out, so this is the last call on a writer.
    QByteArray take() { return std::move(out_); }

  private:
    QByteArray out_;
};

// Walks over the input with a failure flag that stays set: after one short read, later reads fail
// too and numbers come back as zero. Callers can therefore read several fields and test ok() once.
// It only views the bytes, so they must outlive the reader.
class Reader {
  public:
    explicit Reader(QByteArrayView data) : data_(data) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == quint64(data_.size()); }
    // Cannot wrap below zero, since pos_ advances only after a length was checked against this.
    quint64 left() const { return quint64(data_.size()) - pos_; }

    bool take(void* dst, quint64 n) {
        if (!ok_ || n > left())
            return ok_ = false;
        std::memcpy(dst, data_.data() + pos_, size_t(n));
        pos_ += n;
        return true;
    }
    quint8 u8() {
        quint8 v = 0;
        take(&v, 1);
        return v;
    }
    quint16 u16() {
        quint8 b[2] = {};
        take(b, 2);
        return quint16(b[0] | (b[1] << 8));
    }
    quint32 u32() {
        quint8 b[4] = {};
        take(b, 4);
        return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
    }
    quint64 u64() {
        // Two statements fix the order, low half first; within a single expression the two calls
        // could run in either order.
        const quint64 lo = u32();
        const quint64 hi = u32();
        return lo | (hi << 32);
    }
    QByteArray blob(quint64 n) {
        // Checked before anything is allocated, so a huge length field in short data costs no
        // memory.
        if (!ok_ || n > left()) {
            ok_ = false;
            return {};
        }
        QByteArray out(data_.data() + pos_, qsizetype(n));
        pos_ += n;
        return out;
    }
    QString str() { return QString::fromUtf8(blob(u32())); }

  private:
    QByteArrayView data_;
    quint64 pos_ = 0;
    bool ok_ = true;
};

// `type` must be what typeOf gave for `v`, since it selects both the conversion and the layout.
void writeValue(Writer& w, PropertyType type, const QVariant& v) {
    switch (type) {
    case PropertyType::Bool:
        w.u8(v.toBool() ? 1 : 0);
        break;
    case PropertyType::Int32:
        // Going through 64 bits keeps all 32 bits of an unsigned colour: 0xFF000000 is stored as
        // it is and comes back as the int -16777216, which sameValue treats as equal.
        w.u32(quint32(v.toLongLong()));
        break;
    case PropertyType::Single:
        w.u32(std::bit_cast<quint32>(v.toFloat()));
        break;
    case PropertyType::Double:
        w.u64(std::bit_cast<quint64>(v.toDouble()));
        break;
    case PropertyType::String:
        w.str(v.toString());
        break;
    case PropertyType::Font: {
        const auto f = v.value<FontValue>();
        w.str(f.name);
        w.u64(std::bit_cast<quint64>(f.size));
        w.u32(quint32(f.weight));
        // One bit per style: italic with strikethrough gives 1 + 4 = 5.
        w.u8(quint8((f.italic ? 1 : 0) | (f.underline ? 2 : 0) | (f.strikethrough ? 4 : 0)));
        w.u32(quint32(f.charset));
        break;
    }
    case PropertyType::Picture: {
        const QImage image = v.value<QImage>();
        QByteArray png;
        // A null image leaves `png` empty and is written as length 0, which readValue turns back
        // into a null image.
        if (!image.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        w.u32(quint32(png.size()));
        w.bytes(png.constData(), size_t(png.size()));
        break;
    }
    }
}

// On failure `why` is filled only when the data is present but wrong. It stays empty when the
// bytes run out, and decodePropertyBag then supplies the message.
bool readValue(Reader& r, quint8 type, QVariant& out, QString& why) {
    switch (PropertyType(type)) {
    case PropertyType::Bool: {
        const quint8 b = r.u8();
        if (b > 1) {
            why = QStringLiteral("Boolean value is neither 0 nor 1");
            return false;
        }
        out = bool(b);
        return r.ok();
    }
    case PropertyType::Int32:
        out = qint32(r.u32());
        return r.ok();
    case PropertyType::Single:
        out = std::bit_cast<float>(r.u32());
        return r.ok();
    case PropertyType::Double:
        out = std::bit_cast<double>(r.u64());
        return r.ok();
    case PropertyType::String:
        out = r.str();
        return r.ok();
    case PropertyType::Font: {
        FontValue f;
        f.name = r.str();
        f.size = std::bit_cast<double>(r.u64());
        f.weight = qint32(r.u32());
        const quint8 flags = r.u8();
        f.charset = qint32(r.u32());
        f.italic = flags & 1;
        f.underline = flags & 2;
        f.strikethrough = flags & 4;
        // Tested before the range check, because the zeros from a short read would otherwise be
        // reported as a bad font size.
        if (!r.ok())
            return false;
        // Written as a negated range so that a NaN size, for which every comparison is false, is
        // refused as well.
        if (!(f.size > 0 && f.size <= 2048) || f.weight < 0 || f.weight > 1000) {
            why = QStringLiteral("font size or weight out of range");
            return false;
        }
        out = QVariant::fromValue(f);
        return true;
    }
    case PropertyType::Picture: {
        const QByteArray png = r.blob(r.u32());
        if (!r.ok())
            return false;
        QImage image;
        if (!png.isEmpty() && !image.loadFromData(png, "PNG")) {
            why = QStringLiteral("picture is not a readable PNG image");
            return false;
        }
        out = QVariant::fromValue(image);
        return true;
    }
    }
    // Reached only for a type byte that matches no case, since each case returns.
    why = QStringLiteral("unknown value type %1").arg(type);
    return false;
}

} // namespace

QByteArray encodePropertyBag(const PropertyBag& bag) {
    Writer w;
    w.bytes(kMagic, sizeof kMagic);
    w.u16(kVersion);
    w.u32(quint32(bag.entries().size()));
    for (const auto& e : bag.entries()) {
        PropertyType type{};
        PropertyBag::typeOf(e.value, type); // write() admitted only such values
        // The limit is applied to the UTF-8 bytes, so the length written next always fits its
        // field.
        QByteArray name = e.name.toUtf8().left(kMaxNameBytes);
        w.u16(quint16(name.size()));
        w.bytes(name.constData(), size_t(name.size()));
        w.u8(quint8(type));
        writeValue(w, type, e.value);
    }
    return w.take();
}

// Any error discards the entries read so far. `error` may be null and is left alone on success.
std::optional<PropertyBag> decodePropertyBag(QByteArrayView bytes, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<PropertyBag> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    Reader r(bytes);
    char magic[4] = {};
    if (!r.take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0)
        return fail(QStringLiteral("not a property bag"));
    const quint16 version = r.u16();
    if (!r.ok() || version != kVersion)
        return fail(QStringLiteral("unsupported property bag version %1").arg(version));
    // The product below is formed in 64 bits: in 32 bits a count of 0x40000000 times 4 would wrap
    // to 0 and pass. With 11 bytes left, a count of 3 needs 12 and is refused.
    const quint32 count = r.u32();
    // Each entry takes at least 4 bytes (name length, one name byte, type):
    // a count beyond that cannot be real.
    if (!r.ok() || quint64(count) * 4 > r.left())
        return fail(QStringLiteral("entry count larger than the data"));
    PropertyBag bag;
    for (quint32 i = 0; i < count; ++i) {
        const quint16 nameLen = r.u16();
        if (!r.ok() || nameLen == 0 || nameLen > kMaxNameBytes)
            return fail(QStringLiteral("entry %1: bad name length").arg(i));
        const QString name = QString::fromUtf8(r.blob(nameLen));
        const quint8 type = r.u8();
        QVariant value;
        QString why;
        if (!r.ok() || !readValue(r, type, value, why))
            return fail(QStringLiteral("entry %1 (%2): %3")
                            .arg(i)
                            .arg(name, why.isEmpty() ? QStringLiteral("data ends early") : why));
        // Names that differ only in case collapse into one entry, so the bag can end up with fewer
        // entries than `count`.
        bag.insertRaw(name, value);
    }
    // Leftover bytes mean the count and the content disagree, so the whole input is refused.
    if (!r.atEnd())
        return fail(QStringLiteral("bytes after the last entry"));
    return bag;
}

} // namespace tvx
