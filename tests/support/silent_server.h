#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback server that accepts every connection, reads what comes and
// never answers: a request to it stays pending until its client gives up.
class SilentServer
{
public:
    SilentServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, this] {
                    if (!socket->readAll().isEmpty())
                        received_ = true;
                });
                sockets_.append(socket);
            }
        });
    }

    bool isListening() const { return server_.isListening(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // Whether bytes of a request arrived.
    bool hasReceived() const { return received_; }

private:
    QTcpServer server_;
    QList<QPointer<QTcpSocket>> sockets_;
    bool received_ = false;
};
