#pragma once

// Registers the QML types of the workspace screens (their presenters).
void registerScreenTypes();
