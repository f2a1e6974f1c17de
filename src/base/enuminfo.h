#pragma once

#include "decodeerror.h"

#include <QString>
#include <optional>
#include <vector>

// One value of an enumeration of wire codes: its name, wire code and display text.
// Its position is its index in the table.
template <typename E>
struct EnumEntry
{
    E value;
    const char *name;
    int code;
    const char *text;
};

// Specialised once per enumeration with:
//   typeName  - the enumeration's name
//   entries[] - the values in declaration order
//   fallback  - the value that an unknown code decodes to, or std::nullopt
//   failText  - the DecodeError text when there is no fallback
template <typename E>
struct EnumTable;

template <typename E>
const EnumEntry<E> &enumEntry(E value)
{
    for (const auto &e : EnumTable<E>::entries) {
        if (e.value == value)
            return e;
    }
    return EnumTable<E>::entries[0]; // unreachable: every value has an entry
}

template <typename E>
int enumCode(E value)
{
    return enumEntry(value).code;
}

template <typename E>
QString enumText(E value)
{
    return QString::fromUtf8(enumEntry(value).text);
}

template <typename E>
QString enumName(E value)
{
    return QString::fromUtf8(enumEntry(value).name);
}

template <typename E>
int enumPosition(E value)
{
    int i = 0;
    for (const auto &e : EnumTable<E>::entries) {
        if (e.value == value)
            return i;
        ++i;
    }
    return -1;
}

template <typename E>
std::vector<E> enumValues()
{
    std::vector<E> values;
    for (const auto &e : EnumTable<E>::entries)
        values.push_back(e.value);
    return values;
}

// The first declared value with this code, or none.
template <typename E>
std::optional<E> findEnumByCode(int code)
{
    for (const auto &e : EnumTable<E>::entries) {
        if (e.code == code)
            return e.value;
    }
    return std::nullopt;
}

// The first declared value with this code; otherwise the fallback, or a DecodeError.
template <typename E>
E decodeEnum(int code)
{
    if (auto found = findEnumByCode<E>(code))
        return *found;
    if constexpr (EnumTable<E>::fallback.has_value())
        return *EnumTable<E>::fallback;
    else
        throw DecodeError(EnumTable<E>::failText);
}
