#pragma once

// Serves one UnitSimulator on a Unix-domain socket, the way a unit serves its USB service
// port: one client at a time, the unit's answers paced at 115200 baud, the unit's clock
// ticking every second. The vserial library turns such sockets into serial ports.

#include "pacedline.h"
#include "unitsimulator.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QSocketNotifier;

class SimServer : public QObject
{
    Q_OBJECT
public:
    // 115200 baud with 8 data bits, no parity and 1 stop bit: 10 bits a byte.
    static constexpr double kLineBytesPerSecond = 11520.0;

    SimServer(UnitSimulator &sim, const QString &socketPath, QObject *parent = nullptr);
    ~SimServer() override; // drops the client and removes the socket and its family file

    // Writes "<socket>.family" and listens on the socket. Fails when another unit is already
    // serving that path; a stale socket file is replaced.
    bool listen(QString *error = nullptr);
    QString socketPath() const { return m_path; }
    bool isListening() const { return m_listenFd >= 0; }
    bool hasClient() const { return m_clientFd >= 0; }

    // Unplugging drops the client and takes the port away (the socket file goes) until plug.
    void unplug();
    bool plug(QString *error = nullptr);
    bool plugged() const { return m_plugged; }

    void setPacing(bool on) { m_pacing = on; }
    bool pacing() const { return m_pacing; }
    // Paces both directions strictly, as the wire does (see PacedLine); replaces the answer pacing.
    void setLinePacing(bool on);
    bool linePacing() const { return m_line != nullptr; }

    // The unit's clock: tick(1.0) every intervalMs (0 stops it; tests tick by hand).
    void setTickInterval(int intervalMs);
    // Advances the unit by seconds and sends what it says unasked to the client.
    void tick(double seconds);

    // Holds every answer back by this long before it goes on the line (0: at once).
    void setAnswerDelay(int ms) { m_answerDelayMs = ms; }
    int answerDelay() const { return m_answerDelayMs; }
    // Puts bytes on the line as they are, after what is already waiting (line noise).
    void sendRaw(const Bytes &bytes) { enqueue(bytes); }

    // Bytes waiting to go out on the paced line.
    qsizetype pendingOutput() const { return m_out.size(); }

signals:
    void clientConnected();
    void clientDisconnected();

private:
    bool openListener(QString *error);
    void closeListener();
    void acceptClient();
    void readClient();
    void dropClient();
    void send(const Bytes &bytes);
    void answer(const Bytes &chunk);
    void queueOut(const Bytes &bytes);
    void enqueue(const Bytes &bytes);
    void pump();

    UnitSimulator &m_sim;
    QString m_path;
    int m_listenFd = -1;
    int m_clientFd = -1;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    std::unique_ptr<QSocketNotifier> m_clientNotifier;
    bool m_plugged = true;

    bool m_pacing = true;
    QByteArray m_out;
    QTimer m_pumpTimer;
    QElapsedTimer m_sinceLastPump;
    double m_credit = 0.0; // bytes the line could have carried since the last pump
    QTimer m_tickTimer;
    std::unique_ptr<PacedLine> m_line;
    int m_answerDelayMs = 0;
    int m_clientNumber = 0; // a held-back answer goes only to the client it was meant for
};
