/*
 * Checks the Modbus PDU code in both directions: typed requests to bytes, and bytes to typed
 * responses. PDUs are written as hex text in the data rows; encode rows compare that text with
 * toHex() of the encoded request, while decode rows pass through hex() and decodeExact() to
 * decodeResponse. Bad input must end in a DecodeError, and a row with an empty expected text
 * accepts only a message outside kKnownTexts. Qt Test runs each "_data" slot before the slot of
 * the same name, so column names must match the QFETCH names.
 */
#include "modbus/modbuspdu.h"

#include "support/decodefailure.h"
#include "support/exactcopy.h"

#include <QTest>
#include <memory>

namespace {

// fromHex skips characters that are not hex digits and takes either case, so rows may use spaces
// and write 2D or 2d. Empty text gives an empty Bytes, which the "empty" failure row relies on.
Bytes hex(const QByteArray &text)
{
    const QByteArray raw = QByteArray::fromHex(text);
    return Bytes(raw.begin(), raw.end());
}

// The output is lower case with one space between bytes. Expected PDUs in encode_data are compared
// as text, so they must be written exactly that way: "00 2d", not "00 2D".
QByteArray toHex(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex(' ');
}

// Decodes from a block of exactly the input's size (see ExactCopy).
ModbusResponse decodeExact(const Bytes &pdu)
{
    // The temporary copy lives until the end of this full expression, so the span is valid while
    // decodeResponse runs but not after it returns.
    return decodeResponse(ExactCopy(pdu).span());
}

// These serve as an exclusion list: a row with an empty expected text fails if the message is one
// of them. A fixed text that is not listed here would pass such rows unnoticed.
const QStringList kKnownTexts = {
    QStringLiteral("Invalid Function Code"),       QStringLiteral("Invalid Function Code For Request"),
    QStringLiteral("Invalid Packet Length"),       QStringLiteral("Invalid Byte Count"),
    QStringLiteral("Invalid Byte Payload Length"),
};

using Values = std::vector<quint16>;
using F = ModbusFunctionCodeEnum;

} // namespace

class TestModbusPdu : public QObject
{
    Q_OBJECT
private slots:
    // Each expected PDU is the function code, then the address and the quantity with the high byte
    // first. Writes add a byte count and the register values.
    void encode_data()
    {
        QTest::addColumn<ModbusFunctionCodeEnum>("function");
        QTest::addColumn<ModbusRequestBody>("body");
        QTest::addColumn<QByteArray>("pdu");
        // The quantity 22 is 0x16 and fills two bytes as 00 16.
        QTest::newRow("read 22 input registers from 0")
            << F::readInputRegisters << ModbusRequestBody(RegisterReadRequest{0, 22}) << QByteArray("04 00 00 00 16");
        QTest::newRow("read 21 input registers from 50")
            << F::readInputRegisters << ModbusRequestBody(RegisterReadRequest{50, 21}) << QByteArray("04 00 32 00 15");
        // All four bytes differ, so swapped bytes or a swapped address and quantity would show up.
        QTest::newRow("read holding, big-endian address")
            << F::readHoldingRegisters << ModbusRequestBody(RegisterReadRequest{0x1234, 0x0102})
            << QByteArray("03 12 34 01 02");
        // Address 45 is 0x2d. One register gives quantity 00 01, byte count 02 and then the value
        // 00 01.
        QTest::newRow("write 1 at 45") << F::writeMultipleRegisters << ModbusRequestBody(RegisterWriteRequest{45, {1}})
                                       << QByteArray("10 00 2d 00 01 02 00 01");
        // Three registers give quantity 3 and byte count 6. 0xFFE9 has its top bit set, which
        // would expose a sign error, and the final 0 must still be written out.
        QTest::newRow("write three, in list order")
            << F::writeMultipleRegisters << ModbusRequestBody(RegisterWriteRequest{3, {0x4142, 0xFFE9, 0}})
            << QByteArray("10 00 03 00 03 06 41 42 ff e9 00 00");
    }
    void encode()
    {
        QFETCH(ModbusFunctionCodeEnum, function);
        QFETCH(ModbusRequestBody, body);
        QFETCH(QByteArray, pdu);
        QCOMPARE(toHex(encodeRequest(function, body)), pdu);
    }

    // 127 registers take 254 bytes, the largest even number that fits the one-byte byte count;
    // encodeFailures covers 128.
    void encodeLargestWrite()
    {
        const Bytes pdu = encodeRequest(F::writeMultipleRegisters, RegisterWriteRequest{0, Values(127, 0x0102)});
        // Six bytes precede the values: function code, two for the address, two for the quantity
        // and the byte count, which is therefore at index 5.
        QCOMPARE(pdu.size(), std::size_t(6 + 254));
        QCOMPARE(pdu[5], std::uint8_t(254));
    }

    void encodeFailures_data()
    {
        QTest::addColumn<ModbusFunctionCodeEnum>("function");
        QTest::addColumn<ModbusRequestBody>("body");
        QTest::addColumn<QString>("text"); // empty: none of the fixed texts
        // Both bodies are valid in themselves, so a failure in the rows that use them comes from
        // the function code or from pairing it with the wrong body.
        const ModbusRequestBody read = RegisterReadRequest{0, 1};
        const ModbusRequestBody write = RegisterWriteRequest{0, {1}};
        const QString forRequest = QStringLiteral("Invalid Function Code For Request");
        QTest::newRow("readInputRegistersError") << F::readInputRegistersError << read << forRequest;
        QTest::newRow("readHoldingRegistersError") << F::readHoldingRegistersError << read << forRequest;
        QTest::newRow("writeSingleRegisteError") << F::writeSingleRegisteError << write << forRequest;
        QTest::newRow("writeMultipleRegistersError") << F::writeMultipleRegistersError << write << forRequest;
        // This code is valid in a response, as decode_data shows, but encodeRequest must refuse it
        // just as it refuses the error codes.
        QTest::newRow("writeSingleRegister has no request form") << F::writeSingleRegister << write << forRequest;
        // The function code is a valid request here and only the body type is wrong, so the
        // message must not blame the function code.
        QTest::newRow("read with a write body") << F::readInputRegisters << write << QString();
        QTest::newRow("write with a read body") << F::writeMultipleRegisters << read << QString();
        // 128 values would wrap the one-byte byte count to 0.
        QTest::newRow("128 values") << F::writeMultipleRegisters
                                    << ModbusRequestBody(RegisterWriteRequest{0, Values(128, 1)}) << QString();
    }
    void encodeFailures()
    {
        QFETCH(ModbusFunctionCodeEnum, function);
        QFETCH(ModbusRequestBody, body);
        QFETCH(QString, text);
        try {
            encodeRequest(function, body);
            // Reached only when encodeRequest returned normally, which is a failure for every row.
            // The catch takes DecodeError alone, so another exception type is not accepted as a
            // proper refusal.
            QFAIL("encoded");
        } catch (const DecodeError &error) {
            if (text.isEmpty())
                QVERIFY2(!kKnownTexts.contains(error.text()), qPrintable(error.text()));
            else
                QCOMPARE(error.text(), text);
        }
    }

    // Only reads fill the values column. Write echoes and exceptions must leave the list empty.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("pdu");
        QTest::addColumn<ModbusFunctionCodeEnum>("function");
        QTest::addColumn<ModbusBodyKind>("kind");
        QTest::addColumn<Values>("values");
        // After function code 04 comes byte count 4, then the pairs 00 01 and 00 02, which give 1
        // and 2.
        QTest::newRow("input registers [1, 2]") << QByteArray("04 04 00 01 00 02") << F::readInputRegisters
                                                << ModbusBodyKind::inputRegisters << Values{1, 2};
        QTest::newRow("holding register 0x1234") << QByteArray("03 02 12 34") << F::readHoldingRegisters
                                                 << ModbusBodyKind::holdingRegisters << Values{0x1234};
        // A byte count of 0 is a valid empty read. It differs from a missing byte count, which
        // decodeFailures expects to fail.
        QTest::newRow("input registers, empty list")
            << QByteArray("04 00") << F::readInputRegisters << ModbusBodyKind::inputRegisters << Values{};
        QTest::newRow("single write echo")
            << QByteArray("06 00 2D 00 01") << F::writeSingleRegister << ModbusBodyKind::singleWrite << Values{};
        QTest::newRow("multiple write echo")
            << QByteArray("10 00 2D 00 01") << F::writeMultipleRegisters << ModbusBodyKind::multipleWrite << Values{};
        // Function code 10 needs at least four bytes after it and tolerates more, whereas 06 needs
        // exactly four; see the single write rows in decodeFailures_data.
        QTest::newRow("multiple write, extra bytes ignored")
            << QByteArray("10 00 2D 00 01 FF FF") << F::writeMultipleRegisters << ModbusBodyKind::multipleWrite
            << Values{};
        // A refusal carries the request's function code with the top bit set: 04 becomes 84 and 10
        // becomes 90. One exception code byte follows.
        QTest::newRow("read input refused")
            << QByteArray("84 02") << F::readInputRegistersError << ModbusBodyKind::exception << Values{};
        QTest::newRow("read holding refused")
            << QByteArray("83 0B") << F::readHoldingRegistersError << ModbusBodyKind::exception << Values{};
        QTest::newRow("single write refused")
            << QByteArray("86 01") << F::writeSingleRegisteError << ModbusBodyKind::exception << Values{};
        QTest::newRow("multiple write refused")
            << QByteArray("90 08") << F::writeMultipleRegistersError << ModbusBodyKind::exception << Values{};
    }
    void decode()
    {
        QFETCH(QByteArray, pdu);
        QFETCH(ModbusFunctionCodeEnum, function);
        QFETCH(ModbusBodyKind, kind);
        QFETCH(Values, values);
        const ModbusResponse response = decodeExact(hex(pdu));
        QCOMPARE(response.functionCode, function);
        QCOMPARE(response.kind, kind);
        QCOMPARE(response.values, values);
    }

    void exceptionCodeIsKept()
    {
        const ModbusResponse response = decodeExact(hex("84 02"));
        QCOMPARE(response.exceptionCode, std::optional(ModbusErrorExceptionCodeEnum::illegalDataAddress));
        // The optional may be dereferenced here because the comparison above leaves the test when
        // it is empty.
        QCOMPARE(enumText(*response.exceptionCode), QStringLiteral("Illegal Data Address"));
    }

    // "Rest" in the row names means the bytes after the function code. For reads the length is
    // judged before the byte count, so the kind of damage decides which text is expected.
    void decodeFailures_data()
    {
        QTest::addColumn<QByteArray>("pdu");
        QTest::addColumn<QString>("text"); // empty: fails with none of the fixed texts
        // The rest of a sound read is one count byte plus two bytes per register, so its length is
        // odd. Here it is 04 00 01 00, four bytes, which fails before the count is compared.
        QTest::newRow("rest of 4 bytes") << QByteArray("04 04 00 01 00") << "Invalid Packet Length";
        QTest::newRow("rest of 2 bytes") << QByteArray("04 02 00") << "Invalid Packet Length";
        // The rest has seven bytes, an acceptable odd length, but the count says 4 while six bytes
        // follow it.
        QTest::newRow("byte count 4, three values") << QByteArray("04 04 00 01 00 02 00 03") << "Invalid Byte Count";
        QTest::newRow("byte count 2, two values") << QByteArray("04 02 00 01 00 02") << "Invalid Byte Count";
        // The count promises four bytes and only two are present. Since decodeExact passes a block
        // of exactly the input's size, trusting the count would read past its end.
        QTest::newRow("byte count 4, one value") << QByteArray("03 04 00 01") << "Invalid Byte Count";
        // An empty rest has an even length too, yet it must not be reported as "Invalid Packet
        // Length".
        QTest::newRow("function code alone") << QByteArray("04") << QString();
        QTest::newRow("holding code alone") << QByteArray("03") << QString();
        QTest::newRow("single write of 3 bytes") << QByteArray("06 00 2D 00") << "Invalid Byte Payload Length";
        QTest::newRow("single write of 5 bytes") << QByteArray("06 00 2D 00 01 00") << "Invalid Byte Payload Length";
        // Too short for address and quantity. Unlike the single write, this must not give "Invalid
        // Byte Payload Length".
        QTest::newRow("multiple write of 2 bytes") << QByteArray("10 00 2D") << QString();
        QTest::newRow("multiple write code alone") << QByteArray("10") << QString();
        QTest::newRow("exception of 2 bytes") << QByteArray("84 02 00") << "Invalid Byte Payload Length";
        QTest::newRow("exception without code") << QByteArray("90") << "Invalid Byte Payload Length";
        // The length is right, so this fails on the code's value: 7 has no exception code to map
        // to.
        QTest::newRow("7 is no exception code") << QByteArray("84 07") << QString();
        QTest::newRow("unknown function code") << QByteArray("05 00 00") << "Invalid Function Code";
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void decodeFailures()
    {
        QFETCH(QByteArray, pdu);
        QFETCH(QString, text);
        // The decode is passed as a lambda so that it runs, and throws, under the control of
        // checkDecodeFailure.
        checkDecodeFailure([&] { decodeExact(hex(pdu)); }, text, kKnownTexts);
    }

    // A response is proper only when its function code answers the request's. All these PDUs
    // decode without error, so the result depends on the match alone.
    void properResponse_data()
    {
        QTest::addColumn<QByteArray>("pdu");
        QTest::addColumn<ModbusFunctionCodeEnum>("request");
        QTest::addColumn<bool>("proper");
        QTest::newRow("input read answered") << QByteArray("04 02 00 01") << F::readInputRegisters << true;
        QTest::newRow("holding body for an input read") << QByteArray("03 02 00 01") << F::readInputRegisters << false;
        QTest::newRow("exception for an input read") << QByteArray("84 02") << F::readInputRegisters << false;
        // An empty register list still counts as a proper answer.
        QTest::newRow("holding read answered") << QByteArray("03 00") << F::readHoldingRegisters << true;
        QTest::newRow("write answered") << QByteArray("10 00 2D 00 01") << F::writeMultipleRegisters << true;
        QTest::newRow("exception for a write") << QByteArray("90 04") << F::writeMultipleRegisters << false;
        // Both are write echoes with the same four bytes after the code, but 06 does not answer a
        // request sent with 10.
        QTest::newRow("single write echo for a multiple write")
            << QByteArray("06 00 2D 00 01") << F::writeMultipleRegisters << false;
    }
    void properResponse()
    {
        QFETCH(QByteArray, pdu);
        QFETCH(ModbusFunctionCodeEnum, request);
        QFETCH(bool, proper);
        QCOMPARE(isProperResponse(decodeExact(hex(pdu)), request), proper);
    }
};

// Runs the tests under a QCoreApplication, without any GUI. The moc file is included below because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestModbusPdu)
#include "test_modbuspdu.moc"
