// A web server on 127.0.0.1 that keeps everything it receives: every TCP connection, every
// HTTP request line and every UDP datagram on the same port number. /page/<colour> answers
// with a page of that background colour, /redirect sends the browser to /page/green, /stall
// never answers, and anything else gets an empty page.
#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUdpSocket>

#include <string>
#include <vector>

class TLoopbackServer : public QObject {
public:
    TLoopbackServer();

    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;
    std::string Port() const { return std::to_string(tcp_.serverPort()); }

    int Connections() const { return connections_; }
    int Datagrams() const { return datagrams_; }
    // The request lines received: "GET /path" and the like.
    const std::vector<std::string>& Requests() const { return requests_; }

private:
    void accept();
    void answer(QTcpSocket* socket);
    QTcpServer tcp_;
    QUdpSocket udp_;
    int connections_ = 0;
    int datagrams_ = 0;
    std::vector<std::string> requests_;
};
