# Connection options of the server scripts, sourced by them after they set
# `me` (the script's name): --host, --port, --database and --admin (a
# superuser) set host, port, db and admin, --root-certificate and
# --unverified-tls say how the server is checked, --help prints the script's
# own head comment and these options; the remaining arguments are left in
# `rest`. `dsn NAME` gives the connection string of database NAME, and
# `reach_server NAME` makes sure, before anything is sent that matters, that the
# server is the one meant and that the superuser gets in, asking for the
# password at the terminal when nothing else gives it.
connection_help="$(cat <<'TEXT'
Connection options (before the command's own):
  --host HOST              the server: its host name as its certificate names it,
                           or the folder of its Unix socket on the server's own
                           machine (default: PGHOST, else /var/run/postgresql)
  --port PORT              default: PGPORT, else 5432
  --database NAME          default: pravolin
  --admin ROLE             a superuser (default: postgres)
  --root-certificate FILE  the clinic's root certificate, which signed the
                           server's certificate, in PEM (default: PGSSLROOTCERT,
                           else ~/.postgresql/root.crt of HOME, as libpq takes it)
  --unverified-tls         take the TLS of a server whose certificate is not
                           checked (any machine answering at HOST may then
                           take part in the sign-in and guess the password
                           offline); without it, a server reached over the
                           network must prove by its certificate that it is
                           the clinic's, and one that offers no TLS gets
                           nothing
  --help                   this text

Over the network the superuser signs in by SCRAM with channel binding only: a
server that asks for the password in clear text or as an MD5 hash gets none.
The password is libpq's own (PGPASSWORD, or the pgpass file: ~/.pgpass or
PGPASSFILE, a plain file of mode 0600); when those give none, it is
asked for once at the terminal, and without a terminal the script stops
before changing anything.
TEXT
)"
host="${PGHOST:-/var/run/postgresql}"; port="${PGPORT:-5432}"; db="pravolin"; admin="postgres"
root=""; unverified=0
rest=()
# Option $1 needs a value after it ($2: the count of arguments left).
needs_value() { [ "$2" -ge 2 ] || { echo "$me: $1 needs a value." >&2; exit 2; }; }
while [ $# -gt 0 ]; do
  case "$1" in
    --host) needs_value "$1" $#; host="$2"; shift 2 ;;
    --port) needs_value "$1" $#; port="$2"; shift 2 ;;
    --database) needs_value "$1" $#; db="$2"; shift 2 ;;
    --admin) needs_value "$1" $#; admin="$2"; shift 2 ;;
    --root-certificate) needs_value "$1" $#; root="$2"; shift 2 ;;
    --unverified-tls) unverified=1; shift ;;
    --help)
      # The script's head comment, then the options above.
      sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"
      printf '\n%s\n' "$connection_help"
      exit 0 ;;
    *) rest=("$@"); break ;;
  esac
done
# -w: psql never asks for a password itself, so that without a terminal it
# never reads one from standard input (where the scripts' SQL is).
psql=(psql -X -q -w -v ON_ERROR_STOP=1 -h "$host" -p "$port" -U "$admin")
# Whatever the administrator's role or database sets as the search path,
# every name these scripts use is the system catalog's, and nothing another
# role has put into a schema (such as public) is taken for it.
export PGOPTIONS="${PGOPTIONS:-} -c search_path=pg_catalog,pg_temp"

# A Unix socket is the server's own machine; everything else (and any
# PGHOSTADDR, which libpq would connect to instead) goes over the network.
network=1
case "$host" in
  /*|@*) case "$host" in *,*) ;; *) [ -n "${PGHOSTADDR:-}" ] || network=0 ;; esac ;;
esac
# The home folder where libpq looks for ~/.postgresql/root.crt and ~/.pgpass:
# HOME when it is set, else the password database's home of this user.
libpq_home() {
  if [ -n "${HOME:-}" ]; then
    printf '%s' "$HOME"
  else
    getent passwd "$(id -u)" | cut -d: -f6
  fi
}
if [ "$network" -eq 1 ]; then
  # libpq's own default, where it looks for the file itself.
  root="${root:-${PGSSLROOTCERT:-$(libpq_home)/.postgresql/root.crt}}"
fi

# A value of a connection string, quoted.
quoted() {
  local v="${1//\\/\\\\}"
  printf "'%s'" "${v//\'/\\\'}"
}
# The connection string of database $1: the way the server is checked is
# named in it, so that no environment variable or service file of libpq's
# can make it weaker (nor, for a Unix socket, send it to an address).
dsn() {
  local s="dbname=$(quoted "$1") gssencmode=disable"
  if [ "$network" -eq 0 ]; then
    s+=" hostaddr='' sslmode=disable channel_binding=disable"
  elif [ "$unverified" -eq 1 ]; then
    s+=" sslmode=require channel_binding=require"
  else
    s+=" sslmode=verify-full channel_binding=require sslrootcert=$(quoted "$root")"
  fi
  printf '%s' "$s"
}

# What psql's message (in $1, in the C locale) says went wrong, told for the
# administrator; nothing when it is none of the refusals below.
refusal() {
  local where="the server at $host:$port"
  case "$1" in
    *"server does not support SSL, but SSL was required"*)
      echo "$where offers no TLS (encryption), so it cannot show that it is the clinic's server; it was sent" \
           "nothing, neither the account nor a password. Set up TLS on the server (see the README), or run" \
           "the script on the server's own machine, where it reaches the server through its Unix socket." ;;
    *"does not match host name"*)
      echo "the certificate of $where is not made for the name $host: give --host the name that the" \
           "server's certificate is made for. Nothing of the password was sent." ;;
    *"certificate verify failed"*)
      echo "the certificate of $where is not signed by the clinic's root certificate $root (or it has" \
           "expired): it may not be the clinic's server. Nothing of the password was sent." ;;
    *"could not read root certificate file"*|*"could not load root certificate"*)
      if command -v openssl >/dev/null && openssl x509 -inform der -in "$root" -noout 2>/dev/null; then
        # The README's line, for this file.
        local pem="${root%.*}.pem"
        [ "$pem" != "$root" ] || pem="${root%.*}-pem.pem"
        printf '%s\n    %s\n%s\n' \
          "the root certificate file $root holds its certificate in the binary DER form, and libpq reads only PEM (text that begins with -----BEGIN CERTIFICATE-----). Make a PEM copy of it with" \
          "openssl x509 -inform der -in $(printf '%q' "$root") -out $(printf '%q' "$pem")" \
          "and give that file (--root-certificate $(printf '%q' "$pem")). Nothing was sent to the server."
      else
        echo "the root certificate file $root holds no certificate that can be read (it must be PEM)." \
             "Nothing was sent to the server."
      fi ;;
    *"channel binding required but not supported by server's authentication request"*)
      echo "$where asked for the password of $admin in another form than SCRAM (in clear text or as an MD5" \
           "hash, which anyone who answers at that address can read or replay): nothing of the password" \
           "was sent. A clinic's server asks for scram-sha-256 on its hostssl lines (see the README)." ;;
    *"channel binding required, but server authenticated client without channel binding"*)
      echo "$where let $admin in without a SCRAM password (trust or another method of its pg_hba.conf):" \
           "over the network the scripts sign in by SCRAM only. Give the administrator's hostssl line" \
           "scram-sha-256 (see the README)." ;;
  esac
}

# The pgpass file that libpq passed over in the last look (its warning in
# `looked`), told with why; nothing when it used the file or found none.
# libpq reads a pgpass file (PGPASSFILE, else ~/.pgpass) only when it is a
# plain file that neither its group nor others may read, write or run.
unused_pgpass() {
  local file why
  file="$(printf '%s\n' "$looked" |
          sed -n 's/^WARNING: *password file "\(.*\)" \(is not a plain file\|has group or world access\).*$/\1/p' |
          head -n 1)"
  [ -n "$file" ] || return 0
  local rule="libpq reads the password only from a plain file that no one but its owner may read or write (mode 0600)"
  if [ -e "$file" ] && [ ! -f "$file" ]; then
    why="it is a folder"
    [ -d "$file" ] || why="it is not a plain file"
    echo "libpq did not use the pgpass file $file: $why, and $rule. Put a file of mode 0600 with the line in" \
         "its place, or have PGPASSFILE name such a file."
  else
    why="its mode is 0$(stat -L -c %a "$file" 2>/dev/null || echo '?'), which gives its group or others access"
    echo "libpq did not use the pgpass file $file: $why, and $rule. Make it so (chmod 600" \
         "$(printf '%q' "$file"))."
  fi
}

# One look at database $1 of the server with what libpq has of the
# password; its messages in `looked` (in the C locale, for refusal above).
look() {
  looked="$(LC_ALL=C "${psql[@]}" -d "$(dsn "$1")" -At -c 'SELECT 1' 2>&1 </dev/null)"
}
# Checks the server (and signs in once to database $1) before anything else
# is sent; asks for the password once at the terminal when the server wants
# one that libpq does not have, and stops with a clear message otherwise.
reach_server() {
  if [ "$network" -eq 1 ] && [ "$unverified" -eq 0 ] && [ ! -r "$root" ]; then
    echo "$me: the clinic's root certificate, which shows that the server at $host:$port is the clinic's," \
         "is not there: cannot read $root. Give it with --root-certificate FILE (or PGSSLROOTCERT=FILE)," \
         "or run the script on the server's own machine (--host /var/run/postgresql). Nothing was sent to" \
         "the server." >&2
    exit 2
  fi
  look "$1" && return 0
  if [[ "$looked" == *"no password supplied"* ]]; then
    local passed_over
    passed_over="$(unused_pgpass)"
    if ! { : </dev/tty; } 2>/dev/null; then
      if [ -n "$passed_over" ]; then
        echo "$me: the server at $host:$port asks for the password of $admin, and there is no terminal to ask" \
             "for it. $passed_over Nothing was changed." >&2
        exit 2
      fi
      # A pgpass file names libpq's default socket folder "localhost".
      local named="$host"
      [ "$host" != /var/run/postgresql ] || named=localhost
      echo "$me: the server at $host:$port asks for the password of $admin, and there is no terminal to ask" \
           "for it. Give it in a pgpass file (~/.pgpass or PGPASSFILE, a line $named:$port:*:$admin:PASSWORD)" \
           "or run the script at a terminal. Nothing was changed." >&2
      exit 2
    fi
    [ -z "$passed_over" ] || echo "$me: $passed_over" >&2
    local typed=""
    IFS= read -r -s -p "Password of $admin on $host:$port: " typed </dev/tty 2>/dev/tty || true
    echo >/dev/tty
    [ -n "$typed" ] || { echo "$me: no password was typed; nothing was changed." >&2; exit 2; }
    # Only psql reads it, from its environment (which no other user's process can read).
    export PGPASSWORD="$typed"
    look "$1" && return 0
  fi
  printf '%s\n' "$looked" >&2
  local why
  why="$(refusal "$looked")"
  [ -z "$why" ] || echo "$me: $why" >&2
  echo "$me: nothing was changed." >&2
  exit 1
}
