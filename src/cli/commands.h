#pragma once

#include <QCommandLineParser>
#include <QStringList>

// The commands; each yields the exit code.
int runPorts(const QCommandLineParser &parser);
int runIdentify(const QCommandLineParser &parser);
int runStatus(const QCommandLineParser &parser);
int runWatch(const QCommandLineParser &parser);
int runAlarms(const QCommandLineParser &parser);
int runSet(const QCommandLineParser &parser);
int runUpgrade(const QCommandLineParser &parser);
int runReboot(const QCommandLineParser &parser);
int runRecord(const QCommandLineParser &parser);
int runReport(const QCommandLineParser &parser);
int runTraffic(const QCommandLineParser &parser);
int runSettings(const QCommandLineParser &parser);
int runLog(const QCommandLineParser &parser);
int runServe(const QCommandLineParser &parser);
int runSurvey(const QCommandLineParser &parser);
// survey's arguments as its parser takes them (the program's name first, without the command's):
// the report's "--json FILE" becomes "--json-file FILE", as show's --json prints and takes none.
QStringList surveyArguments(const QStringList &arguments);
