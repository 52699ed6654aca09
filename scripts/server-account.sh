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
# "tester" make only an account whose name is new on the server in any case
# (one that exists is left as it is: "password" gives it a new password; a
# code is one account whatever its case, as Pravolin keeps its files), and
# only with names that Pravolin keeps (Western European letters, digits and
# punctuation: the characters of Windows-1252; no control characters). An
# account whose rows are there without its role (a database put back without
# its roles) gets its role again, its rows kept. "assign" needs both accounts
# to exist already. On success the command says what it did; a refusal says
# what holds the name and a command that works.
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
# The control characters (C0, DEL and the C1 codes), named as an
# administrator knows them; a name holding one is shown with the escapes.
named = {0x09: "a tab", 0x0A: "a newline", 0x0D: "a carriage return", 0x1B: "ESC", 0x7F: "DEL"}
def control(c):
    return ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F
def shown(text):
    return "".join(c.encode("unicode_escape").decode() if control(c) else c for c in text)
refused = False  # characters outside Windows-1252
controls = False
for what, text in zip(sys.argv[1::2], sys.argv[2::2]):
    if any(0xDC80 <= ord(c) <= 0xDCFF for c in text):
        print('server-account.sh: the %s %s is not text in the character set of this terminal (%s).'
              % (what, ascii(text), sys.getfilesystemencoding()), file=sys.stderr)
        refused = True
        continue
    found = []
    for c in text:
        if control(c) and c not in found:
            found.append(c)
    if found:
        print('server-account.sh: the %s "%s" holds %s.'
              % (what, shown(text), ", ".join("%s (U+%04X)" % (named.get(ord(c), "a control character"), ord(c))
                                             for c in found)), file=sys.stderr)
        controls = True
        continue
    others = []
    for c in text:
        if not kept(c) and c not in others:
            others.append(c)
    if others:
        print('server-account.sh: the %s "%s" holds characters that Pravolin cannot keep: %s.'
              % (what, text, ", ".join('"%s" (U+%04X)' % (c, ord(c)) for c in others)), file=sys.stderr)
        refused = True
if controls:
    print("Pravolin shows each of an account's names on one line of its own: it takes no control character in them"
          " (a newline, a tab, ESC, DEL)." + ("" if refused else " Nothing was changed."), file=sys.stderr)
if refused:
    print("Pravolin keeps only Western European letters, digits and punctuation (the characters of Windows-1252):"
          " it refuses an account name with other characters at every Sign In, and shows \"?\" for them in a last"
          " or first name. Nothing was changed.", file=sys.stderr)
if refused or controls:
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
sep=$'\x1f'
# A word for the shell, as the administrator would type it: in single quotes
# unless it is plain.
word() {
  case "$1" in
    ""|*[!A-Za-z0-9_./:@%+=,-]*) printf "'%s'" "${1//\'/\'\\\'\'}" ;;
    *) printf '%s' "$1" ;;
  esac
}
# "1 session", "2 sessions".
counted() { if [ "$1" = 1 ]; then printf '1 %s' "$2"; else printf '%s %ss' "$1" "$2"; fi; }

# What holds the code $1 on the server in any case (a code is one account
# whatever its case: the program keeps an account's files under it in
# capitals): a line per holder, the code itself first, each with its kind,
# its name, a listener's last and first name and a count, split by $sep. The
# kinds: listener, tester, other (a role that is no account: a superuser,
# another program's role), lonerole (a listener's role without its account
# row), lonerow (a listener's row without its role: its count is its
# sessions) and lonetester (the listeners given to a tester whose role is
# gone: its count).
holders() {
  "${psql[@]}" -At -F "$sep" -v a="$1" 2>/dev/null <<'SQL' || true
SELECT h.kind, h.name, h.lastname, h.firstname, h.count FROM (
    SELECT CASE WHEN r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR r.rolbypassrls
                THEN 'other'
                WHEN pg_catalog.pg_has_role(r.oid, 'pravolin_listener', 'MEMBER')
                THEN CASE WHEN a.accountid IS NULL THEN 'lonerole' ELSE 'listener' END
                WHEN pg_catalog.pg_has_role(r.oid, 'pravolin_tester', 'MEMBER') THEN 'tester'
                ELSE 'other' END AS kind,
           r.rolname::text AS name, coalesce(a.lastname, '') AS lastname, coalesce(a.firstname, '') AS firstname,
           0::bigint AS count
      FROM pg_catalog.pg_roles r LEFT JOIN pravolin.account a ON a.accountid = r.rolname::text
     WHERE pravolin.account_key(r.rolname::text) = pravolin.account_key(:'a')
    UNION ALL
    SELECT 'lonerow', a.accountid, a.lastname, a.firstname,
           (SELECT count(*) FROM pravolin.session s WHERE s.accountid = a.accountid)
      FROM pravolin.account a
     WHERE pravolin.account_key(a.accountid) = pravolin.account_key(:'a')
       AND NOT EXISTS (SELECT FROM pg_catalog.pg_roles r WHERE r.rolname::text = a.accountid)
    UNION ALL
    SELECT 'lonetester', t.tester, '', '', count(*) FROM pravolin.tester_listener t
     WHERE pravolin.account_key(t.tester) = pravolin.account_key(:'a')
       AND NOT EXISTS (SELECT FROM pg_catalog.pg_roles r WHERE r.rolname::text = t.tester)
     GROUP BY t.tester) h
 ORDER BY h.name <> :'a', h.name;
SQL
}

# The holder (kind, name, last, first, count: the fields of one line of
# `holders`) told in a few words.
held_by() {
  case "$1" in
    listener) printf 'the listener account %s (%s, %s)' "$2" "$3" "$4" ;;
    tester) printf 'the tester account %s' "$2" ;;
    lonerole) printf "a listener's role %s without its account row" "$2" ;;
    lonerow) printf 'the listener account %s (%s, %s), whose role is gone' "$2" "$3" "$4" ;;
    lonetester) printf 'the tester account %s, whose role is gone' "$2" ;;
    *) printf 'the role %s of the server, which is no Pravolin account' "$2" ;;
  esac
}
# A command that works on that holder, for the end of a message.
works_on() {
  case "$1" in
    listener|tester) printf '; to give %s a new password: %s password %s' "$2" "$full_form" "$(word "$2")" ;;
    lonerow) printf '; to make the role of %s again, keeping its row and sessions: %s listener %s %s %s' \
                    "$2" "$full_form" "$(word "$2")" "$(word "$3")" "$(word "$4")" ;;
    lonetester) printf '; to make the role of %s again, keeping its listeners: %s tester %s' \
                       "$2" "$full_form" "$(word "$2")" ;;
  esac
}
# Why a row or a role is there without the other.
restored="as a database put back without its roles leaves it"
lone_role() {
  echo "$me: $1 is a listener's role $where without its account row (as a database put back from a backup" \
       "made before the account leaves it): no one can sign in to Pravolin with it, and nothing was changed." \
       "To make the account anew, remove that role first, as the administrator:" \
       "psql -h $(word "$host") -p $(word "$port") -U $(word "$admin") -d $(word "$db")" \
       "-c $(word "DROP ROLE \"${1//\"/\"\"}\""), then: $full_form listener $(word "$1") LASTNAME FIRSTNAME" >&2
}

# Tells why the account $2 cannot be made as a $1 (listener or tester), or
# has no password to set ($1: password), from what holds its code now; false
# when nothing explains it.
explain() {
  local what="$1" code="$2" kind name last first count lines
  lines="$(holders "$code")"
  [ -n "$lines" ] || return 1
  IFS="$sep" read -r kind name last first count <<<"${lines%%$'\n'*}"
  if [ "$name" = "$code" ]; then
    case "$what:$kind" in
      listener:listener)
        echo "$me: the listener account $code ($last, $first) exists already $where: nothing of it was changed" \
             "(its names and its password are as they were). To give it a new password: $full_form password" \
             "$(word "$code")" >&2
        return 0 ;;
      tester:tester)
        echo "$me: the tester account $code exists already $where: nothing of it was changed (its password is" \
             "as it was). To give it a new password: $full_form password $(word "$code")" >&2
        return 0 ;;
      tester:listener)
        echo "$me: $code is the listener account $code ($last, $first) $where already: nothing was changed." \
             "A tester needs a name that no listener has: $full_form tester NAME (another name); to let a tester" \
             "read the results of $code: $full_form assign TESTER $(word "$code")" >&2
        return 0 ;;
      listener:tester)
        echo "$me: $code is the tester account $code $where already: nothing was changed. A listener needs a" \
             "name that no tester has: $full_form listener NAME LASTNAME FIRSTNAME (another name); to give the" \
             "tester a new password: $full_form password $(word "$code")" >&2
        return 0 ;;
      listener:other|tester:other)
        echo "$me: $code is a role of the server $where that is no Pravolin account (a superuser, or another" \
             "program's role): nothing was changed. Give the account a name of its own: $full_form" \
             "$(form_of "$what")" >&2
        return 0 ;;
      listener:lonerole|tester:lonerole)
        lone_role "$code"
        return 0 ;;
      tester:lonerow|password:lonerow)
        echo "$me: $code is the listener account $code ($last, $first) $where, whose role is gone (its row and" \
             "its $(counted "$count" session) are there, $restored so): it has no password, and nothing was" \
             "changed. To make its role again with a password, keeping its row and sessions: $full_form" \
             "listener $(word "$code") $(word "$last") $(word "$first")" >&2
        return 0 ;;
      listener:lonetester|password:lonetester)
        echo "$me: $code is the tester account $code $where, whose role is gone (it is still given" \
             "$(counted "$count" listener), $restored so): it has no password, and nothing was changed. To make" \
             "its role again with a password, keeping its listeners: $full_form tester $(word "$code")" >&2
        return 0 ;;
    esac
  fi
  # The code itself explains nothing: the first holder in another case does.
  while IFS="$sep" read -r kind name last first count; do
    [ "$name" != "$code" ] || continue
    if [ "$what" = password ]; then
      echo "$me: there is no account $code $where, but there is $(held_by "$kind" "$name" "$last" "$first")," \
           "a code that differs only in case: nothing was changed$(works_on "$kind" "$name" "$last" "$first")." >&2
    else
      echo "$me: the name $code is held $where in another case, by $(held_by "$kind" "$name" "$last" "$first"):" \
           "Pravolin keeps an account's files (saved training states, report files) under its code whatever its" \
           "case, so the two would share them. Nothing was changed. Give the new account a code of its own:" \
           "$full_form $(form_of "$what")$(works_on "$kind" "$name" "$last" "$first")." >&2
    fi
    return 0
  done <<<"$lines"
  return 1
}

# After a making that failed (its messages in $failed): says in these words
# what holds the code (the account itself, made before or by another making
# of the same moment, or another in another case), else passes the server's
# message on. $1: listener or tester, $2: the account.
not_made() {
  explain "$1" "$2" || cat "$failed" >&2
  exit 1
}
case "$what" in
  listener)
    made="$({ echo "SELECT pravolin.add_listener(:'a', :'l', :'f');"; set_password a; } |
      "${psql[@]}" -1 -At -v a="$1" -v l="$2" -v f="$3" 2>"$failed")" || not_made listener "$1"
    if [ "$made" = "made again" ]; then
      IFS="$sep" read -r last first count < <("${psql[@]}" -At -F "$sep" -v a="$1" <<'SQL'
SELECT a.lastname, a.firstname, (SELECT count(*) FROM pravolin.session s WHERE s.accountid = a.accountid)
  FROM pravolin.account a WHERE a.accountid = :'a';
SQL
)
      unused=""
      [ "$last" = "$2" ] && [ "$first" = "$3" ] || unused=" (The names given, $2, $3, were not used: the row keeps its own.)"
      echo "Made the role of the listener account $1 again, with its password, $where: its row ($last, $first)" \
           "and its $(counted "$count" session) were kept as they were.$unused"
    else
      echo "Made the listener account $1 ($2, $3) with its password $where."
    fi
    ;;
  tester)
    made="$({ echo "SELECT pravolin.add_tester(:'t');"; set_password t; } |
      "${psql[@]}" -1 -At -v t="$1" 2>"$failed")" || not_made tester "$1"
    if [ "$made" = "made again" ]; then
      count="$("${psql[@]}" -At -v t="$1" <<'SQL'
SELECT count(*) FROM pravolin.tester_listener t WHERE t.tester = :'t';
SQL
)"
      echo "Made the role of the tester account $1 again, with its password, $where: it still reads the results" \
           "of the $(counted "$count" listener) given to it."
    else
      echo "Made the tester account $1 with its password $where."
    fi
    ;;
  assign)
    "${psql[@]}" -v t="$1" -v a="$2" >/dev/null <<'SQL'
SELECT pravolin.assign_listener(:'t', :'a');
SQL
    echo "The tester $1 now reads the results of the listener $2 $where."
    ;;
  password)
    # Only a role has a password: a code without one is told what it is.
    role="$("${psql[@]}" -At -v a="$1" <<'SQL'
SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = :'a';
SQL
)"
    if [ -z "$role" ]; then
      explain password "$1" ||
        echo "$me: there is no account $1 $where: nothing was changed. To make one: $full_form" \
             "listener $(word "$1") LASTNAME FIRSTNAME, or: $full_form tester $(word "$1")" >&2
      exit 1
    fi
    set_password a | "${psql[@]}" -1 -v a="$1" >/dev/null
    echo "Set a new password for the account $1 $where."
    ;;
esac
