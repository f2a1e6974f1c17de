#pragma once

#include "app/themeoption.h"

class AppController;
class QQmlApplicationEngine;

// Prepares an engine for the user interface: style, image providers, the app-wide objects
// (the main window's required properties) and the theme it opens in.
// The caller then loads kMainQml.
void setUpUiEngine(QQmlApplicationEngine &engine, AppController &app, ThemeChoice theme = ThemeChoice::system);

inline constexpr const char *kMainQml = "qrc:/TarnwellConnect/Main.qml";
