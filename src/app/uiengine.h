#pragma once

class AppController;
class QQmlApplicationEngine;

// Prepares an engine for the user interface: style, image providers, the app-wide objects
// (the main window's required properties).
// The caller then loads kMainQml.
void setUpUiEngine(QQmlApplicationEngine &engine, AppController &app);

inline constexpr const char *kMainQml = "qrc:/TarnwellConnect/Main.qml";
