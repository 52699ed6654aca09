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
# SCRAM verifier of the password is sent to the server. "listener" and
# "tester" make only an account whose name is new on the server (one that
# exists is left as it is: "password" gives it a new password), and only with
# names that Pravolin keeps (Western European letters, digits and
# punctuation: the characters of Windows-1252). "assign" needs both accounts
# to exist already. On success the command says what it did.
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
# Options go before the command: one given after it (or a connection option
# after the password source) is told so, rather than taken for a name.
commands="listener ACCOUNT LASTNAME FIRSTNAME|tester TESTER|assign TESTER ACCOUNT|password ACCOUNT"
form_of() {
  local f
  IFS='|' read -r -a forms <<<"$commands"
  for f in "${forms[@]}"; do [ "${f%% *}" != "$1" ] || { printf '%s' "$f"; return; }; done
  printf 'COMMAND ...'
}
full_form="scripts/server-account.sh [connection options] [password source]"
for word in "$@"; do
  case "$word" in
    --host|--port|--database|--admin|--root-certificate|--unverified-tls|--help|--password-file|--password-stdin)
      if [ "$word" = "${1:-}" ]; then
        echo "$me: the option $word comes after the password source; the connection options go before it:" \
             "$full_form COMMAND ... Nothing was changed." >&2
      else
        echo "$me: the option $word comes after the command $1; options go before the command:" \
             "$full_form $(form_of "$1"). Nothing was changed." >&2
      fi
      exit 2 ;;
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

# The names of an account to be made, checked as the program checks what is
# typed at its Sign In: it keeps its text in Windows-1252, so a character
# outside it would make an account that no one can sign in to (or names
# shown with "?"). Arguments: pairs of what the text is and the text.
keepable="$(cat <<'PY'
import sys
# 0x80..0x9F of Windows-1252; the five codes it leaves undefined stand for the
# control characters of the same number, as in the program.
high = ("\u20ac\x81\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\x8d\u017d\x8f"
        "\x90\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\x9d\u017e\u0178")
def kept(c):
    return ord(c) < 0x80 or 0xA0 <= ord(c) <= 0xFF or c in high
refused = False
for what, text in zip(sys.argv[1::2], sys.argv[2::2]):
    if any(0xDC80 <= ord(c) <= 0xDCFF for c in text):
        print('server-account.sh: the %s %s is not text in the character set of this terminal (%s).'
              % (what, ascii(text), sys.getfilesystemencoding()), file=sys.stderr)
        refused = True
        continue
    others = []
    for c in text:
        if not kept(c) and c not in others:
            others.append(c)
    if others:
        print('server-account.sh: the %s "%s" holds characters that Pravolin cannot keep: %s.'
              % (what, text, ", ".join('"%s" (U+%04X)' % (c, ord(c)) for c in others)), file=sys.stderr)
        refused = True
if refused:
    print("Pravolin keeps only Western European letters, digits and punctuation (the characters of Windows-1252):"
          " it refuses an account name with other characters at every Sign In, and shows \"?\" for them in a last"
          " or first name. Nothing was changed.", file=sys.stderr)
    sys.exit(2)
PY
)"

case "$what" in
  listener) [ $# -eq 3 ] || { echo "usage: $full_form $(form_of listener)" >&2; exit 2; }
            python3 -c "$keepable" "account name" "$1" "last name" "$2" "first name" "$3" ;;
  tester) [ $# -eq 1 ] || { echo "usage: $full_form $(form_of tester)" >&2; exit 2; }
          python3 -c "$keepable" "account name" "$1" ;;
  assign) [ $# -eq 2 ] || { echo "usage: $full_form $(form_of assign)" >&2; exit 2; } ;;
  password) [ $# -eq 1 ] || { echo "usage: $full_form $(form_of password)" >&2; exit 2; } ;;
  *) echo "unknown command: $what (--help lists them)" >&2; exit 2 ;;
esac
[ "$what" = assign ] || new_password
reach_server "$db"
where="in $db on $host:$port"
failed="$(mktemp)"
trap 'rm -f "$failed"' EXIT
# After a making that failed (its messages in $failed): when the account
# exists (the server's function refused to make it again, or another making
# of the same name came first), says so with what it holds, else passes the
# server's message on. $1: listener or tester, $2: the account.
not_made() {
  local held
  if [ "$1" = listener ]; then
    held="$("${psql[@]}" -At -v a="$2" 2>/dev/null <<'SQL' || true
SELECT '(' || lastname || ', ' || firstname || ')' FROM pravolin.account WHERE accountid = :'a';
SQL
)"
  else
    held="$("${psql[@]}" -At -v t="$2" 2>/dev/null <<'SQL' || true
SELECT 'a tester' FROM pg_catalog.pg_roles r
 WHERE r.rolname = :'t' AND pg_catalog.pg_has_role(r.oid, 'pravolin_tester', 'MEMBER');
SQL
)"
  fi
  if [ -n "$held" ]; then
    local shown="$2"
    [ "$1" = tester ] || shown="$2 $held"
    local kept="its password is as it was"
    [ "$1" = tester ] || kept="its names and its password are as they were"
    echo "$me: the $1 account $shown exists already $where: nothing of it was changed ($kept)." \
         "To give it a new password: $full_form password $2" >&2
  else
    cat "$failed" >&2
  fi
  exit 1
}
case "$what" in
  listener)
    { echo "SELECT pravolin.add_listener(:'a', :'l', :'f');"; set_password a; } |
      "${psql[@]}" -1 -v a="$1" -v l="$2" -v f="$3" >/dev/null 2>"$failed" || not_made listener "$1"
    echo "Made the listener account $1 ($2, $3) with its password $where."
    ;;
  tester)
    { echo "SELECT pravolin.add_tester(:'t');"; set_password t; } |
      "${psql[@]}" -1 -v t="$1" >/dev/null 2>"$failed" || not_made tester "$1"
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
