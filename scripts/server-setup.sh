#!/usr/bin/env bash
# Sets up (or brings up to date) the clinic's central Pravolin server: creates
# the database when it is missing and applies resources/server/pravolin_server.sql
# in one transaction. Safe to run again at any time; it never drops data, and
# it waits for no connection of a listener's for more than a few seconds.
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

# The schema goes in as one transaction that waits at most half a second for
# any lock (below the 1 s after which the server looks for deadlocks, and the
# 2 s that the accounts' statements wait), so that the statements of the
# program queued behind it meanwhile are not failed. When a lock is still
# held after a few tries, the listener and tester connections that have kept
# a transaction open for more than 2 s are ended (the program keeps none open
# that long), and their transactions prepared for a two-phase commit more than
# 2 s ago are rolled back, saying whose they were, and the set-up goes on.
messages="$(mktemp)"
trap 'rm -f "$messages"' EXIT
end_holders() {
  "${psql[@]}" -d "$db" -At -v db="$db" <<'SQL'
-- The connections are chosen first, and only those are ended.
WITH holders AS MATERIALIZED (
    SELECT a.pid, a.usename, a.xact_start
      FROM pg_catalog.pg_stat_activity a JOIN pg_catalog.pg_roles r ON r.oid = a.usesysid
     WHERE a.datname = :'db' AND a.pid <> pg_catalog.pg_backend_pid() AND NOT r.rolsuper
       AND a.xact_start < pg_catalog.now() - interval '2 seconds'
       AND EXISTS (SELECT FROM pg_catalog.pg_roles g WHERE g.rolname IN ('pravolin_listener', 'pravolin_tester')
                   AND pg_catalog.pg_has_role(r.oid, g.oid, 'MEMBER')))
SELECT pg_catalog.format('server-setup.sh: ended the connection of %s (process %s), which had kept a'
                         ' transaction open since %s and held up the set-up.', h.usename, h.pid,
                         pg_catalog.date_trunc('second', h.xact_start))
  FROM holders h WHERE pg_catalog.pg_terminate_backend(h.pid);
-- A transaction prepared for a two-phase commit (where the server allows
-- them) holds its locks without a connection: it is rolled back.
CREATE TEMPORARY VIEW held_prepared AS
    SELECT p.gid, p.owner, p.prepared
      FROM pg_catalog.pg_prepared_xacts p JOIN pg_catalog.pg_roles r ON r.rolname = p.owner
     WHERE p.database = :'db' AND NOT r.rolsuper AND p.prepared < pg_catalog.now() - interval '2 seconds'
       AND EXISTS (SELECT FROM pg_catalog.pg_roles g WHERE g.rolname IN ('pravolin_listener', 'pravolin_tester')
                   AND pg_catalog.pg_has_role(r.oid, g.oid, 'MEMBER'));
SELECT pg_catalog.format('server-setup.sh: rolled back the transaction %L that %s had prepared at %s and that'
                         ' held up the set-up.', h.gid, h.owner, pg_catalog.date_trunc('second', h.prepared))
  FROM pg_temp.held_prepared h;
SELECT pg_catalog.format('ROLLBACK PREPARED %L', h.gid) FROM pg_temp.held_prepared h
\gexec
SQL
}
tries=20
for try in $(seq 1 "$tries"); do
  if PGOPTIONS="$PGOPTIONS -c lock_timeout=500" "${psql[@]}" -d "$db" -1 -v VERBOSITY=verbose \
       -f "$top/resources/server/pravolin_server.sql" 2>"$messages"; then
    echo "The Pravolin schema and roles are in place in $db on $host:$port."
    exit 0
  fi
  # Any other failure is the administrator's to see; nothing was changed.
  if ! grep -q -E '(ERROR|FATAL): +(55P03|40P01):' "$messages"; then
    cat "$messages" >&2
    exit 1
  fi
  [ "$try" -lt 3 ] || end_holders >&2 || true
  sleep 0.5
done
cat "$messages" >&2
echo "server-setup.sh: other connections (not of listeners or testers) held the locks that the set-up needs" \
     "through $tries tries; nothing was changed. Please run it again when they are closed." >&2
exit 1
