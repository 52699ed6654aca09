#!/usr/bin/env bash
# Sets up (or brings up to date) the clinic's central Pravolin server: creates
# the database when it is missing and applies resources/server/pravolin_server.sql
# in one transaction. Safe to run again at any time; it never drops data, and
# it waits for no connection of a listener's for more than a few seconds.
#
#   scripts/server-setup.sh [connection options]
#
# The admin role must be a superuser (default: postgres). The server's
# pg_hba.conf must let the listeners in with scram-sha-256, for example
#   hostssl pravolin +pravolin_listener,+pravolin_tester 192.0.2.0/24 scram-sha-256
# and password_encryption must be scram-sha-256 (the default of PostgreSQL 14+).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
me=server-setup.sh
. "$top/scripts/server-options.sh"
[ ${#rest[@]} -eq 0 ] || { echo "unknown option: ${rest[0]} (--help lists them)" >&2; exit 2; }
# The database may not be there yet.
reach_server postgres
exists="$("${psql[@]}" -d "$(dsn postgres)" -At -v db="$db" <<'SQL'
SELECT count(*) FROM pg_database WHERE datname = :'db';
SQL
)"
if [ "$exists" = "0" ]; then
  "${psql[@]}" -d "$(dsn postgres)" -v db="$db" <<'SQL'
CREATE DATABASE :"db" ENCODING 'UTF8' TEMPLATE template0;
SQL
fi

# The schema goes in as one transaction that waits at most half a second for
# any lock (below the 1 s after which the server looks for deadlocks, and the
# 2 s that the accounts' statements wait), so that the statements of the
# program queued behind it meanwhile are not failed. After the first two
# tries (the program's own statements end by themselves), a watcher on a
# connection of its own ends every connection of a listener or tester that
# holds a lock the set-up has waited for more than 0.2 s (or waits for it
# ahead of the set-up), however short its statements and however young its
# transaction, and says whose it was; between tries, a listener's or
# tester's transaction prepared for a two-phase commit more than 2 s ago is
# rolled back. Connections of superusers and other roles are never ended:
# when they still hold the locks after all tries, the set-up names them and
# gives up, having changed nothing.
messages="$(mktemp)"; watched="$(mktemp)"; kept="$(mktemp)"
trap 'rm -f "$messages" "$watched" "$kept"' EXIT
# The set-up's own connection, told from every other by its name and role.
tag="pravolin-setup-$$-$RANDOM$RANDOM"
# One look of the watcher: the connections that hold up the set-up's waiting
# connection, the listeners' and testers' among them ended, the others named.
# (The roles pravolin_listener and pravolin_tester may not exist yet.)
watch_sql="$(cat <<'SQL'
WITH waiting AS (
    SELECT DISTINCT l.pid
      FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid
     WHERE a.application_name = :'tag' AND a.usename = :'admin' AND a.datname = :'db' AND NOT l.granted
       AND l.waitstart < pg_catalog.clock_timestamp() - interval '200 milliseconds'),
holders AS MATERIALIZED (
    SELECT DISTINCT a.pid, coalesce(a.usename::text, a.backend_type) AS who, a.xact_start, r.rolsuper,
           CASE WHEN NOT r.rolsuper THEN
               (SELECT pg_catalog.substr(g.rolname, 10) FROM pg_catalog.pg_roles g
                 WHERE g.rolname IN ('pravolin_listener', 'pravolin_tester')
                   AND pg_catalog.pg_has_role(r.oid, g.oid, 'MEMBER') ORDER BY g.rolname LIMIT 1) END AS kind
      FROM waiting w CROSS JOIN LATERAL pg_catalog.unnest(pg_catalog.pg_blocking_pids(w.pid)) AS b(pid)
      JOIN pg_catalog.pg_stat_activity a ON a.pid = b.pid
      LEFT JOIN pg_catalog.pg_roles r ON r.oid = a.usesysid)
SELECT CASE WHEN h.kind IS NOT NULL AND pg_catalog.pg_terminate_backend(h.pid)
            THEN pg_catalog.format('ended server-setup.sh: ended the connection of %s (process %s), a %s, which'
                                   ' held a lock that the set-up waited for (its transaction began at %s).', h.who,
                                   h.pid, h.kind, pg_catalog.date_trunc('second', h.xact_start))
            ELSE pg_catalog.format('kept %s (process %s%s)', h.who, h.pid,
                                   CASE WHEN h.rolsuper THEN ', a superuser' ELSE '' END) END
  FROM holders h;
SQL
)"
# Looks every 0.1 s while the set-up's psql (process $1) runs.
watch() {
  while kill -0 "$1" 2>/dev/null; do printf '%s\n' "$watch_sql"; sleep 0.1; done |
    "${psql[@]}" -d "$(dsn "$db")" -At -v ON_ERROR_STOP=0 -v tag="$tag" -v admin="$admin" -v db="$db" >"$watched" 2>/dev/null
}
end_prepared() {
  "${psql[@]}" -d "$(dsn "$db")" -At -v db="$db" <<'SQL'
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
  PGAPPNAME="$tag" PGOPTIONS="$PGOPTIONS -c lock_timeout=500" "${psql[@]}" -d "$(dsn "$db")" -1 -v VERBOSITY=verbose \
    -f "$top/resources/server/pravolin_server.sql" 2>"$messages" &
  apply=$!
  watcher=""
  if [ "$try" -ge 3 ]; then
    watch "$apply" &
    watcher=$!
  fi
  status=0
  wait "$apply" || status=$?
  if [ -n "$watcher" ]; then
    wait "$watcher" || true
    sed -n 's/^ended //p' "$watched" >&2
    sed -n 's/^kept //p' "$watched" >>"$kept"
  fi
  if [ "$status" -eq 0 ]; then
    echo "The Pravolin schema and roles are in place in $db on $host:$port."
    exit 0
  fi
  # Any other failure is the administrator's to see; nothing was changed.
  if ! grep -q -E '(ERROR|FATAL): +(55P03|40P01):' "$messages"; then
    cat "$messages" >&2
    exit 1
  fi
  [ "$try" -lt 3 ] || end_prepared >&2 || true
  sleep 0.5
done
cat "$messages" >&2
others="$(sort -u "$kept" | paste -sd ';' - | sed 's/;/; /g')"
if [ -n "$others" ]; then
  echo "server-setup.sh: connections that are not of listeners or testers, which the set-up never ends, held the" \
       "locks that it needs through $tries tries: $others. Nothing was changed; please run it again when they are" \
       "closed." >&2
else
  echo "server-setup.sh: the locks that the set-up needs were held through $tries tries by transactions that are" \
       "not of listeners or testers (prepared ones, or connections of superusers or other roles); nothing was" \
       "changed. Please run it again when they are closed." >&2
fi
exit 1
