#pragma once

#include "base/decodeerror.h"

#include <QStringList>
#include <QTest>

// decode must throw a DecodeError: with `text`, or, when `text` is empty, with a text that is
// none of the decoder's fixed ones (a fault such as reading past the end).
template <typename Decode>
void checkDecodeFailure(Decode decode, const QString &text, const QStringList &fixedTexts)
{
    try {
        decode();
        QFAIL("decoded");
    } catch (const DecodeError &error) {
        if (text.isEmpty())
            QVERIFY2(!fixedTexts.contains(error.text()), qPrintable(error.text()));
        else
            QCOMPARE(error.text(), text);
    }
}
