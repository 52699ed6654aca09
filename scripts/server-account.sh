#!/usr/bin/env bash
# Accounts of the central Pravolin server (run by the clinic's administrator):
#
#   scripts/server-account.sh [connection options] [password source] COMMAND ...
#
#   listener ACCOUNT LASTNAME FIRSTNAME   a listener account
#   tester TESTER                         a tester account
#   assign TESTER ACCOUNT                 the tester reads the listener
#   password ACCOUNT                      (re)sets a password
#
# The password of a new account or of "password" is asked for twice at the
# terminal, unless a password source is given: --password-file FILE or
# --password-stdin (the password is the first line of FILE or of standard
# input); without a terminal and without a source nothing is changed. Only a
# SCRAM verifier of the password is sent to the server. "assign" needs both
# accounts to exist already. On success the command says what it did.
set -euo pipefail
me=server-account.sh
. "$(cd "$(dirname "$0")" && pwd)/server-options.sh"
set -- "${rest[@]}"
usage() { echo "usage: scripts/server-account.sh [connection options] [password source] COMMAND ... (--help tells more)" >&2; exit 2; }
from=""
while [ $# -gt 0 ]; do
  case "$1" in
    --password-file) [ $# -ge 2 ] || usage; from="$2"; shift 2 ;;
    --password-stdin) from="-"; shift ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || usage
psql+=(-d "$(dsn "$db")" -v VERBOSITY=terse)
what="$1"; shift

# The SCRAM-SHA-256 verifier of the first line of standard input, made as
# PostgreSQL makes it (SASLprep, 4096 iterations, a random salt).
scram="$(cat <<'PY'
import base64, hashlib, hmac, os, stringprep, sys, unicodedata
raw = sys.stdin.buffer.readline().rstrip(b"\n").rstrip(b"\r")
if not raw:
    sys.exit("server-account.sh: the password is empty; nothing was changed.")
def saslprep(b):
    # A password that SASLprep refuses is used as it is, as the server does.
    try:
        s = b.decode("utf-8")
    except UnicodeDecodeError:
        return b
    s = "".join(" " if stringprep.in_table_c12(c) else c for c in s if not stringprep.in_table_b1(c))
    s = unicodedata.normalize("NFKC", s)
    banned = (stringprep.in_table_a1, stringprep.in_table_c12, stringprep.in_table_c21_c22, stringprep.in_table_c3,
              stringprep.in_table_c4, stringprep.in_table_c5, stringprep.in_table_c6, stringprep.in_table_c7,
              stringprep.in_table_c8, stringprep.in_table_c9)
    if not s or any(f(c) for c in s for f in banned):
        return b
    if any(stringprep.in_table_d1(c) for c in s) and (
            any(stringprep.in_table_d2(c) for c in s)
            or not (stringprep.in_table_d1(s[0]) and stringprep.in_table_d1(s[-1]))):
        return b
    return s.encode("utf-8")
salt, rounds = os.urandom(16), 4096
salted = hashlib.pbkdf2_hmac("sha256", saslprep(raw), salt, rounds)
stored = hashlib.sha256(hmac.new(salted, b"Client Key", "sha256").digest()).digest()
server = hmac.new(salted, b"Server Key", "sha256").digest()
b64 = lambda v: base64.b64encode(v).decode()
print("SCRAM-SHA-256$%d:%s$%s:%s" % (rounds, b64(salt), b64(stored), b64(server)))
PY
)"

# Reads the password before anything is changed on the server: from the file
# or standard input when asked to, else at the terminal (psql's \password).
new_password() {
  if [ "$from" = "-" ]; then
    PV_VERIFIER="$(python3 -c "$scram")"
  elif [ -n "$from" ]; then
    [ -r "$from" ] || { echo "server-account.sh: cannot read the password file $from; nothing was changed." >&2; exit 2; }
    PV_VERIFIER="$(python3 -c "$scram" <"$from")"
  elif ! { : </dev/tty; } 2>/dev/null; then
    echo "server-account.sh: there is no terminal to ask for the password; nothing was changed." >&2
    echo "Give the password with --password-file FILE or --password-stdin (its first line)." >&2
    exit 2
  fi
  export PV_VERIFIER="${PV_VERIFIER:-}"
}
# The psql lines that set the password of the role named by psql variable $1.
set_password() {
  if [ -n "$from" ]; then
    printf '\\getenv v PV_VERIFIER\nALTER ROLE :"%s" PASSWORD :'"'"'v'"'"';\n' "$1"
  else
    printf '\\password :"%s"\n' "$1"
  fi
}

case "$what" in
  listener) [ $# -eq 3 ] || { echo "listener ACCOUNT LASTNAME FIRSTNAME" >&2; exit 2; } ;;
  tester) [ $# -eq 1 ] || { echo "tester TESTER" >&2; exit 2; } ;;
  assign) [ $# -eq 2 ] || { echo "assign TESTER ACCOUNT" >&2; exit 2; } ;;
  password) [ $# -eq 1 ] || { echo "password ACCOUNT" >&2; exit 2; } ;;
  *) echo "unknown command: $what (--help lists them)" >&2; exit 2 ;;
esac
[ "$what" = assign ] || new_password
reach_server "$db"
where="in $db on $host:$port"
case "$what" in
  listener)
    { echo "SELECT pravolin.add_listener(:'a', :'l', :'f');"; set_password a; } |
      "${psql[@]}" -1 -v a="$1" -v l="$2" -v f="$3" >/dev/null
    echo "Made the listener account $1 ($2, $3) with its password $where."
    ;;
  tester)
    { echo "SELECT pravolin.add_tester(:'t');"; set_password t; } | "${psql[@]}" -1 -v t="$1" >/dev/null
    echo "Made the tester account $1 with its password $where."
    ;;
  assign)
    "${psql[@]}" -v t="$1" -v a="$2" >/dev/null <<'SQL'
SELECT pravolin.assign_listener(:'t', :'a');
SQL
    echo "The tester $1 now reads the results of the listener $2 $where."
    ;;
  password)
    set_password a | "${psql[@]}" -1 -v a="$1" >/dev/null
    echo "Set a new password for the account $1 $where."
    ;;
esac
