// The line survey in the window, end to end against the three simulated units placed along a
// line, each with its own line voltage falling along the cable and the last one's RF output below
// the line's limit: each placed from its connection's Tools menu ("Place on a line...", by click,
// keyboard and the Press action) with a reading into the acceptance round; a second round read
// from the Tools menu's "Take a reading", after the middle unit's downlink gain was turned down;
// then the Line page from the home screen: the units in cable order, the low unit marked, the
// middle unit's gain marked as changed since the acceptance round (each simulated gain wanders
// within 0.2 dB, inside the line's usual 0.5 dB tolerance), the plot with the limits' band, both
// rounds and the pointer's tip.

#include "guifixture.h"

#include "logbook/logbook.h"
#include "logbook/survey.h"
#include "logbook/surveyrows.h"
#include "screens/linepresenter.h"
#include "session/modelcontroller.h"

#include <QAccessible>
#include <QTemporaryDir>

class TestGuiLine : public GuiFixture
{
    Q_OBJECT

    QTemporaryDir m_logbookDir;
    // The test's own connection to the window's logbook file, as tarnwell-cli would hold one: the
    // line's limits and rounds are set there.
    std::unique_ptr<Logbook> m_book;

    QString transientText() { return findItem(QStringLiteral("transientText"))->property("text").toString(); }
    QQuickItem *shownItem(const char *name) { return findIn(m_window->contentItem(), QString::fromLatin1(name), true); }
    QQuickItem *shownItem(const QString &name) { return findIn(m_window->contentItem(), name, true); }
    LinePresenter *lines() { return m_app->lines(); }
    QObject *placeObject(const char *name) { return toolObject("placeTools", name); }
    QQuickItem *placeItem(const char *name) { return qobject_cast<QQuickItem *>(placeObject(name)); }
    QStringList textsUnder(const QString &name)
    {
        QStringList out;
        if (QQuickItem *item = shownItem(name))
            textsIn(item, out);
        return out;
    }
    bool pageSettled(bool shown)
    {
        return !!shownItem("linePage") == shown && !findItem(QStringLiteral("stack"))->property("busy").toBool();
    }
    qint64 lineId()
    {
        auto line = LineSurvey(*m_book).findLine({QStringLiteral("Tunnel A"), QStringLiteral("North")});
        const auto *found = std::get_if<std::optional<SurveyLine>>(&line);
        return found && *found ? (*found)->id : 0;
    }

    // The readings of the line's open round, as the logbook holds them now.
    int readingsOfOpenRound()
    {
        auto rounds = LineSurvey(*m_book).rounds(lineId());
        const auto *all = std::get_if<std::vector<SurveyRound>>(&rounds);
        if (!all)
            return -1;
        for (const SurveyRound &round : *all)
            if (round.isOpen())
                return round.readings;
        return -1;
    }

    enum class How { click, keyboard, press };

    // Connects to the unit, opens "Place on a line...", fills it in and places it: the reading that
    // follows goes into the line's open round.
    void placeUnit(const QString &family, const QString &metres, const QString &place, How how)
    {
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(family)), 10000);
        WorkspacePresenter *ws = connectTo(portOf(family));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(m_route->log()->canTakeReading(), 10000);

        openTools();
        QQuickItem *tool = findItem(QStringLiteral("toolPlaceOnLine"));
        QTRY_VERIFY(tool->isEnabled());
        switch (how) {
        case How::click:
            click(tool);
            break;
        case How::keyboard:
            QVERIFY2(arrowTo(tool), qPrintable(focusedName()));
            QTest::keyClick(m_window, Qt::Key_Return);
            break;
        case How::press:
            pressAccessibly(tool);
            break;
        }
        QObject *dialog = placeObject("placeDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());

        // The site's field has the keyboard; Tab goes on to the line, the position, the distance.
        QQuickItem *site = placeItem("placeSite");
        if (how == How::keyboard) {
            // The editable drop-down's text field takes the keyboard.
            QTRY_VERIFY(site->property("contentItem").value<QQuickItem *>()->hasActiveFocus());
            typeText(QStringLiteral("Tunnel A"));
            auto *lineText = placeItem("placeLine")->property("contentItem").value<QQuickItem *>();
            QVERIFY2(tabTo(lineText), qPrintable(m_window->activeFocusItem()->metaObject()->className()));
            typeText(QStringLiteral("North"));
            QVERIFY2(tabTo(placeItem("placeMetres")), qPrintable(focusedName()));
            typeText(metres);
            QTest::keyClick(m_window, Qt::Key_Tab);
            typeText(place);
        } else {
            site->setProperty("editText", QStringLiteral("Tunnel A"));
            placeItem("placeLine")->setProperty("editText", QStringLiteral("North"));
            click(placeItem("placeMetres"));
            typeText(metres);
            click(placeItem("placePlace"));
            typeText(place);
        }
        QTRY_COMPARE(m_route->placement()->site(), QStringLiteral("Tunnel A"));
        QTRY_COMPARE(m_route->placement()->metres(), metres);
        QVERIFY2(m_route->placement()->problem().isEmpty(), qPrintable(m_route->placement()->problem()));
        shoot(QStringLiteral("line-place-") + family);

        switch (how) {
        case How::click:
            click(placeItem("placeOk"));
            break;
        case How::keyboard:
            QTest::keyClick(m_window, Qt::Key_Return);
            break;
        case How::press:
            pressAccessibly(placeItem("placeOk"));
            break;
        }
        QTRY_VERIFY(m_route->placement()->status().startsWith(QStringLiteral("Placed at Tunnel A/North, ")));
        QTRY_COMPARE_WITH_TIMEOUT(
            transientText(),
            QStringLiteral("Reading kept in the logbook and in the round Acceptance of Tunnel A/North (at %1 m)")
                .arg(metres),
            10000);
        QVERIFY(placeItem("placeShowLine")->isVisible());
        pressAccessibly(placeItem("placeClose"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        checkNoQmlWarnings();
        leave(ws);
    }

    // A reading of an already placed unit, from its Tools menu: into the round open now.
    void readAgain(const QString &family, const QString &round)
    {
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(family)), 10000);
        WorkspacePresenter *ws = connectTo(portOf(family));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(m_route->log()->canTakeReading(), 10000);
        const int before = readingsOfOpenRound();
        openTools();
        // Enabled once the menu shows it and the connection can take a reading, as on placing.
        QQuickItem *take = findItem(QStringLiteral("toolTakeReading"));
        QTRY_VERIFY_WITH_TIMEOUT(take->isVisible() && take->isEnabled(), 10000);
        click(take);
        QTRY_VERIFY_WITH_TIMEOUT(readingsOfOpenRound() == before + 1, 10000);
        QVERIFY2(
            transientText().startsWith(QStringLiteral("Reading kept in the logbook and in the round %1").arg(round)),
            qPrintable(transientText()));
        leave(ws);
    }

private slots:
    void lineSurveyedInTwoRounds()
    {
        QVERIFY(m_logbookDir.isValid());
        const QString path = m_logbookDir.filePath(QStringLiteral("logbook.sqlite"));
        QVERIFY(m_app->useLogbook(path).isEmpty());
        auto opened = Logbook::open(path, Logbook::Access::existing);
        QVERIFY(std::holds_alternative<std::unique_ptr<Logbook>>(opened));
        m_book = std::move(std::get<std::unique_ptr<Logbook>>(opened));

        // The line voltage falls along the cable; the last unit's output is below the limit.
        QVERIFY(!ask(QStringLiteral("bda"), "line-voltage 54.0").isEmpty());
        QVERIFY(!ask(QStringLiteral("tk2Sv2"), "line-voltage 51.0").isEmpty());
        QVERIFY(!ask(QStringLiteral("mx2"), "line-voltage 48.0").isEmpty());
        QVERIFY(!ask(QStringLiteral("bda"), "rf-output 10.0").isEmpty());
        QVERIFY(!ask(QStringLiteral("tk2Sv2"), "rf-output 9.0").isEmpty());
        QVERIFY(!ask(QStringLiteral("mx2"), "rf-output 2.0").isEmpty());

        placeUnit(QStringLiteral("bda"), QStringLiteral("0"), QStringLiteral("Head end"), How::click);
        placeUnit(QStringLiteral("tk2Sv2"), QStringLiteral("250"), QStringLiteral("Shaft 2"), How::keyboard);
        placeUnit(QStringLiteral("mx2"), QStringLiteral("500"), QStringLiteral("Shaft 4"), How::press);

        // The line's limits, and the next round, as the command line sets them.
        const qint64 line = lineId();
        QVERIFY(line > 0);
        LineSurvey survey(*m_book);
        QVERIFY(!survey.setLimit(line, {SurveyQuantity::rfOutput, 5.0, std::nullopt}));
        QVERIFY(!survey.setLimit(line, {SurveyQuantity::lineVoltage, 46.0, 56.0}));
        auto rounds = survey.rounds(line);
        QVERIFY(std::holds_alternative<std::vector<SurveyRound>>(rounds));
        QCOMPARE(std::get<std::vector<SurveyRound>>(rounds).size(), std::size_t(1));
        QVERIFY(!survey.closeRound(std::get<std::vector<SurveyRound>>(rounds).front().id));
        QVERIFY(std::holds_alternative<SurveyRound>(
            survey.openRound(line, QStringLiteral("Annual 2027"), QStringLiteral("ben"), QDate(2027, 6, 1))));

        // The middle unit's downlink gain turned down by 4 dB since acceptance; the others left.
        QVERIFY(!ask(QStringLiteral("tk2Sv2"), "downlink-gain 14.5").isEmpty());
        for (const char *family : {"bda", "tk2Sv2", "mx2"})
            readAgain(QString::fromLatin1(family), QStringLiteral("Annual 2027"));

        // The Line page from the home screen: the lines, then this one.
        pressAccessibly("linesButton");
        QTRY_VERIFY(pageSettled(true));
        QTRY_COMPARE(textOf(QStringLiteral("lineTitle")), QStringLiteral("Lines"));
        QTRY_VERIFY(shownItem("lineEntry0"));
        QVERIFY(textsUnder(QStringLiteral("lineEntry0")).contains(QStringLiteral("Tunnel A/North")));
        shoot(QStringLiteral("line-list"));
        click(shownItem("lineEntry0"));
        QTRY_COMPARE(lines()->view(), int(LinePresenter::Line));
        QTRY_COMPARE(textOf(QStringLiteral("lineTitle")), QStringLiteral("Line Tunnel A/North"));
        QCOMPARE(textOf(QStringLiteral("lineSummary")),
                 QStringLiteral("3 of 3 positions read in Annual 2027; 2 marked"));

        // Cable order, as the table shows it: each row's position, its unit's family, its marks.
        QTRY_VERIFY(shownItem("lineRow2"));
        const QStringList first = textsUnder(QStringLiteral("lineRow0"));
        const QStringList second = textsUnder(QStringLiteral("lineRow1"));
        const QStringList third = textsUnder(QStringLiteral("lineRow2"));
        QVERIFY2(first.mid(0, 2) == QStringList({QStringLiteral("0 m"), QStringLiteral("Head end")}),
                 qPrintable(first.join('|')));
        QVERIFY2(second.mid(0, 2) == QStringList({QStringLiteral("250 m"), QStringLiteral("Shaft 2")}),
                 qPrintable(second.join('|')));
        QVERIFY2(third.mid(0, 2) == QStringList({QStringLiteral("500 m"), QStringLiteral("Shaft 4")}),
                 qPrintable(third.join('|')));
        QVERIFY(first.contains(QStringLiteral("bda")) && second.contains(QStringLiteral("tk2Sv2"))
                && third.contains(QStringLiteral("mx2")));
        // The line voltage as the units report it, falling along the cable (each wanders within
        // 0.4 V of its own level).
        const QVariantList rows = lines()->rows();
        QCOMPARE(rows.size(), 3);
        QList<double> volts;
        for (const QVariant &row : rows) {
            const QString shown = row.toMap()["cells"].toList().at(0).toMap()["text"].toString();
            volts << shown.section(QLatin1Char(' '), 0, 0).toDouble();
        }
        QVERIFY2(volts[0] > 53.5 && volts[1] > 50.5 && volts[1] < 51.5 && volts[2] < 48.5,
                 qPrintable(QString::number(volts[2])));
        QVERIFY(third.contains(rows[2].toMap()["cells"].toList().at(0).toMap()["text"].toString()));
        // The low unit marked against the limit, the middle unit's gain as changed, and no other.
        QVERIFY2(third.contains(QStringLiteral("LOW")), qPrintable(third.join('|')));
        QVERIFY2(second.count(QStringLiteral("CHANGED")) == 1 && !second.contains(QStringLiteral("LOW")),
                 qPrintable(second.join('|')));
        for (const QStringList &row : {first, third})
            QVERIFY2(!row.contains(QStringLiteral("CHANGED")), qPrintable(row.join('|')));
        QVERIFY2(!first.contains(QStringLiteral("LOW")), qPrintable(first.join('|')));
        // The mark is the downlink gain's: a screen reader hears it after that gain, before the
        // uplink's.
        const QString middle = QAccessible::queryAccessibleInterface(shownItem("lineRow1"))->text(QAccessible::Name);
        const QString downlink = surveyQuantityLabel(SurveyQuantity::downlinkGain);
        const QString uplink = surveyQuantityLabel(SurveyQuantity::uplinkGain);
        QVERIFY2(
            middle.section(downlink, 1).section(uplink, 0, 0).contains(QStringLiteral("differs from the baseline's")),
            qPrintable(middle));
        QCOMPARE(middle.count(QStringLiteral("differs from the baseline")), 1);
        // A screen reader hears the row whole.
        const QString spoken = QAccessible::queryAccessibleInterface(shownItem("lineRow2"))->text(QAccessible::Name);
        QVERIFY2(spoken.startsWith(QStringLiteral("500 m, Shaft 4, unit "))
                     && spoken.contains(QStringLiteral("below the lower limit")),
                 qPrintable(spoken));
        shoot(QStringLiteral("line-table"));

        // The keyboard moves along the rows.
        click(shownItem("lineRow0"));
        QTRY_VERIFY(shownItem("lineRows")->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_COMPARE(shownItem("lineRows")->property("currentIndex").toInt(), 1);

        // The plot: both rounds, the band of the limits, the tip over a point.
        pressAccessibly("linePlotTab");
        QTRY_VERIFY(shownItem("linePlot0"));
        QVERIFY(shownItem("linePlotCanvas"));
        auto *voltage = qobject_cast<LinePlotModel *>(lines()->plots().value(0));
        QVERIFY(voltage);
        QCOMPARE(voltage->lines().size(), 2);
        QVERIFY(voltage->band()["height"].toDouble() > 0);
        QCOMPARE(voltage->legend().size(), 3);
        shoot(QStringLiteral("line-plot"));

        QQuickItem *area = shownItem("linePlotArea");
        QVERIFY(area);
        // Laid out at the page's width, the model placing its points in it.
        QTRY_VERIFY(area->width() > 300 && voltage->plotWidth() == area->width());
        const QVariantMap dot = voltage->dots().last().toMap();
        const QPoint at = area->mapToScene(QPointF(dot["x"].toDouble(), dot["y"].toDouble())).toPoint();
        // A press on the point (a finger, or the mouse held) shows its tip until released.
        QVERIFY(!voltage->pointAt(dot["x"].toDouble(), dot["y"].toDouble()).isEmpty());
        QTest::mousePress(m_window, Qt::LeftButton, {}, at);
        QTRY_VERIFY(shownItem("linePlotTip"));
        const QString tip = shownItem("linePlotTipText")->property("text").toString();
        QVERIFY2(tip.contains(QStringLiteral("at 500 m")) && tip.contains(QStringLiteral("Line voltage: 4")),
                 qPrintable(tip));
        shoot(QStringLiteral("line-plot-tip"));
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, at);
        QTRY_VERIFY(!shownItem("linePlotTip"));

        // Esc back to the lines, then to the home screen.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(lines()->view(), int(LinePresenter::Lines));
        click(shownItem("lineBack"));
        QTRY_VERIFY(pageSettled(false));
        QVERIFY(findItem(QStringLiteral("homeScreen")));
        checkNoQmlWarnings();
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiLine>(argc, argv);
}
#include "test_gui_line.moc"
