#pragma once

// A plain HTTP/1.1 client over one TCP connection for the tests of tarnwell-cli serve and of the
// Prometheus server that scrapes it: the request goes out as written, so a test can also send
// what no ordinary client would (a wrong method, an oversized request, half a request).

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

struct HttpAnswer
{
    int status = 0; // 0: no answer
    QByteArray headers;
    QByteArray body;
};

// Reads what the server sends until it closes the connection (or 20 s pass).
inline HttpAnswer readAnswer(QTcpSocket &socket)
{
    QByteArray all;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
        socket.waitForReadyRead(200);
        all += socket.readAll();
    }
    all += socket.readAll();
    HttpAnswer answer;
    const qsizetype split = all.indexOf("\r\n\r\n");
    if (split < 0)
        return answer;
    answer.headers = all.left(split);
    answer.body = all.mid(split + 4);
    const QRegularExpressionMatch status =
        QRegularExpression(QStringLiteral("^HTTP/1\\.[01] (\\d{3})")).match(QString::fromLatin1(answer.headers));
    answer.status = status.hasMatch() ? status.captured(1).toInt() : 0;
    return answer;
}

inline HttpAnswer httpRequest(int port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(5000);
    return readAnswer(socket);
}

inline HttpAnswer httpGet(int port, const QByteArray &target, const QByteArray &method = "GET")
{
    return httpRequest(port, method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// A port of the loopback address that nothing listens on just now.
inline int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Waits for a line of the process's standard output that holds text; the line, or empty.
inline QString waitForOutputLine(QProcess &process, const QString &text, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.contains(text))
                return line;
        }
        if (process.state() != QProcess::Running)
            return {};
        process.waitForReadyRead(100);
    }
    return {};
}

// The port of serve's "Serving http://127.0.0.1:PORT/metrics ..." line; -1 when it never came.
inline int servedPort(QProcess &serve)
{
    const QString line = waitForOutputLine(serve, QStringLiteral("Serving http://"));
    const QRegularExpressionMatch port = QRegularExpression(QStringLiteral(":(\\d+)/metrics")).match(line);
    return port.hasMatch() ? port.captured(1).toInt() : -1;
}
