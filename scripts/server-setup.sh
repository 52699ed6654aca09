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
. "$top/scripts/server-options.sh"
[ ${#rest[@]} -eq 0 ] || { echo "unknown option: ${rest[0]}" >&2; exit 2; }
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
