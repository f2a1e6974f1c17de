#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <vector>

// One command of the tool: its name, what it takes, and what runs it. The help texts are built
// from these, so "--help" and the list of commands say the same.
struct Command
{
    const char *name;
    const char *arguments;   // "PORT", "PORT SETTING=VALUE ..."
    const char *summary;     // one line for the list of commands
    const char *description; // the command's own help
    std::vector<QCommandLineOption> options;
    int (*run)(const QCommandLineParser &parser);
};

const std::vector<Command> &commands();

// Options shared by the commands.
QCommandLineOption demoOption();
QCommandLineOption jsonOption();
QCommandLineOption screenOption(const char *purpose);
