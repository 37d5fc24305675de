#pragma once

#include <QHostAddress>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A server whose queue of connections to accept is full: the next one is never
// answered, as a server that is down but still routed.
struct Unanswering
{
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    quint16 port = 0;
    QTcpSocket first;

    Unanswering()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(socket, 0) != 0
            || ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        first.connectToHost(QHostAddress::LocalHost, port);
        first.waitForConnected(2000);
    }
    ~Unanswering() { ::close(socket); }
};
