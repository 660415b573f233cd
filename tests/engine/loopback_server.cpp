#include "tests/engine/loopback_server.h"

#include <QTcpSocket>

TLoopbackServer::TLoopbackServer() {
    QObject::connect(&tcp_, &QTcpServer::newConnection, this, [this] { accept(); });
    tcp_.listen(QHostAddress::LocalHost);
    udp_.bind(QHostAddress::LocalHost, tcp_.serverPort());
    QObject::connect(&udp_, &QUdpSocket::readyRead, this, [this] {
        while (udp_.hasPendingDatagrams()) {
            udp_.readDatagram(nullptr, 0);
            ++datagrams_;
        }
    });
}

std::string TLoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + Port() + path;
}

void TLoopbackServer::accept() {
    while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
        ++connections_;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (socket->canReadLine())
                answer(socket);
        });
    }
}

void TLoopbackServer::answer(QTcpSocket* socket) {
    const QList<QByteArray> line = socket->readLine().trimmed().split(' ');
    socket->readAll();
    const QByteArray path = line.value(1);
    requests_.push_back((line.value(0) + ' ' + path).toStdString());
    if (path == "/stall")
        return;
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    QByteArray body = "<html><body></body></html>";
    if (path == "/redirect") {
        head = "HTTP/1.1 302 Found\r\nLocation: /page/green\r\n";
        body.clear();
    } else if (path.startsWith("/page/")) {
        body = "<html><body style=\"margin:0;background:" + path.mid(6) + "\"></body></html>";
    }
    socket->write(head + "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\n\r\n" + body);
    socket->disconnectFromHost();
}
