/*
 * Defines the vocabulary of a firmware upgrade: enums with their code tables, the data read from
 * an image, one answer of the unit, and the running status that ties them together.
 * FirmwareUpgradeStatus holds the image, its FirmwareImageInfo and the last partition answer as an
 * FwCommandResponse, and computes the progress from them. Optionals separate "not known yet" from
 * real values such as 0 or noError. The types only store state; they do not enforce any order of
 * upgrade steps.
 */
#pragma once

// What a firmware image says about itself and what the upgrade has reached so far.

#include "base/bytes.h"
#include "base/enuminfo.h"

#include <QString>
#include <optional>

// The maker's vendor code in firmware images and in the units' partition-status answers.
inline constexpr int kOrvaneVendorCode = 0x4F;

// Whose image or partition this is. The table has two rows, 0x4F (79) and 255.
enum class TwFwUpgradeVendorIdEnum { orvane, invalid };
template <>
struct EnumTable<TwFwUpgradeVendorIdEnum>
{
    static constexpr const char *typeName = "TwFwUpgradeVendorIdEnum";
    // Any other vendor code, 0 included, has no row and is left to this fallback, so test for the
    // vendor wanted rather than for 255.
    static constexpr std::optional<TwFwUpgradeVendorIdEnum> fallback = TwFwUpgradeVendorIdEnum::invalid;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwFwUpgradeVendorIdEnum> entries[] = {
        {TwFwUpgradeVendorIdEnum::orvane, "orvane", kOrvaneVendorCode, "Orvane"},
        {TwFwUpgradeVendorIdEnum::invalid, "invalid", 255, "Invalid"},
    };
};

// The hardware an image is built for. Do not feed it product family codes: 3 and 4 agree with
// TwProductFamilyEnum, but 2 is pxc here while decodeProductFamily turns 2 into tk2Sv2.
enum class TwFwUpgradeHardwareTargetEnum { unknown, bdaMx, pxc, tk2Sv2, mx2 };
template <>
struct EnumTable<TwFwUpgradeHardwareTargetEnum>
{
    static constexpr const char *typeName = "TwFwUpgradeHardwareTargetEnum";
    // Although an unknown member exists, it is not named as the fallback: it stands for a reported
    // code 0, and a code without a row is a different case.
    static constexpr std::optional<TwFwUpgradeHardwareTargetEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Hardware Target";
    static constexpr EnumEntry<TwFwUpgradeHardwareTargetEnum> entries[] = {
        {TwFwUpgradeHardwareTargetEnum::unknown, "unknown", 0, "Unknown"},
        {TwFwUpgradeHardwareTargetEnum::bdaMx, "bdaMx", 1, "BDA/Coaxer"},
        {TwFwUpgradeHardwareTargetEnum::pxc, "pxc", 2, "PXC"},
        {TwFwUpgradeHardwareTargetEnum::tk2Sv2, "tk2Sv2", 3, "FourWay2/Relayer2"},
        {TwFwUpgradeHardwareTargetEnum::mx2, "mx2", 4, "Coaxer2"},
    };
};

// The codes combine like bits: userEng is 3, that is user (1) | eng (2). A check for user mode has
// to accept both user and userEng.
enum class TwFwUpgradeRunModeEnum { unknown, user, eng, userEng };
template <>
struct EnumTable<TwFwUpgradeRunModeEnum>
{
    static constexpr const char *typeName = "TwFwUpgradeRunModeEnum";
    static constexpr std::optional<TwFwUpgradeRunModeEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Run Mode";
    static constexpr EnumEntry<TwFwUpgradeRunModeEnum> entries[] = {
        {TwFwUpgradeRunModeEnum::unknown, "unknown", 0, "Unknown"},
        {TwFwUpgradeRunModeEnum::user, "user", 1, "User"},
        {TwFwUpgradeRunModeEnum::eng, "eng", 2, "Engineering"},
        {TwFwUpgradeRunModeEnum::userEng, "userEng", 3, "User/Engineering"},
    };
};

// How far the upload has come, from no file to complete. Applying the image is tracked apart from
// this, by FirmwareUpgradeStatus::applying.
enum class TwFwUpgradeStateEnum { idle, fileSelected, fileTransfer, uploadComplete };
template <>
struct EnumTable<TwFwUpgradeStateEnum>
{
    static constexpr const char *typeName = "TwFwUpgradeStateEnum";
    static constexpr std::optional<TwFwUpgradeStateEnum> fallback = std::nullopt;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwFwUpgradeStateEnum> entries[] = {
        {TwFwUpgradeStateEnum::idle, "idle", 0, "idle"},
        {TwFwUpgradeStateEnum::fileSelected, "fileSelected", 1, "fileSelected"},
        {TwFwUpgradeStateEnum::fileTransfer, "fileTransfer", 2, "fileTransfer"},
        {TwFwUpgradeStateEnum::uploadComplete, "uploadComplete", 3, "uploadComplete"},
    };
};

// Result codes of the firmware channel. They are separate from TwFwUpgradeError, which numbers the
// upgrader's own results: timeout is 99 here and 1 there, and 1 here is busy.
enum class TwFwUpgradeErrorEnum {
    noError,
    busy,
    scratchPartionNotErased,
    writeNotStarted,
    invalidFragmentNumber,
    scratchPartitionOverrun,
    writeFailed,
    upgradeNotFound,
    hardwareMismatch,
    outOfMemory,
    userCancel,
    timeout
};
// Code 4 has no row, so from invalidFragmentNumber (ordinal 4, code 5) to outOfMemory the code is
// the ordinal plus one. userCancel and timeout stand apart at 98 and 99.
template <>
struct EnumTable<TwFwUpgradeErrorEnum>
{
    static constexpr const char *typeName = "TwFwUpgradeErrorEnum";
    static constexpr std::optional<TwFwUpgradeErrorEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Error Code";
    static constexpr EnumEntry<TwFwUpgradeErrorEnum> entries[] = {
        {TwFwUpgradeErrorEnum::noError, "noError", 0, "No Error"},
        {TwFwUpgradeErrorEnum::busy, "busy", 1, "Partition error"},
        {TwFwUpgradeErrorEnum::scratchPartionNotErased, "scratchPartionNotErased", 2, "Scratch partiton not erased"},
        {TwFwUpgradeErrorEnum::writeNotStarted, "writeNotStarted", 3, "Write not started"},
        {TwFwUpgradeErrorEnum::invalidFragmentNumber, "invalidFragmentNumber", 5, "Invalid fragment number"},
        {TwFwUpgradeErrorEnum::scratchPartitionOverrun, "scratchPartitionOverrun", 6, "Partition full"},
        {TwFwUpgradeErrorEnum::writeFailed, "writeFailed", 7, "Write failed"},
        {TwFwUpgradeErrorEnum::upgradeNotFound, "upgradeNotFound", 8, "Upgrade file not found"},
        {TwFwUpgradeErrorEnum::hardwareMismatch, "hardwareMismatch", 9, "Hardware mismatch"},
        {TwFwUpgradeErrorEnum::outOfMemory, "outOfMemory", 10, "Out of memory"},
        {TwFwUpgradeErrorEnum::userCancel, "userCancel", 98, "User cancelled upload"},
        {TwFwUpgradeErrorEnum::timeout, "timeout", 99, "Timeout"},
    };
};

// The content of a partition as the unit reports it. Only simpleCodeVerified says that code is
// present and checked; erased and progOther are not failures of a checksum but mean that no
// verified code is there.
enum class TwFwUpgradePartitionStatusEnum { unknown, erased, simpleCodeVerified, simpleCodeChecksumError, progOther };
template <>
struct EnumTable<TwFwUpgradePartitionStatusEnum>
{
    static constexpr const char *typeName = "TwFwUpgradePartitionStatusEnum";
    static constexpr std::optional<TwFwUpgradePartitionStatusEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Partition Status";
    static constexpr EnumEntry<TwFwUpgradePartitionStatusEnum> entries[] = {
        {TwFwUpgradePartitionStatusEnum::unknown, "unknown", 0, "Partition Status Unknown"},
        {TwFwUpgradePartitionStatusEnum::erased, "erased", 1, "Partition Erased"},
        {TwFwUpgradePartitionStatusEnum::simpleCodeVerified, "simpleCodeVerified", 2, "Partition Code Verified"},
        {TwFwUpgradePartitionStatusEnum::simpleCodeChecksumError, "simpleCodeChecksumError", 3,
         "Partition Code Checksum Failed"},
        {TwFwUpgradePartitionStatusEnum::progOther, "progOther", 4, "Partition Programmed with Other Data"},
    };
};

// Which command an answer belongs to. The numbers 0 to 4 are those of the same commands in
// TwFwUpgradeOpcodeEnum, so keep the two tables in step. Opcode 5, commandResponse, has no row
// here, since it marks the answer itself and not a command.
enum class TwFwUpgradeCommandResponseEnum {
    partitionStatusRequest,
    startFileTransfer,
    continueFileTransfer,
    endFileTransfer,
    applyUpgrade
};
template <>
struct EnumTable<TwFwUpgradeCommandResponseEnum>
{
    static constexpr const char *typeName = "TwFwUpgradeCommandResponseEnum";
    static constexpr std::optional<TwFwUpgradeCommandResponseEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Command Response";
    static constexpr EnumEntry<TwFwUpgradeCommandResponseEnum> entries[] = {
        {TwFwUpgradeCommandResponseEnum::partitionStatusRequest, "partitionStatusRequest", 0,
         "Partition Status Request"},
        {TwFwUpgradeCommandResponseEnum::startFileTransfer, "startFileTransfer", 1, "Start File Transfer"},
        {TwFwUpgradeCommandResponseEnum::continueFileTransfer, "continueFileTransfer", 2, "Continue File Transfer"},
        {TwFwUpgradeCommandResponseEnum::endFileTransfer, "endFileTransfer", 3, "End File Transfer"},
        {TwFwUpgradeCommandResponseEnum::applyUpgrade, "applyUpgrade", 4, "Apply Upgrade"},
    };
};

// What an image says about itself (from its application-information record).
struct FirmwareImageInfo
{
    // The defaults are the values that match no real image, so a record that was never filled in
    // does not look like one for a known vendor or hardware.
    TwFwUpgradeVendorIdEnum vendor = TwFwUpgradeVendorIdEnum::invalid;
    TwFwUpgradeHardwareTargetEnum hardwareTarget = TwFwUpgradeHardwareTargetEnum::unknown;
    TwFwUpgradeRunModeEnum runMode = TwFwUpgradeRunModeEnum::unknown;
    QString version;
};

// One command response of the unit; the partition fields only when the answer carries them.
struct FwCommandResponse
{
    // A default-constructed response reads as a partition status request that succeeded. Whether
    // an answer came at all must therefore be held outside, as FirmwareUpgradeStatus does with an
    // optional.
    TwFwUpgradeCommandResponseEnum command = TwFwUpgradeCommandResponseEnum::partitionStatusRequest;
    TwFwUpgradeErrorEnum result = TwFwUpgradeErrorEnum::noError;
    // Empty means that the answer did not carry the field, which is different from a reported code
    // 0, decoded as unknown. Check before dereferencing.
    std::optional<TwFwUpgradePartitionStatusEnum> partitionStatus;
    std::optional<TwFwUpgradeVendorIdEnum> vendor;
    std::optional<TwFwUpgradeHardwareTargetEnum> hardwareTarget;
    std::optional<TwFwUpgradeRunModeEnum> runMode;
    std::optional<quint32> value;
    std::optional<QString> version;
};

// The visible state of a firmware upgrade, kept in the device record.
struct FirmwareUpgradeStatus
{
    std::optional<FirmwareImageInfo> imageInfo;
    // The status owns the image bytes, so copying a status can copy the whole image along with it.
    std::optional<Bytes> image;
    // Empty is not the same as 0: with an image present, 0 gives a progress of 0.0, while empty
    // gives no progress at all.
    std::optional<qint64> bytesSent;
    int packetNumber = 0;
    TwFwUpgradeStateEnum state = TwFwUpgradeStateEnum::idle;
    // An optional holding noError still tests true, so check the value and not just whether it is
    // set.
    std::optional<TwFwUpgradeErrorEnum> error;
    std::optional<FwCommandResponse> partitionStatus;
    bool applying = false;
    // Messages sent again after a missing answer in this transfer: a steady count means a bad cable.
    int resends = 0;

    // bytes sent / image length, when both are known and the image is not empty.
    std::optional<double> progress() const
    {
        // The order matters: both optionals are tested before image is dereferenced, and the empty
        // check keeps the division below from having a zero divisor.
        if (!bytesSent || !image || image->empty())
            return std::nullopt;
        // The casts avoid integer division: 512 of 2048 bytes gives 0.25, where integers would
        // give 0. The result is a fraction, not a percentage, and is not clamped, so it passes 1.0
        // if bytesSent exceeds the image size.
        return static_cast<double>(*bytesSent) / static_cast<double>(image->size());
    }
};

// Results of the upgrader's operations.
enum class TwFwUpgradeError {
    noError,
    timeout,
    invalidUpgradeFile,
    upgradeFileNotSet,
    fwUpgradeAlreadyInProgress,
    fwUploadNotCompleted
};
// Codes equal ordinals here. The noError and timeout names also occur in TwFwUpgradeErrorEnum, but
// the scoped types keep them from being mixed without a cast.
template <>
struct EnumTable<TwFwUpgradeError>
{
    static constexpr const char *typeName = "TwFwUpgradeError";
    static constexpr std::optional<TwFwUpgradeError> fallback = std::nullopt;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwFwUpgradeError> entries[] = {
        {TwFwUpgradeError::noError, "noError", 0, "No Error"},
        {TwFwUpgradeError::timeout, "timeout", 1, "Timeout"},
        {TwFwUpgradeError::invalidUpgradeFile, "invalidUpgradeFile", 2, "Invalid Upgrade File"},
        {TwFwUpgradeError::upgradeFileNotSet, "upgradeFileNotSet", 3, "Upgrade file not set"},
        {TwFwUpgradeError::fwUpgradeAlreadyInProgress, "fwUpgradeAlreadyInProgress", 4, "Upgrade in progress"},
        {TwFwUpgradeError::fwUploadNotCompleted, "fwUploadNotCompleted", 5, "Upload not complete"},
    };
};

// The first byte of every message on the firmware channel.
enum class TwFwUpgradeOpcodeEnum {
    partitionStatusRequest,
    startFileTransfer,
    continueFileTransfer,
    endFileTransfer,
    applyUpgrade,
    commandResponse
};
// Requests use 0 to 4 and answers use 5, so the opcode alone tells the direction; which request is
// answered follows from TwFwUpgradeCommandResponseEnum.
template <>
struct EnumTable<TwFwUpgradeOpcodeEnum>
{
    static constexpr const char *typeName = "TwFwUpgradeOpcodeEnum";
    static constexpr std::optional<TwFwUpgradeOpcodeEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Opcode";
    static constexpr EnumEntry<TwFwUpgradeOpcodeEnum> entries[] = {
        {TwFwUpgradeOpcodeEnum::partitionStatusRequest, "partitionStatusRequest", 0, "Partition Status Request"},
        {TwFwUpgradeOpcodeEnum::startFileTransfer, "startFileTransfer", 1, "Start File Transfer"},
        {TwFwUpgradeOpcodeEnum::continueFileTransfer, "continueFileTransfer", 2, "Continue File Transfer"},
        {TwFwUpgradeOpcodeEnum::endFileTransfer, "endFileTransfer", 3, "End File Transfer"},
        {TwFwUpgradeOpcodeEnum::applyUpgrade, "applyUpgrade", 4, "Apply Upgrade"},
        {TwFwUpgradeOpcodeEnum::commandResponse, "commandResponse", 5, "Command Response"},
    };
};

// The record tags of a simple-code image file.
enum class TwSimpleCodeTagsEnum { data, entry, end };
// Codes start at 1 while ordinals start at 0: data is ordinal 0 but tag 1. Casting tag 1 directly
// would give entry, so go through the table. Tag 0 has no row and, without a fallback, no value to
// stand for it.
template <>
struct EnumTable<TwSimpleCodeTagsEnum>
{
    static constexpr const char *typeName = "TwSimpleCodeTagsEnum";
    static constexpr std::optional<TwSimpleCodeTagsEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid Tag ID";
    static constexpr EnumEntry<TwSimpleCodeTagsEnum> entries[] = {
        {TwSimpleCodeTagsEnum::data, "data", 1, "Data"},
        {TwSimpleCodeTagsEnum::entry, "entry", 2, "Entry"},
        {TwSimpleCodeTagsEnum::end, "end", 3, "End"},
    };
};
