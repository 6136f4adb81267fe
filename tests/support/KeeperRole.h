#pragma once

#include "PgTestServer.h"

#include "store/engine/ConnectionParts.h"

#include <QString>

// The role "keeper" of the tests' server, the one role that must give a
// password. Every test that uses it makes it with this password, so tests
// running at once agree on it.
namespace KeeperRole {

inline const QString Password = QStringLiteral("Keeper-Sekret-1");

// Makes the role unless it is there; tests running at once may race for it.
inline void Make()
{
    ConnectionParts server;
    server.Host = PgTestServer::SocketFolder();
    server.Database = QStringLiteral("postgres");
    PgTestServer::Administer(ServerConnectionTextFor(server),
                             {QStringLiteral("DO $$ BEGIN CREATE ROLE keeper LOGIN PASSWORD '%1'; "
                                             "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
                                  .arg(Password)});
}

} // namespace KeeperRole
