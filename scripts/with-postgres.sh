#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL server: a new cluster in a temporary folder, listening
# on a Unix socket in that folder only (no TCP), stopped and deleted when the command ends, also
# when it fails or is interrupted. The command finds the server through ZT_PG_CONNECTION (a
# connection text for the record source) and the usual PGHOST, PGPORT, PGUSER and PGDATABASE.
# The server refuses to run as root: as root it runs as the unprivileged "postgres" account that
# Debian's package creates (or ZT_PG_ACCOUNT).
# Usage: scripts/with-postgres.sh <command> [arguments...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 <command> [arguments...]" >&2; exit 2; }

bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -n "$bindir" ] && [ -x "$bindir/initdb" ] || { echo "with-postgres: no PostgreSQL server installed (Debian package postgresql)" >&2; exit 1; }

dir="$(mktemp -d "${TMPDIR:-/tmp}/zt-pg.XXXXXX")"
run=()
if [ "$(id -u)" -eq 0 ]; then
  account="${ZT_PG_ACCOUNT:-postgres}"
  id "$account" >/dev/null 2>&1 || { echo "with-postgres: no account $account to run the server as" >&2; exit 1; }
  chown "$account" "$dir"
  run=(runuser -u "$account" --)
fi
chmod 700 "$dir"
port=5432
stop() {
  "${run[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM

"${run[@]}" "$bindir/initdb" -D "$dir/data" -U ztpg --auth=trust --no-sync -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
  || { cat "$dir/initdb.log" >&2; exit 1; }
"${run[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $dir -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
  start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
chmod 711 "$dir"  # the socket is reachable; the folder's files stay the server's
"$bindir/psql" -h "$dir" -p "$port" -U ztpg -d postgres -qAtc "CREATE DATABASE zt" >/dev/null

export PGHOST="$dir" PGPORT="$port" PGUSER=ztpg PGDATABASE=zt
export ZT_PG_CONNECTION="Provider=PostgreSQL;Host=$dir;Port=$port;Database=zt;User=ztpg"
echo "with-postgres: PostgreSQL $("$bindir/postgres" --version | awk '{print $3}') on socket $dir/.s.PGSQL.$port"
"$@"
