#pragma once

// The registry of datatool's commands and of the steps of "build-demo".
// Each subsystem adds a cmd_<subsystem>.cpp file to this folder that registers
// its commands and demo steps with the macros below.

#include <QString>
#include <QStringList>

#include <functional>

struct DatatoolCommand
{
    QString name;
    QString usage;  // one line, shown by "datatool help"
    std::function<int(const QStringList &args)> run;  // args after the command name
    bool needsGui = false;  // draws text into pictures: runs under an offscreen GUI application
};

// A step of "build-demo": compiles part of demo/ into the program folder.
// Returns false with a message in *error on failure.
struct DemoStep
{
    int order;  // steps run in ascending order
    QString name;
    std::function<bool(const QString &demoDir, const QString &outDir, QString *error)> build;
};

struct DatatoolRegistry
{
    static QList<DatatoolCommand> &commands();
    static QList<DemoStep> &demoSteps();
};

struct DatatoolRegistrar
{
    explicit DatatoolRegistrar(DatatoolCommand c) { DatatoolRegistry::commands().append(std::move(c)); }
    explicit DatatoolRegistrar(DemoStep s) { DatatoolRegistry::demoSteps().append(std::move(s)); }
};

#define DATATOOL_CAT2(a, b) a##b
#define DATATOOL_CAT(a, b) DATATOOL_CAT2(a, b)
#define DATATOOL_REGISTER(...) static const DatatoolRegistrar DATATOOL_CAT(s_registrar_, __LINE__){__VA_ARGS__};

// Output helpers: UTF-8 with LF line ends.
void PrintOut(const QString &text);
void PrintErr(const QString &text);
