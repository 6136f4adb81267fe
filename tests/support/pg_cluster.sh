#!/bin/sh
# A private PostgreSQL server for the tests: its own cluster in a temporary
# folder, reached only through a Unix socket in that folder (no TCP port).
#
#   pg_cluster.sh start STATE   starts it and writes the socket folder to STATE
#   pg_cluster.sh restart STATE restarts it (fast shutdown), as an administrator would
#   pg_cluster.sh halt STATE    shuts it down (fast), keeping its folder
#   pg_cluster.sh resume STATE  starts it again after halt
#   pg_cluster.sh stop STATE    stops it and removes its folder
#
# The server refuses to run as root, so under root it runs as the postgres
# system user. Role "phonebook" is the superuser; every local role logs in
# without a password except "keeper", who must give one.
set -eu
action=$1
state=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# Starts the cluster of folder $1.
run() {
    as_owner "$bin/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$1' -c fsync=off -c max_connections=200" start >/dev/null ||
        { cat "$1/server.log"; exit 1; }
}

case $action in
start)
    dir=$(mktemp -d /tmp/phonebook-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U phonebook --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log"; exit 1; }
    printf 'local all keeper scram-sha-256\nlocal all all trust\n' >"$dir/hba"
    as_owner cp "$dir/hba" "$dir/data/pg_hba.conf"
    run "$dir"
    printf '%s\n' "$dir" >"$state"
    echo "PostgreSQL for the tests listens in $dir"
    ;;
restart)
    dir=$(cat "$state")
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 restart >/dev/null
    ;;
halt)
    as_owner "$bin/pg_ctl" -D "$(cat "$state")/data" -m fast -w -t 60 stop >/dev/null
    ;;
resume)
    run "$(cat "$state")"
    ;;
stop)
    [ -f "$state" ] || exit 0
    dir=$(cat "$state")
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir" "$state"
    ;;
*)
    echo "usage: $0 start|restart|halt|resume|stop STATE" >&2
    exit 2
    ;;
esac
