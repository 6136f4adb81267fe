#pragma once

struct pg_conn;

// Whether a connection to a PostgreSQL server is broken: libpq found it so,
// or the server closed the connection's socket (it restarted, or its process
// ended) while nothing was asked of it. What the server sent meanwhile (a
// notification, the farewell it sends before it closes) is first read into
// libpq, without waiting: the socket's end stands behind it. Notifications
// read stay in libpq's queue (PQnotifies). Costs a few system calls.
bool ServerSocketClosed(pg_conn* Connection);
