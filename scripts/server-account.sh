#!/usr/bin/env bash
# Accounts of the central Pravolin server (run by the clinic's administrator):
#
#   scripts/server-account.sh listener ACCOUNT LASTNAME FIRSTNAME   a listener account
#   scripts/server-account.sh tester TESTER                         a tester account
#   scripts/server-account.sh assign TESTER ACCOUNT                 the tester reads the listener
#   scripts/server-account.sh password ACCOUNT                      (re)sets a password
#
# Connection options as for server-setup.sh (--host, --port, --database,
# --admin) go first. New accounts and "password" ask for the password twice;
# psql sends only its SCRAM verifier to the server.
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/server-options.sh"
set -- "${rest[@]}"
[ $# -ge 2 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
psql+=(-d "$db")
what="$1"; shift
case "$what" in
  listener)
    [ $# -eq 3 ] || { echo "listener ACCOUNT LASTNAME FIRSTNAME" >&2; exit 2; }
    "${psql[@]}" -v a="$1" -v l="$2" -v f="$3" <<'SQL'
SELECT pravolin.add_listener(:'a', :'l', :'f');
\password :"a"
SQL
    ;;
  tester)
    [ $# -eq 1 ] || { echo "tester TESTER" >&2; exit 2; }
    "${psql[@]}" -v t="$1" <<'SQL'
SELECT pravolin.add_tester(:'t');
\password :"t"
SQL
    ;;
  assign)
    [ $# -eq 2 ] || { echo "assign TESTER ACCOUNT" >&2; exit 2; }
    "${psql[@]}" -v t="$1" -v a="$2" <<'SQL'
SELECT pravolin.assign_listener(:'t', :'a');
SQL
    ;;
  password)
    [ $# -eq 1 ] || { echo "password ACCOUNT" >&2; exit 2; }
    "${psql[@]}" -v a="$1" <<'SQL'
\password :"a"
SQL
    ;;
  *) echo "unknown command: $what" >&2; exit 2 ;;
esac
