// tarnwell-fwimage: writes a simple-code firmware image, or dumps and checks one.
//   tarnwell-fwimage write <out.bin> [--family bda|tk2|mx2|pxc|unknown] [--vendor <code>]
//                          [--run-mode user|eng|userEng|unknown] [--version <text>] [--size <bytes>]
//   tarnwell-fwimage dump <file.bin>     (exit status 0 only for an acceptable image)

#include "fwupgrade/firmwareimage.h"
#include "imagewriter.h"

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <map>

namespace {

// Exit status 2 marks a wrong command line; fail() returns 1 for a request that was understood but
// could not be carried out.
int usage()
{
    std::fputs("usage: tarnwell-fwimage write <out.bin> [--family bda|tk2|mx2|pxc|unknown] [--vendor <code>]\n"
               "                        [--run-mode user|eng|userEng|unknown] [--version <text>] [--size <bytes>]\n"
               "       tarnwell-fwimage dump <file.bin>\n",
               stderr);
    return 2;
}

int fail(const QString &why)
{
    std::fprintf(stderr, "tarnwell-fwimage: %s\n", qPrintable(why));
    return 1;
}

// Expects the output path first and then option and value pairs. Options may come in any order,
// and a repeated one overrides the earlier value.
int write(const QStringList &args)
{
    static const std::map<QString, TwFwUpgradeHardwareTargetEnum> targets{
        {QStringLiteral("bda"), TwFwUpgradeHardwareTargetEnum::bdaMx},
        {QStringLiteral("tk2"), TwFwUpgradeHardwareTargetEnum::tk2Sv2},
        {QStringLiteral("mx2"), TwFwUpgradeHardwareTargetEnum::mx2},
        {QStringLiteral("pxc"), TwFwUpgradeHardwareTargetEnum::pxc},
        {QStringLiteral("unknown"), TwFwUpgradeHardwareTargetEnum::unknown}};
    ImageRecipe recipe;
    const QString out = args.value(0);
    // A leading "--" means the path was left out; without this test the option's name would become
    // the file name.
    if (out.isEmpty() || out.startsWith(QLatin1String("--")))
        return usage();
    for (int i = 1; i < args.size(); i += 2) {
        const QString &option = args[i];
        // An option at the very end has no value to read.
        if (i + 1 >= args.size())
            return usage();
        const QString &value = args[i + 1];
        bool ok = true;
        if (option == QLatin1String("--family")) {
            const auto it = targets.find(value);
            if (it == targets.end())
                return fail(QStringLiteral("unknown family ") + value);
            recipe.hardwareTarget = it->second;
        } else if (option == QLatin1String("--vendor")) {
            // Base 0 accepts C prefixes, so 0x10 is read as 16. The range is checked because the
            // image holds the code in a single byte.
            recipe.vendorCode = value.toInt(&ok, 0);
            ok = ok && recipe.vendorCode >= 0 && recipe.vendorCode <= 255;
        } else if (option == QLatin1String("--run-mode")) {
            // The accepted words are the enum's own names, so a new run mode needs no change here.
            bool found = false;
            for (auto mode : enumValues<TwFwUpgradeRunModeEnum>()) {
                if (enumName(mode) == value) {
                    recipe.runMode = mode;
                    found = true;
                }
            }
            ok = found;
        } else if (option == QLatin1String("--version")) {
            recipe.version = value;
        } else if (option == QLatin1String("--size")) {
            // Decimal only. An explicit 0 acts like leaving the option out: the smallest image is
            // written.
            recipe.size = std::size_t(value.toULongLong(&ok));
        } else {
            return usage();
        }
        // Shared check for the options that set ok; an unknown family has already returned with
        // its own message.
        if (!ok)
            return fail(QStringLiteral("bad value for %1: %2").arg(option, value));
    }
    // The image is built before the file is opened, since opening for writing empties an existing
    // file. A size that cannot be met thus leaves the old file as it was.
    const auto image = writeFirmwareImage(recipe);
    if (!image)
        return fail(QStringLiteral("size %1 cannot be met; the smallest is %2, then %3 and up")
                        .arg(recipe.size)
                        .arg(minimumImageSize(recipe))
                        .arg(minimumImageSize(recipe) + 12));
    QFile file(out);
    // A short write counts as a failure too, though the part already written may remain on disk.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char *>(image->data()), qint64(image->size())) != qint64(image->size()))
        return fail(QStringLiteral("cannot write ") + out);
    return 0;
}

int dump(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + args[0]);
    const QByteArray data = file.readAll();
    const Bytes bytes(data.begin(), data.end());
    // The summary is printed for a bad image as well; the exit status comes from a separate check
    // of the same bytes, so scripts need not read the text.
    std::fputs(qPrintable(describeFirmwareImage(bytes)), stdout);
    return acceptableImageInfo(bytes) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty())
        return usage();
    // Removes the command, so write() and dump() both find the file path at index 0.
    const QString command = args.takeFirst();
    if (command == QLatin1String("write"))
        return write(args);
    if (command == QLatin1String("dump"))
        return dump(args);
    return usage();
}
