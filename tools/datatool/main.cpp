// datatool: builds, inspects and scrambles the suite's data files.
#include "datatool.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

QList<DatatoolCommand> &DatatoolRegistry::commands()
{
    static QList<DatatoolCommand> list;
    return list;
}

QList<DemoStep> &DatatoolRegistry::demoSteps()
{
    static QList<DemoStep> list;
    return list;
}

void PrintOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
}

void PrintErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

namespace {

// The list of commands: on standard output when asked for, on standard error
// after a usage error.
void usage(void (*print)(const QString &))
{
    print(QStringLiteral("usage: datatool COMMAND [ARGS]\n"));
    auto cmds = DatatoolRegistry::commands();
    std::sort(cmds.begin(), cmds.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    for (const auto &c : cmds)
        print(QStringLiteral("  ") + c.usage + u'\n');
}

} // namespace

int main(int argc, char **argv)
{
    // Cards, exported cards and archives hold patients' data, the password
    // file its hash: whatever the tool creates is its owner's alone.
    ::umask(077);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const DatatoolCommand *command = nullptr;
    if (!args.isEmpty())
        for (const auto &c : DatatoolRegistry::commands())
            if (c.name == args.first())
                command = &c;
    // Drawing text into pictures needs a GUI application but never a display.
    std::unique_ptr<QCoreApplication> app;
    if (command && command->needsGui) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (args.isEmpty()) {
        usage(PrintErr);
        return 1;
    }
    if (args.first() == QStringLiteral("help") || args.first() == QStringLiteral("--help")) {
        usage(PrintOut);
        return 0;
    }
    const QString name = args.takeFirst();
    if (command)
        return command->run(args);
    PrintErr(QStringLiteral("datatool: unknown command \"") + name + QStringLiteral("\"\n"));
    usage(PrintErr);
    return 1;
}
