#!/usr/bin/env bash
# Sets up (or brings up to date) the clinic's central Pravolin server: creates
# the database when it is missing and applies resources/server/pravolin_server.sql
# in one transaction. Safe to run again at any time; it never drops data.
#
#   scripts/server-setup.sh [--host HOST] [--port PORT] [--database NAME] [--admin ROLE]
#
# The admin role must be a superuser (default: postgres). The server's
# pg_hba.conf must let the listeners in with scram-sha-256, for example
#   hostssl pravolin all 0.0.0.0/0 scram-sha-256
# and password_encryption must be scram-sha-256 (the default of PostgreSQL 14+).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
host="${PGHOST:-localhost}"; port="${PGPORT:-5432}"; db="pravolin"; admin="postgres"
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --database) db="$2"; shift 2 ;;
    --admin) admin="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
psql=(psql -X -q -v ON_ERROR_STOP=1 -h "$host" -p "$port" -U "$admin")
exists="$("${psql[@]}" -d postgres -At -v db="$db" <<'SQL'
SELECT count(*) FROM pg_database WHERE datname = :'db';
SQL
)"
if [ "$exists" = "0" ]; then
  "${psql[@]}" -d postgres -v db="$db" <<'SQL'
CREATE DATABASE :"db" ENCODING 'UTF8' TEMPLATE template0;
SQL
fi
"${psql[@]}" -d "$db" -1 -f "$top/resources/server/pravolin_server.sql"
echo "The Pravolin schema and roles are in place in $db on $host:$port."
