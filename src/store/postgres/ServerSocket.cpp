#include "store/postgres/ServerSocket.h"

#include <libpq-fe.h>

#include <sys/socket.h>

bool ServerSocketClosed(pg_conn* Connection)
{
    if (!Connection || !PQconsumeInput(Connection) || PQstatus(Connection) != CONNECTION_OK)
        return true;
    // A peek that reads none at all is the end the server wrote.
    char next = 0;
    return ::recv(PQsocket(Connection), &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}
