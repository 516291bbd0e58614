#pragma once
// A small echo page on 127.0.0.1 for the tests of "自动获取本机IP".

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvane::test {

// One page on 127.0.0.1: answers every GET with the given status and body, or never answers at all.
class EchoPage : public QObject {
public:
    EchoPage(QByteArray status, QByteArray body, bool silent)
        : m_status(std::move(status)), m_body(std::move(body)), m_silent(silent) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    const QByteArray& request() const { return m_request; }

private:
    void answer(QTcpSocket* socket) {
        m_request += socket->readAll();
        if (m_silent || !m_request.contains("\r\n\r\n")) return;
        socket->write("HTTP/1.1 " + m_status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                      QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_status, m_body, m_request;
    bool m_silent;
};

} // namespace orvane::test
