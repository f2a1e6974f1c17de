/*
 * Builds a firmware image byte by byte and, in the other direction, turns one into readable text.
 * An image runs header, application information record, optional filler record, entry record, end
 * tag and checksum, with multi-byte numbers in big-endian order. The smallest size is added up
 * from the same pieces before any byte is written, and the filler takes up the rest, so the size
 * constants and the code that writes the records must change together.
 */
#include "imagewriter.h"

#include "base/decodeerror.h"
#include "fwupgrade/firmwareimage.h"

namespace {

constexpr quint32 kFillerAddress = 0x8100;
constexpr std::size_t kRecordHead = 12;
constexpr std::size_t kEntrySize = 6;
constexpr std::size_t kEndSize = 5;

void putBe32(Bytes &out, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t((v >> shift) & 0xFF));
}

// Tag, three zero bytes, address and data length make 1 + 3 + 4 + 4 = 12 bytes, which kRecordHead
// has to match.
void putDataRecord(Bytes &out, quint32 address, const Bytes &data)
{
    out.push_back(std::uint8_t(enumCode(TwSimpleCodeTagsEnum::data)));
    out.insert(out.end(), {0, 0, 0});
    putBe32(out, address);
    putBe32(out, quint32(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

Bytes appInfo(const ImageRecipe &r)
{
    Bytes data{std::uint8_t(r.vendorCode), std::uint8_t(enumCode(r.hardwareTarget)), std::uint8_t(enumCode(r.runMode))};
    // One byte per UTF-16 unit, the low one: "2.4.0" makes the record data 3 + 5 + 1 = 9 bytes
    // long.
    for (QChar c : r.version)
        data.push_back(std::uint8_t(c.unicode() & 0xFF));
    data.push_back(0); // terminator
    return data;
}

} // namespace

std::size_t minimumImageSize(const ImageRecipe &recipe)
{
    return kSimpleCodeHeaderSize + kRecordHead + appInfo(recipe).size() + kEntrySize + kEndSize;
}

// Byte sum plus checksum is zero modulo 2^32: bytes 1 and 2 give 0xFFFFFFFD. A sum of zero gives
// 0x100000000, which the cast cuts to 0.
quint32 simpleCodeChecksum(const Bytes &upToEndTag)
{
    quint64 sum = 0;
    for (std::uint8_t b : upToEndTag)
        sum += b;
    return quint32(0x100000000ULL - sum);
}

std::optional<Bytes> writeFirmwareImage(const ImageRecipe &recipe)
{
    const std::size_t minimum = minimumImageSize(recipe);
    const std::size_t size = recipe.size == 0 ? minimum : recipe.size;
    // A gap of exactly 12 bytes passes and gives a filler record with no data.
    if (size < minimum || (size > minimum && size < minimum + kRecordHead))
        return std::nullopt;

    Bytes out;
    out.reserve(size);
    putBe32(out, kSimpleCodeMagic);
    // Header bytes 4-13 are not read by the program; a format version and a build stamp.
    out.insert(out.end(), {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    putDataRecord(out, kAppInfoAddressHigh, appInfo(recipe));
    if (size > minimum) {
        Bytes filler(size - minimum - kRecordHead);
        // 37 is odd, so the pattern goes through all 256 byte values before it repeats.
        for (std::size_t i = 0; i < filler.size(); ++i)
            filler[i] = std::uint8_t((i * 37 + 0xB5) & 0xFF); // passes 0xC0 and 0xDB
        putDataRecord(out, kFillerAddress, filler);
    }
    out.push_back(std::uint8_t(enumCode(TwSimpleCodeTagsEnum::entry)));
    out.insert(out.end(), {0, 0, 0x81, 0x00, 0x00});
    out.push_back(std::uint8_t(enumCode(TwSimpleCodeTagsEnum::end)));
    // The sum is worked out before putBe32 appends anything, so it covers the end tag but not the
    // checksum's own four bytes.
    putBe32(out, simpleCodeChecksum(out));
    return out;
}

QString describeFirmwareImage(const Bytes &bytes)
{
    QString text = QStringLiteral("size %1 bytes\n").arg(bytes.size());
    // Lines added before a DecodeError stay in the text, so a bad file still shows its size above
    // the reason.
    try {
        const FirmwareImage image = parseFirmwareImage(bytes);
        for (const auto &record : image.dataRecords)
            text += QStringLiteral("data record at 0x%1, %2 bytes\n")
                        .arg(record.address, 4, 16, QLatin1Char('0'))
                        .arg(record.length);
        text += QStringLiteral("entry records: %1\n").arg(image.entryRecords.size());
        text += QStringLiteral("checksum 0x%1\n").arg(image.endRecords.front().checksum, 8, 16, QLatin1Char('0'));
        const auto info = firmwareImageInfo(image);
        if (!info)
            return text + QStringLiteral("no application information: not acceptable\n");
        text += QStringLiteral("vendor %1, hardware %2, run mode %3, version \"%4\"\n")
                    .arg(enumText(info->vendor), enumText(info->hardwareTarget), enumText(info->runMode),
                         info->version);
        text += isAcceptableImage(info) ? QStringLiteral("acceptable\n") : QStringLiteral("not acceptable\n");
    } catch (const DecodeError &e) {
        text += QStringLiteral("invalid: ") + e.text() + QLatin1Char('\n');
    }
    return text;
}
