/*
 * Checks the property bag in memory and in byte form. The first tests write and read a bag
 * directly, covering name matching, dropped defaults, entry order and refused kinds. The codec
 * tests then encode a filled bag and decode it again, or damage the encoded bytes one way at a
 * time and expect a refusal with a reason.
 */
#include "platform/propertybag/PropertyBag.h"
#include "platform/propertybag/FontValue.h"
#include "platform/propertybag/PropertyBagCodec.h"

#include <QImage>

#include <gtest/gtest.h>

using tvx::decodePropertyBag;
using tvx::encodePropertyBag;
using tvx::FontValue;
using tvx::PropertyBag;

TEST(PropertyBag, NamesMatchWithoutRegardToCase) {
    PropertyBag bag;
    bag.write("BorderStyle", 0, 1);
    EXPECT_EQ(bag.read("Borderstyle", 1).toInt(), 0);
    EXPECT_EQ(bag.read("BORDERSTYLE", 1).toInt(), 0);
    EXPECT_TRUE(bag.contains("borderstyle"));
    bag.write("borderSTYLE", 3, 1); // replaces, keeps one entry
    ASSERT_EQ(bag.entries().size(), 1u);
    EXPECT_EQ(bag.read("BorderStyle", 1).toInt(), 3);
}

TEST(PropertyBag, DefaultsAreNotStoredAndReadBackAsDefault) {
    PropertyBag bag;
    bag.write("Mask", QString("##.##"), QString());
    bag.write("Enabled", true, true);
    // The value is unsigned and the default signed, so the two must compare equal across integer
    // types for the entry to be dropped.
    bag.write("ForeColor", 0u, 0);
    bag.write("BackColor", 0x80000005u, qint32(0x80000005)); // same bits as int
    bag.write("Value", 0.0f, 0.0f);
    // A null picture counts as equal to an empty default.
    bag.write("PictureUp", QVariant::fromValue(QImage()), QVariant());
    EXPECT_EQ(bag.names(), QStringList{"Mask"});
    EXPECT_EQ(bag.read("Enabled", true).toBool(), true);
    EXPECT_EQ(bag.read("Missing", 42).toInt(), 42);
    // Writing the default again removes what an earlier save stored.
    bag.write("Mask", QString(), QString());
    EXPECT_TRUE(bag.isEmpty());
}

TEST(PropertyBag, KeepsFirstWriteOrderAndRefusesUnknownKinds) {
    PropertyBag bag;
    bag.write("C", 1, 0);
    bag.write("A", 2, 0);
    bag.write("B", 3, 0);
    bag.write("a", 4, 0);
    // Writing "a" replaces the value of "A" and takes over the new spelling, but stays in second
    // place.
    EXPECT_EQ(bag.names(), (QStringList{"C", "a", "B"}));
    EXPECT_FALSE(bag.write("List", QStringList{"x"}, QVariant()));
    EXPECT_FALSE(bag.contains("List"));
}

TEST(PropertyBagCodec, RoundTripsEveryKind) {
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    picture.setPixel(1, 1, qRgba(0, 0, 255, 128));
    FontValue font{"DejaVu Sans", 9.75, 700, true, false, true, 128};

    PropertyBag bag;
    bag.write("Enabled", false, true);
    bag.write("ForeColor", 0x80000012u, 0);
    bag.write("Value", 57.25f, 0.0f);
    // 0.1 has no exact binary form, so it compares equal only if all 64 bits survive; 57.25 above
    // is exact even as a float.
    bag.write("Ratio", 0.1, 0.0);
    bag.write("Caption", QString("Ä&bc €"), QString());
    bag.write("Font", QVariant::fromValue(font), QVariant());
    bag.write("PictureUp", QVariant::fromValue(picture), QVariant());

    QString error;
    const auto back = decodePropertyBag(encodePropertyBag(bag), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->names(), bag.names());
    EXPECT_EQ(back->read("Enabled", true).toBool(), false);
    // The top bit is set, so the value comes back as a negative int; the cast compares the bits.
    EXPECT_EQ(quint32(back->read("ForeColor", 0).toInt()), 0x80000012u);
    EXPECT_EQ(back->read("Value", 0.0f).toFloat(), 57.25f);
    EXPECT_EQ(back->read("Ratio", 0.0).toDouble(), 0.1);
    EXPECT_EQ(back->read("Caption", QString()).toString(), QString("Ä&bc €"));
    EXPECT_EQ(back->read("Font", QVariant()).value<FontValue>(), font);
    // QImage equality also compares the pixel format, and a decoded PNG may arrive in another one.
    EXPECT_EQ(
        back->read("PictureUp", QVariant()).value<QImage>().convertToFormat(QImage::Format_ARGB32),
        picture);
}

TEST(PropertyBagCodec, RefusesDamagedBytes) {
    PropertyBag bag;
    bag.write("Caption", QString("Hello"), QString());
    bag.write("Style", 2, 0);
    const QByteArray good = encodePropertyBag(bag);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    QByteArray hugeCount = good;
    // The count starts at byte 6, after magic and version. Setting its two low bytes turns 2
    // entries into 65535, far more than the bytes can hold.
    hugeCount[6] = char(0xFF);
    hugeCount[7] = char(0xFF);
    QByteArray hugeString = good;
    // Skips header 6, count 4, name length 2, "Caption" 7 and type 1, then 3 more to the last
    // length byte: 5 becomes 0x7F000005. This relies on Caption being written first.
    hugeString[6 + 4 + 2 + 7 + 1 + 3] = char(0x7F); // high byte of the caption length
    QByteArray badType = good;
    badType[6 + 4 + 2 + 7] = char(99);
    const Case cases[] = {
        {"empty", QByteArray()},  {"magic", badMagic},  {"truncated", good.left(good.size() - 1)},
        {"trailing", good + "x"}, {"count", hugeCount}, {"string length", hugeString},
        {"type", badType},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(decodePropertyBag(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}
