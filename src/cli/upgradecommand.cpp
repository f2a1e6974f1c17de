// upgrade: the firmware upgrade through the session, as the Firmware screen runs it: the
// shipped image (or --image) is offered, checked against the unit's hardware (sent anyway only
// once confirmed), sent with a progress display, the unit's partition check is shown, and the
// upgrade is applied once confirmed.

#include "base/decodeerror.h"
#include "cli/cliconnection.h"
#include "cli/clilogbook.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/console.h"
#include "fwupgrade/firmwareimage.h"
#include "fwupgrade/firmwareupgrader.h"
#include "fwupgrade/imagetargetcheck.h"
#include "fwupgrade/shippedimage.h"
#include "session/devicesession.h"
#include "views/upgradefigures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

using State = TwFwUpgradeStateEnum;

constexpr int kTickMs = 100;       // a terminal's progress bar redraws at most this often
constexpr int kPlainLineMs = 2000; // without a terminal: a line per 10 %, or after this long
constexpr int kBarWidth = 30;
// How long one wait lasts for the state to leave fileTransfer after a stop was asked for.
constexpr int kStopMs = 5000;

// The --image file, read and checked as the window checks an image before offering it.
std::optional<CliError> readImage(const QString &path, Bytes &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CliError{CliExit::usage,
                        QStringLiteral("cannot read the image \"%1\": %2").arg(path, file.errorString())};
    // out is filled before the checks, so after an error it holds the rejected bytes and must not
    // be used.
    const QByteArray data = file.readAll();
    out.assign(data.begin(), data.end());
    try {
        // A DecodeError thrown in here is turned into a usage error with its text, so none leaves
        // this function by that way.
        const auto info = firmwareImageInfo(parseFirmwareImage(out));
        if (!isAcceptableImage(info))
            return CliError{
                CliExit::usage,
                QStringLiteral("\"%1\" is not a firmware image for these units (no maker's application information)")
                    .arg(path)};
    } catch (const DecodeError &error) {
        return CliError{
            CliExit::usage,
            QStringLiteral("\"%1\" is not a valid firmware image: %2").arg(path, QString::fromUtf8(error.what()))};
    }
    return std::nullopt;
}

// Shows a running transfer in one of three ways, chosen once at construction: silent when output
// is captured, a bar redrawn in place on a terminal, or separate lines elsewhere. It reads the
// status through a reference, so the status must outlive it, and its clock starts with it, so it
// is made right after the transfer has started.
class ProgressDisplay
{
public:
    explicit ProgressDisplay(const FirmwareUpgradeStatus &fw)
        : m_fw(fw), m_terminal(stdoutIsTerminal()), m_quiet(outputCaptured())
    {
        m_clock.start();
    }

    // Called every tick; draws when something is due.
    void update()
    {
        if (m_quiet)
            return;
        const double progress = m_fw.progress().value_or(0.0);
        if (m_terminal) {
            draw(progress);
            return;
        }
        // Progress 0.37 gives decile 3. With 3 already printed, the next line comes at 0.40 or
        // once kPlainLineMs has passed since the last one. m_lastDecile starts at -1, so the first
        // call prints a line even at 0 %.
        const int decile = int(progress * 10.0);
        if (decile > m_lastDecile || (m_sinceLine.isValid() && m_sinceLine.elapsed() >= kPlainLineMs)) {
            // A line printed because of the time may carry an unchanged or lower decile; the
            // maximum keeps an earlier step from being announced twice.
            m_lastDecile = std::max(m_lastDecile, decile);
            std::fputs(qPrintable(line(progress) + QLatin1Char('\n')), stdout);
            std::fflush(stdout);
            // Both kinds of line restart the wait, so a timed line never follows closely on a
            // step.
            m_sinceLine.start();
        }
        if (!m_sinceLine.isValid())
            m_sinceLine.start();
    }

    // The transfer has ended: the bar's line is closed.
    void finish()
    {
        if (m_quiet)
            return;
        if (m_terminal) {
            // Drawn once more because the state may have moved on since the last tick; the newline
            // then leaves the cursor below the bar.
            draw(m_fw.progress().value_or(0.0));
            std::fputs("\n", stdout);
        } else if (m_fw.state == State::uploadComplete && m_lastDecile < 10) {
            // Progress may jump past the last tick to the end, so the 100 % line is added when no
            // line for decile 10 was printed. A transfer that failed gets none.
            std::fputs(qPrintable(line(1.0) + QLatin1Char('\n')), stdout);
        }
        std::fflush(stdout);
    }

private:
    void draw(double progress)
    {
        // Rounded to the nearest cell: 0.33 gives 9.9 + 0.5, so 10 of 30. The clamp keeps both
        // repeat counts below from going negative should progress leave 0 to 1.
        const int filled = std::clamp(int(progress * kBarWidth + 0.5), 0, kBarWidth);
        const QString bar = QStringLiteral("[") + QString(filled, QLatin1Char('#'))
                            + QString(kBarWidth - filled, QLatin1Char('.')) + QStringLiteral("] ");
        // \r and clear to the end of the line: the bar is drawn over itself.
        std::fputs(qPrintable(QStringLiteral("\r") + bar + line(progress) + QStringLiteral("\x1b[K")), stdout);
        std::fflush(stdout);
    }

    QString line(double progress) const
    {
        // The figures are worked out from the time since this display was made, not since the last
        // drawing.
        const TransferFigures f = transferFigures(m_fw, m_clock.elapsed());
        return QStringLiteral("%1%  %2  %3  %4  %5")
            .arg(QString::number(progress * 100.0, 'f', 1), f.sent, f.rate, f.timeLeft, f.resends);
    }

    const FirmwareUpgradeStatus &m_fw;
    const bool m_terminal;
    const bool m_quiet; // one unit of several: a progress line per unit would bury the results
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceLine;
    int m_lastDecile = -1;
};

// Sends the selected image; the error to report, or none once the partition status is in.
std::optional<CliError> transfer(CliConnection &connection)
{
    DeviceSession &session = connection.session();
    const FirmwareUpgradeStatus &fw = connection.state().firmware;
    // Made before the transfer starts and kept until this function returns, so the loop can ask it
    // on every turn.
    const CtrlCWatch ctrlC;
    if (session.startFirmwareUpgrade() != TwModelControllerError::noError)
        return CliError{CliExit::refused, QStringLiteral("the transfer could not be started")};
    ProgressDisplay display(fw);
    bool stopped = false;
    // The state is what ends the loop: the session changes it while runUntil() runs, and fw is a
    // reference to the live status. A lost connection ends it too, since the state might then
    // never change.
    while (fw.state == State::fileTransfer && !connection.lost()) {
        display.update();
        connection.runUntil([&fw, &ctrlC] { return fw.state != State::fileTransfer || ctrlC.pressed(); }, kTickMs);
        if (ctrlC.pressed() && !stopped) {
            // pressed() may stay true, so this flag makes sure the stop is asked for only once. If
            // the state has not changed after kStopMs, the loop goes on waiting for it.
            stopped = true;
            session.stopFirmwareUpgrade();
            connection.runUntil([&fw] { return fw.state != State::fileTransfer; }, kStopMs);
        }
    }
    // Comes before every return below, so an error message starts on a line of its own and not
    // behind the bar.
    display.finish();
    // The causes are tested from the outside in: a lost connection explains any state, and a stop
    // by the user explains a state other than uploadComplete, so neither is reported as a failed
    // transfer.
    if (connection.lost())
        return connection.lostError();
    if (stopped)
        return CliError{CliExit::refused,
                        QStringLiteral("the upgrade was stopped; the installed firmware is unchanged")};
    if (fw.state != State::uploadComplete) {
        const auto error = fw.error.value_or(TwFwUpgradeErrorEnum::noError);
        // Silence gets its own exit code, so a script can tell it from a transfer that the unit or
        // the session ended with an error.
        if (error == TwFwUpgradeErrorEnum::timeout)
            return CliError{CliExit::noAnswer, QStringLiteral("the unit stopped answering during the transfer")};
        return CliError{CliExit::refused, QStringLiteral("the transfer failed: %1").arg(enumText(error))};
    }
    return std::nullopt;
}

// The file the image came from: --image, or the shipped image (a TW_FIRMWARE_DIR copy first).
QString imageFileName(const QCommandLineParser &parser, TwProductFamilyEnum family)
{
    if (parser.isSet(QStringLiteral("image")))
        return QFileInfo(parser.value(QStringLiteral("image"))).absoluteFilePath();
    const QString shipped = shippedImagePath(family);
    const QString folder = qEnvironmentVariable("TW_FIRMWARE_DIR");
    // Only the file name of the shipped path is kept: with TW_FIRMWARE_DIR=/srv/fw and a shipped
    // image called a.bin this gives /srv/fw/a.bin. It is used if that file exists; otherwise the
    // shipped path stands.
    const QString local = folder.isEmpty() ? QString() : QDir(folder).filePath(QFileInfo(shipped).fileName());
    return !local.isEmpty() && QFileInfo::exists(local) ? QFileInfo(local).absoluteFilePath() : shipped;
}

// The logbook's entry of a transfer that ended with outcome; toVersion: empty unless applied.
LoggedTransfer transferEntry(const QString &fileName, const DeviceState &state, const QString &installed,
                             const QString &outcome, const QString &toVersion, qint64 durationMs)
{
    // The image's details come from the session's status, which makes the entry describe the image
    // that was selected, even if the file has changed since. The view passed to the hash refers to
    // those bytes without copying them. Without an image or its information, the matching fields
    // stay as they were made.
    const FirmwareUpgradeStatus &fw = state.firmware;
    LoggedTransfer t;
    t.fileName = fileName;
    if (fw.image)
        t.sha256 = QString::fromLatin1(
            QCryptographicHash::hash(
                QByteArrayView(reinterpret_cast<const char *>(fw.image->data()), qsizetype(fw.image->size())),
                QCryptographicHash::Sha256)
                .toHex());
    if (fw.imageInfo) {
        t.imageVersion = fw.imageInfo->version;
        t.imageTarget = enumName(fw.imageInfo->hardwareTarget);
    }
    t.fromVersion = installed;
    t.toVersion = toVersion;
    t.outcome = outcome;
    t.durationMs = durationMs;
    t.resends = fw.resends;
    return t;
}

} // namespace

// The steps go from harmless to final: arguments and image file are checked before connecting, the
// versions and hardware before sending, and the partitions before applying. Each step returns its
// own exit code, and --yes skips the questions but none of the checks.
int runUpgrade(const QCommandLineParser &parser)
{
    Target target;
    if (auto error = parseTarget(parser, false, target))
        return reportError(*error);
    const bool yes = parser.isSet(QStringLiteral("yes"));
    // Checked before anything is sent: an upgrade must not stop at a question nobody can answer.
    if (!yes && !target.demo && !stdinIsTerminal())
        return reportError(
            {CliExit::usage,
             QStringLiteral("no terminal to confirm the upgrade on; pass --yes to apply it without asking")});
    // Read before the connection is opened, so a bad file ends the command without involving the
    // unit.
    std::optional<Bytes> image;
    if (parser.isSet(QStringLiteral("image"))) {
        image.emplace();
        if (auto error = readImage(parser.value(QStringLiteral("image")), *image))
            return reportError(*error);
    }

    CliConnection connection;
    if (auto error = connectTarget(parser, connection))
        return reportError(*error);
    DeviceSession &session = connection.session();
    // Null for a demo unit. The terminal check above lets demo targets pass, so they get this
    // message and not one about --yes.
    FirmwareUpgrader *upgrader = session.upgrader();
    if (!upgrader)
        return reportError({CliExit::refused, QStringLiteral("a demo unit has no firmware to upgrade")});
    DeviceState &state = connection.state();
    const FirmwareUpgradeStatus &fw = state.firmware;

    if (image) {
        if (upgrader->selectImage(*image) != TwFwUpgradeError::noError)
            return reportError({CliExit::usage, QStringLiteral("the image could not be selected")});
    } else {
        session.offerShippedImage();
    }
    // Covers both ways of choosing an image: offerShippedImage() returns nothing that is used
    // here, so the state alone tells whether there was an image to offer.
    if (fw.state != State::fileSelected) {
        return reportError(
            {CliExit::refused, QStringLiteral("no firmware image is shipped for a %1 unit; pass --image FILE")
                                   .arg(enumText(state.family))});
    }
    // Copied now, because the logbook needs the version from before the upgrade and the state may
    // change later.
    const QString installed = state.unit.identity.firmwareVersion.value_or(QStringLiteral("-"));
    const QString offered = fw.imageInfo ? fw.imageInfo->version : QStringLiteral("-");
    printLine(QStringLiteral("Installed firmware: %1").arg(installed));
    printLine(QStringLiteral("Offered firmware:   %1").arg(offered));
    // Ends with 0 and no logbook entry, since nothing is sent. This holds for an --image file and
    // with --yes too.
    if (firmwareIsLatest(state.unit.identity.firmwareVersion, offered)) {
        printLine(QStringLiteral("You have the latest firmware."));
        return 0;
    }

    // The warning is printed even with --yes; only the question is left out.
    if (const auto mismatch = imageTargetMismatch(state)) {
        printLine(imageTargetMismatchText(*mismatch));
        if (!yes && !confirmedOnTerminal(connection, QStringLiteral("Send it anyway?"))) {
            // An unanswered question can also mean that the connection fell while waiting, which
            // must not be reported as the user's refusal.
            if (connection.lost())
                return reportError(connection.lostError());
            printLine(QStringLiteral("Not sent; the installed firmware is unchanged."));
            return static_cast<int>(CliExit::declined);
        }
    }

    CliLog log(parser, connection);
    const QString fileName = imageFileName(parser, state.family);
    QElapsedTimer clock;
    // Started after the hardware question, so the time spent on it is not counted. An entry
    // written later does include the partition check and the wait for the second answer.
    clock.start();
    // Captures by reference and reads the state and the clock when called, so each entry shows the
    // resends and duration of that moment. toVersion stays empty unless the upgrade was applied.
    auto logTransfer = [&](const QString &outcome, const QString &toVersion = {}) {
        log.transfer(transferEntry(fileName, state, installed, outcome, toVersion, clock.elapsed()));
    };
    if (auto error = transfer(connection)) {
        logTransfer(QStringLiteral("failed: ") + error->message);
        return reportError(*error);
    }

    const PartitionCheck check = partitionCheck(state);
    printLine(QStringLiteral("Partition check:"));
    for (const auto &[label, value] : check.rows)
        printLine(QStringLiteral("  %1: %2").arg(label, value));
    // --yes does not get past this: a failed check ends the command before the apply. The message
    // quotes the first row's value, so a failed check must come with at least one row.
    if (!check.good) {
        logTransfer(QStringLiteral("sent; the partition check failed, not applied"));
        return reportError(
            {CliExit::refused, QStringLiteral("the unit's partition check failed (%1); nothing was applied")
                                   .arg(check.rows.front().second)});
    }
    // The last point at which the upgrade can be turned down. The image has already been sent, so
    // declining is logged here, unlike at the question before the transfer.
    if (!yes
        && !confirmedOnTerminal(connection,
                                QStringLiteral("Apply the upgrade now? The unit restarts with the new firmware."))) {
        if (connection.lost())
            return reportError(connection.lostError());
        logTransfer(QStringLiteral("sent, not applied (declined)"));
        printLine(QStringLiteral("Not applied; the installed firmware is unchanged."));
        return static_cast<int>(CliExit::declined);
    }

    // Set and announced before the request goes out, so whoever follows the state sees the apply
    // as running while connection.run() waits.
    state.firmware.applying = true;
    state.notify();
    const auto result = connection.run(
        [&](DeviceSession::Done done) { session.applyFirmwareUpgrade(std::move(done)); });
    // result is empty when no answer came through. This test has to come first, as the ones below
    // dereference it.
    if (!result || connection.lost()) {
        logTransfer(QStringLiteral("sent; the connection fell during the apply"));
        return reportError(connection.lostError());
    }
    // Kept apart from the other errors: without an answer it is not known whether the unit took
    // the request, so the text does not say that it was refused.
    if (*result == TwModelControllerError::timeout) {
        logTransfer(QStringLiteral("sent; no answer to the apply"));
        return reportError({CliExit::noAnswer, QStringLiteral("the unit did not answer the apply")});
    }
    if (*result != TwModelControllerError::noError) {
        const QString text = failedApplyText(fw.error.value_or(TwFwUpgradeErrorEnum::noError));
        logTransfer(QStringLiteral("sent; apply failed: ") + text);
        return reportError({CliExit::refused, text});
    }
    // The only entry that names a new version: the unit has accepted the apply.
    logTransfer(QStringLiteral("applied"), offered);
    log.end(QStringLiteral("the unit restarts with the new firmware"));
    state.upgradeApplied = true;
    printLine(QStringLiteral("Upgrade applied, device rebooting..."));
    return 0;
}
