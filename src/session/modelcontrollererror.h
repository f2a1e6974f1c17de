/*
 * Gives the session's operations one result type, with a table that ties each value to its name,
 * number and display text. The numbers 0 to 7 equal the enumerators' implicit values, so a new
 * value must be added at the same position in both.
 */
#pragma once

#include "base/enuminfo.h"

// Result of the session's operations towards the screens.
enum class TwModelControllerError {
    noError,
    timeout,
    commsChError,
    mbTxnFail,
    valueError,
    featureNotSupported,
    fwUpgradeError,
    undefined
};
template <>
struct EnumTable<TwModelControllerError>
{
    static constexpr const char *typeName = "TwModelControllerError";
    // The table names undefined as its fallback value, which keeps it distinct from the real
    // errors.
    static constexpr std::optional<TwModelControllerError> fallback = TwModelControllerError::undefined;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwModelControllerError> entries[] = {
        {TwModelControllerError::noError, "noError", 0, "Unknown"},
        {TwModelControllerError::timeout, "timeout", 1, "Timeout"},
        {TwModelControllerError::commsChError, "commsChError", 2, "Comms Channel Error"},
        {TwModelControllerError::mbTxnFail, "mbTxnFail", 3, "MB transaction failed"},
        {TwModelControllerError::valueError, "valueError", 4, "Value error"},
        {TwModelControllerError::featureNotSupported, "featureNotSupported", 5, "Feature not supported"},
        {TwModelControllerError::fwUpgradeError, "fwUpgradeError", 6, "FW upgrade error"},
        {TwModelControllerError::undefined, "undefined", 7, "Undefined"},
    };
};
