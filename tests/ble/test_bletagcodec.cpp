/*
 * Decodes BLE tag messages written as hex and compares the outcome as text, and checks the bytes
 * of the two subscription requests. For a report, a row names one field, which field() picks out
 * of the decoded BleTagReport and renders through opt() or hexText(). Rows with broken messages go
 * through checkDecodeFailure with the error text they should give. One complete iBeacon report at
 * the end checks that many entries decode together and that fields without an entry stay unset.
 */
#include "ble/bletagcodec.h"

#include "support/decodefailure.h"
#include "support/exactcopy.h"

#include <QTest>

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the tables merely group bytes
// and may stand anywhere. Empty text gives empty Bytes.
Bytes hex(const QByteArray &text)
{
    const QByteArray raw = QByteArray::fromHex(text);
    return Bytes(raw.begin(), raw.end());
}

// Lower case without separators, so expected values must be written that way. An empty field gives
// an empty string, not "absent".
QString hexText(const Bytes &bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex());
}

template <typename T>
QString opt(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("absent");
    // The branches must be if constexpr: an enum, a QString and a number each fit just one of
    // these calls, and the others would not compile for that type. A floating-point value prints
    // without trailing zeros, so 3.0 reads 3.
    if constexpr (std::is_enum_v<T>)
        return enumName(*value);
    else if constexpr (std::is_same_v<T, QString>)
        return *value;
    else
        return QString::number(*value);
}

// One field of a report as text, so one table covers fields of every kind.
QString field(const BleTagReport &r, const QString &name)
{
    // The map is rebuilt on each call because its lambdas refer to this call's r. Just the chosen
    // one runs, and at() throws for a name that is not in the map, so a mistyped row cannot pass
    // unnoticed.
    const std::map<QString, std::function<QString()>> fields = {
        {"mac", [&] { return hexText(r.macAddress); }},        {"type", [&] { return opt(r.tagType); }},
        {"event", [&] { return opt(r.eventType); }},           {"uuid", [&] { return hexText(r.proximityUuid); }},
        {"instance", [&] { return hexText(r.instanceUuid); }}, {"namespace", [&] { return hexText(r.namespaceUuid); }},
        {"major", [&] { return QString::number(r.major); }},   {"minor", [&] { return QString::number(r.minor); }},
        {"rssi", [&] { return opt(r.averageRssi); }},          {"rssi1m", [&] { return opt(r.factoryRssi1m); }},
        {"rssi0m", [&] { return opt(r.factoryRssi0m); }},      {"name", [&] { return opt(r.name); }},
        {"battery", [&] { return opt(r.batteryVoltage); }},    {"temperature", [&] { return opt(r.temperature); }},
        {"uptime", [&] { return opt(r.uptimeSeconds); }},      {"count", [&] { return opt(r.advCount); }},
    };
    return fields.at(name)();
}

// The malformed rows expect one of these two: the first for a missing or unknown action, opcode,
// TLV tag, tag type or event type, the second for bytes that do not make up a whole entry.
const QStringList kFixedTexts = {QStringLiteral("Invalid Opcode"), QStringLiteral("Invalid TLV entry")};

} // namespace

class TestBleTagCodec : public QObject
{
    Q_OBJECT
private slots:
    // Rows hold the entries without the action byte, which reportField() puts in front. An entry's
    // first byte carries the tag in its upper five bits and a length code in the lower three: 0x63
    // is tag 12 with code 3, so three characters follow.
    void reportField_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name, length code 3") << QByteArray("63 41 42 43") << "name"
                                             << "ABC";
        // Length code 7 means that the length stands in the next byte, here 0x14, which is 20.
        QTest::newRow("name, length byte 20") << QByteArray("67 14 6162636465666768696a6b6c6d6e6f7071727374") << "name"
                                              << "abcdefghijklmnopqrst";
        // Asking for the event shows that the name took exactly two bytes; one more or less and 11
        // 01 would not be read as an entry.
        QTest::newRow("name, then the next entry") << QByteArray("62 4f 4b 11 01") << "event"
                                                   << "dwell";
        // Each byte maps to the character with the same code, so E9 becomes U+00E9 and is not
        // taken as the start of a UTF-8 sequence.
        QTest::newRow("name, byte above 127 is one character") << QByteArray("61 e9") << "name" << QString(QChar(0xe9));
        // The length byte says 5, yet 16 bytes are taken: a UUID's size is fixed. The length byte
        // itself still has to be stepped over.
        QTest::newRow("uuid, length byte ignored") << QByteArray("27 05 000102030405060708090a0b0c0d0e0f") << "uuid"
                                                   << "000102030405060708090a0b0c0d0e0f";
        // Code 2 has no length byte after it, so the 16 UUID bytes start at once. The event behind
        // them is found just if all 16 were consumed.
        QTest::newRow("uuid, length code ignored") << QByteArray("22 f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff 11 00") << "event"
                                                   << "arrival";
        QTest::newRow("mac as it comes") << QByteArray("06 c47c8d6a3f01") << "mac"
                                         << "c47c8d6a3f01";
        QTest::newRow("tag type") << QByteArray("09 03") << "type"
                                  << "eddystoneTlm";
        // The message is then the action byte alone, which is a valid report with nothing in it.
        QTest::newRow("no entries") << QByteArray("") << "event"
                                    << "absent";
        QTest::newRow("last heard read and skipped") << QByteArray("1a 0005 11 02") << "event"
                                                     << "departure";
        QTest::newRow("major, high byte first") << QByteArray("2a 1234") << "major"
                                                << "4660";
        QTest::newRow("minor, unsigned") << QByteArray("32 ffff") << "minor"
                                         << "65535";
        // major and minor are plain numbers, not optionals, so a missing entry cannot be told from
        // a sent 0.
        QTest::newRow("major absent reads 0") << QByteArray("32 0001") << "major"
                                              << "0";
        QTest::newRow("instance") << QByteArray("3e 010203040506") << "instance"
                                  << "010203040506";
        QTest::newRow("namespace, length byte") << QByteArray("47 0a 0102030405060708090a") << "namespace"
                                                << "0102030405060708090a";
        // 0xC4 is 196 unsigned, and 196 - 256 = -60.
        QTest::newRow("average rssi 0xC4") << QByteArray("49 c4") << "rssi"
                                           << "-60";
        QTest::newRow("factory rssi 1m") << QByteArray("51 c5") << "rssi1m"
                                         << "-59";
        QTest::newRow("factory rssi 0m") << QByteArray("59 ec") << "rssi0m"
                                         << "-20";
        QTest::newRow("positive rssi") << QByteArray("49 05") << "rssi"
                                       << "5";
        QTest::newRow("later entry overwrites") << QByteArray("49 c4 49 ce") << "rssi"
                                                << "-50";
        // A signed 16-bit value in 1/256 degree: FF80 is -128, and -128 / 256 = -0.5.
        QTest::newRow("temperature FF 80") << QByteArray("72 ff80") << "temperature"
                                           << "-0.5";
        // 0x1740 is 5952, and 5952 / 256 = 23.25.
        QTest::newRow("temperature 17 40") << QByteArray("72 1740") << "temperature"
                                           << "23.25";
        // 0x0BB8 is 3000 millivolts, given as 3 volts.
        QTest::newRow("battery 0B B8") << QByteArray("6a 0bb8") << "battery"
                                       << "3";
        // The count is in tenths of a second: 0x8CA0 is 36000, so 3600 seconds.
        QTest::newRow("seconds count 36000") << QByteArray("84 00008ca0") << "uptime"
                                             << "3600";
        QTest::newRow("advertisement count") << QByteArray("7c 01020304") << "count"
                                             << "16909060";
        // All four bytes set must stay a large positive number; a signed 32-bit value would read
        // -1.
        QTest::newRow("advertisement count, top bit") << QByteArray("7c ffffffff") << "count"
                                                      << "4294967295";
    }
    void reportField()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        Bytes message = hex("00");
        const Bytes tail = hex(entries);
        message.insert(message.end(), tail.begin(), tail.end());
        // The ExactCopy temporary ends with this statement, so the decoded message must own its
        // bytes and texts for the comparisons below.
        const BleTagMessage decoded = decodeBleTagMessage(ExactCopy(message).span());
        QCOMPARE(decoded.action, TwBleTagActionTypeEnum::tagReport);
        // The :: is needed because the fetched variable field hides the function of that name.
        QCOMPARE(::field(decoded.report, field), expected);
    }

    void confirmation_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<TwBleTagActionTypeEnum>("action");
        QTest::addColumn<QString>("confirmed");
        QTest::newRow("subscribe confirmed")
            << QByteArray("02 01") << TwBleTagActionTypeEnum::subscriptionConfirmation << "subscribe";
        QTest::newRow("unsubscribe confirmed")
            << QByteArray("02 00") << TwBleTagActionTypeEnum::subscriptionConfirmation << "unsubscribe";
        // The opcode byte is the same as in the first row, but confirmed is filled in for action
        // 02 alone.
        QTest::newRow("request from the unit")
            << QByteArray("01 01") << TwBleTagActionTypeEnum::subscriptionRequest << "absent";
    }
    void confirmation()
    {
        QFETCH(QByteArray, message);
        QFETCH(TwBleTagActionTypeEnum, action);
        QFETCH(QString, confirmed);
        const BleTagMessage decoded = decodeBleTagMessage(ExactCopy(hex(message)).span());
        QCOMPARE(decoded.action, action);
        QCOMPARE(opt(decoded.confirmed), confirmed);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty message") << QByteArray("") << "Invalid Opcode";
        QTest::newRow("unknown action") << QByteArray("03 09 01") << "Invalid Opcode";
        QTest::newRow("confirmation without opcode") << QByteArray("02") << "Invalid Opcode";
        QTest::newRow("confirmation, unknown opcode") << QByteArray("02 02") << "Invalid Opcode";
        // After the action, a single remaining byte is never an entry, whatever its tag.
        QTest::newRow("a single byte after the action") << QByteArray("00 49") << "Invalid TLV entry";
        QTest::newRow("one byte left after an entry") << QByteArray("00 49 c4 11") << "Invalid TLV entry";
        QTest::newRow("mac cut short") << QByteArray("00 06 c47c8d") << "Invalid TLV entry";
        QTest::newRow("uuid runs past the end") << QByteArray("00 27 10 0102") << "Invalid TLV entry";
        QTest::newRow("name runs past its length byte") << QByteArray("00 67 05 4142") << "Invalid TLV entry";
        QTest::newRow("name runs past its length code") << QByteArray("00 65 4142") << "Invalid TLV entry";
        // Length code 0 asks for no value bytes, yet the entry is still refused because it is one
        // byte long.
        QTest::newRow("empty name alone is one byte") << QByteArray("00 60") << "Invalid TLV entry";
        QTest::newRow("major one byte short") << QByteArray("00 2a 12") << "Invalid TLV entry";
        QTest::newRow("uuid one byte short")
            << QByteArray("00 27 10 f7826da64fa24e988024bc5b71e089") << "Invalid TLV entry";
        // A fixed length wins over a longer length code: the byte after the value is a new entry.
        QTest::newRow("tag type with length code 2") << QByteArray("00 0a 01 02") << "Invalid TLV entry";
        // The name takes 41, and the 42 left over is a lone byte.
        QTest::newRow("name longer than its length byte") << QByteArray("00 67 01 4142") << "Invalid TLV entry";
        // 0x89 is 10001 001 in binary: tag 17, length code 1. Tag 16, the uptime, is the highest
        // that the field table uses.
        QTest::newRow("unknown TLV tag 17") << QByteArray("00 89 00") << "Invalid Opcode";
        QTest::newRow("unknown TLV tag 31") << QByteArray("00 f9 00") << "Invalid Opcode";
        QTest::newRow("unknown tag type 0") << QByteArray("00 09 00") << "Invalid Opcode";
        QTest::newRow("unknown tag type 6") << QByteArray("00 09 06") << "Invalid Opcode";
        QTest::newRow("unknown event type") << QByteArray("00 11 03") << "Invalid Opcode";
    }
    void malformed()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, error);
        const Bytes bytes = hex(message);
        // The decode sits in a lambda so that it fails inside checkDecodeFailure, not here.
        checkDecodeFailure([&] { decodeBleTagMessage(ExactCopy(bytes).span()); }, error, kFixedTexts);
    }

    void subscriptionRequests()
    {
        QCOMPARE(encodeSubscriptionRequest(TwBleTagOpCodeEnum::subscribe), hex("01 01"));
        QCOMPARE(encodeSubscriptionRequest(TwBleTagOpCodeEnum::unsubscribe), hex("01 00"));
    }

    void wholeIbeaconReport()
    {
        // The two literals join into one text. The 1a entry is there to be skipped in the midst of
        // others; BF is 191 - 256 = -65 and C5 is 197 - 256 = -59.
        const Bytes message = hex("00 06c47c8d6a3f01 0901 1100 1a0003 27 10 f7826da64fa24e988024bc5b71e0893e"
                                  "2a000a 320007 49bf 51c5");
        const BleTagReport r = decodeBleTagMessage(ExactCopy(message).span()).report;
        QCOMPARE(hexText(r.macAddress), QStringLiteral("c47c8d6a3f01"));
        QCOMPARE(r.tagType, TwBleTagTypeEnum::ibeacon);
        QCOMPARE(r.eventType, TwBleTagEventTypeEnum::arrival);
        QCOMPARE(hexText(r.proximityUuid), QStringLiteral("f7826da64fa24e988024bc5b71e0893e"));
        QCOMPARE(r.major, 10);
        QCOMPARE(r.minor, 7);
        QCOMPARE(r.averageRssi, -65);
        QCOMPARE(r.factoryRssi1m, -59);
        // Fields of the other tag types must stay unset rather than turn into zeros.
        QVERIFY(!r.factoryRssi0m && !r.name && !r.batteryVoltage && !r.temperature && !r.uptimeSeconds && !r.advCount);
        QVERIFY(r.instanceUuid.empty() && r.namespaceUuid.empty());
    }
};

QTEST_GUILESS_MAIN(TestBleTagCodec)
#include "test_bletagcodec.moc"
