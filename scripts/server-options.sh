# Connection options of the server scripts, sourced by them: --host, --port,
# --database and --admin (a superuser) set host, port, db and admin; the
# remaining arguments are left in `rest`.
host="${PGHOST:-localhost}"; port="${PGPORT:-5432}"; db="pravolin"; admin="postgres"
rest=()
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --database) db="$2"; shift 2 ;;
    --admin) admin="$2"; shift 2 ;;
    *) rest=("$@"); break ;;
  esac
done
psql=(psql -X -q -v ON_ERROR_STOP=1 -h "$host" -p "$port" -U "$admin")
# Whatever the administrator's role or database sets as the search path,
# every name these scripts use is the system catalog's, and nothing another
# role has put into a schema (such as public) is taken for it.
export PGOPTIONS="${PGOPTIONS:-} -c search_path=pg_catalog,pg_temp"
