/*
 * Builds the objects the application runs on, starts the home presenter and keeps the route it
 * last opened.
 */
#pragma once

#include "support/besideprogram.h"
#include "app/connectionmanager.h"
#include "app/homepresenter.h"
#include "app/sessionstate.h"
#include "app/transientmessage.h"
#include "app/workspaceroute.h"
#include "base/qtscheduler.h"
#include "link/devicelink.h"
#include "link/seriallink.h"

#include <QVariant>
#include <algorithm>
#include <memory>

// The application-wide objects as the program makes them, with the given serial library.
struct SerialApp
{
    explicit SerialApp(const QString &serialLibrary = besideProgram(TW_VSERIAL_LIBRARY)) : library(serialLibrary)
    {
        // Connected before start(), so that a route opened during the start is caught too.
        QObject::connect(&home, &HomePresenter::routeOpened, [this](WorkspaceRoute *r) { route = r; });
        home.start();
    }

    // Members are constructed in this order and destroyed in reverse: library must precede
    // manager, whose initializer reads it, and home comes after the four objects it is given.
    QString library;
    QtScheduler scheduler;
    SessionState session;
    ConnectionManager manager{session, std::make_unique<SerialLink>(library)};
    TransientMessage messages{scheduler};
    HomePresenter home{session, manager, scheduler, messages};
    WorkspaceRoute *route = nullptr;

    bool lists(const QString &id) const
    {
        const QVariantList entries = home.entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const QVariant &e) { return e.toMap().value(QStringLiteral("id")).toString() == id; });
    }
};
