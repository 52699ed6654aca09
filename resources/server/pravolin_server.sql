-- Pravolin central results server: schema, roles and row-level security.
--
-- Apply it as a superuser to the clinic's database, e.g. with
--   scripts/server-setup.sh --host HOST --port PORT --database pravolin
-- Running it again changes nothing that is already in place; it never drops
-- data. Each listener account is a login role that is a member of
-- pravolin_listener; each tester is a login role that is a member of
-- pravolin_tester and reads the listeners given to it in
-- pravolin.tester_listener. Passwords are set by scripts/server-account.sh,
-- which sends only a SCRAM verifier, never the password itself.

SET client_min_messages = warning;
-- Every name below is looked up in the system catalog first and the session's
-- own temporary objects last; nothing a listener may have put into schema
-- public (or anywhere else) is run here.
SET search_path = pg_catalog, pg_temp;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pravolin_listener') THEN
        CREATE ROLE pravolin_listener NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pravolin_tester') THEN
        CREATE ROLE pravolin_tester NOLOGIN;
    END IF;
    -- The owner of the functions that run with other rights than the
    -- caller's (the definer functions): it cannot log in, is no superuser and holds
    -- only what those functions need (the session-id sequences).
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pravolin_session_ids') THEN
        CREATE ROLE pravolin_session_ids NOLOGIN;
    END IF;
    ALTER ROLE pravolin_session_ids NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS
        NOINHERIT CONNECTION LIMIT 0;
END
$$;

-- No role but the administrator creates objects in this database: an object
-- of a listener's in schema public (any role could write there before
-- PostgreSQL 15) could otherwise be taken for a built-in function by the
-- administrator's own commands.
DO $$
BEGIN
    IF EXISTS (SELECT FROM pg_namespace WHERE nspname = 'public') THEN
        REVOKE CREATE ON SCHEMA public FROM PUBLIC;
    END IF;
    EXECUTE format('REVOKE CREATE ON DATABASE %I FROM PUBLIC', current_database());
END
$$;

CREATE SCHEMA IF NOT EXISTS pravolin;
REVOKE ALL ON SCHEMA pravolin FROM PUBLIC;
GRANT USAGE ON SCHEMA pravolin TO pravolin_listener, pravolin_tester, pravolin_session_ids;

CREATE TABLE IF NOT EXISTS pravolin.account (
    accountid text PRIMARY KEY,
    lastname  text NOT NULL DEFAULT '',
    firstname text NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS pravolin.tester_listener (
    tester    text NOT NULL,
    accountid text NOT NULL REFERENCES pravolin.account ON DELETE CASCADE,
    PRIMARY KEY (tester, accountid)
);

-- The server's identity, made at random once, when the server is first set
-- up: the computers keep it with their copies of its sessions, so that the
-- sessions of two servers (a server set up anew, a trial server) never meet
-- there, whatever their ids. Every account reads it; only the administrator
-- writes it.
CREATE TABLE IF NOT EXISTS pravolin.server (
    one      boolean PRIMARY KEY DEFAULT true CHECK (one),
    serverid text NOT NULL CHECK (serverid <> '')
);
INSERT INTO pravolin.server (serverid) VALUES (pg_catalog.gen_random_uuid()::text) ON CONFLICT DO NOTHING;

-- Session ids are given by the server (see pravolin.next_session_id below);
-- a listener can neither choose one nor use up the range. Only the
-- administrator changes an id (the set-up does, below); the records follow.
CREATE TABLE IF NOT EXISTS pravolin.session (
    sessionid bigint PRIMARY KEY,
    accountid text NOT NULL DEFAULT current_user REFERENCES pravolin.account,
    name      text NOT NULL,
    UNIQUE (accountid, name)
);

-- Task definitions are shared by every account; only testers and the
-- administrator write them.
CREATE TABLE IF NOT EXISTS pravolin.task (
    taskid   integer PRIMARY KEY,
    testflag smallint NOT NULL,
    title    text NOT NULL DEFAULT '',
    category text NOT NULL DEFAULT ''
);

-- uid names a record alike in every copy (the computers' local databases
-- and this server), so copying a record again never stores it twice. It is
-- unique within its account only: another account's row can never take the
-- key of a record that is still to be sent.
CREATE TABLE IF NOT EXISTS pravolin.test (
    id        bigserial PRIMARY KEY,
    uid       text NOT NULL,
    accountid text NOT NULL DEFAULT current_user REFERENCES pravolin.account,
    sessionid bigint NOT NULL REFERENCES pravolin.session ON UPDATE CASCADE,
    taskid    integer NOT NULL,
    matrix    text NOT NULL DEFAULT '',
    type      smallint NOT NULL DEFAULT 0,
    correct   real NOT NULL DEFAULT 0,
    time      smallint NOT NULL DEFAULT 0,
    module    smallint NOT NULL DEFAULT 0,
    program   smallint NOT NULL DEFAULT 1,
    snr       real NOT NULL DEFAULT 80,
    stdev     real NOT NULL DEFAULT 0,
    date      double precision,          -- days since 30 December 1899
    notes     text NOT NULL DEFAULT '',
    -- Its numbers are all finite: test_numbers_finite, below.
    CONSTRAINT test_account_uid UNIQUE (accountid, uid)
);

CREATE TABLE IF NOT EXISTS pravolin.training (
    id        bigserial PRIMARY KEY,
    uid       text NOT NULL,
    accountid text NOT NULL DEFAULT current_user REFERENCES pravolin.account,
    sessionid bigint NOT NULL REFERENCES pravolin.session ON UPDATE CASCADE,
    taskid    integer NOT NULL,
    level     smallint NOT NULL DEFAULT 0,
    correct   real NOT NULL DEFAULT 0,
    time      smallint NOT NULL DEFAULT 0,
    module    smallint NOT NULL DEFAULT 0,
    date      double precision,
    -- Its numbers are all finite: training_numbers_finite, below.
    CONSTRAINT training_account_uid UNIQUE (accountid, uid)
);

CREATE INDEX IF NOT EXISTS test_by_session ON pravolin.test (sessionid, taskid);
CREATE INDEX IF NOT EXISTS training_by_session ON pravolin.training (sessionid, taskid);
-- Every row policy reads through an index (a listener's sessions by account,
-- its records by account and key), so that a listener's work costs the same
-- beside the sessions and records of a great many other listeners as beside
-- none. A server set up by an earlier version gets them here too.
CREATE INDEX IF NOT EXISTS session_by_account ON pravolin.session (accountid, sessionid);

-- A server set up by an earlier version is brought up to date here; rows are
-- kept as they are.
--  * Record keys were unique across all accounts: now within each account.
--  * Session ids were int4 from a sequence that every listener could advance:
--    now bigint, given by the trigger below; the sessions that had ids outside
--    1 to 2^30 - 1 get ids below 2^30 further down, and their records follow.
--  * Numbers that are not finite were taken. The checks now refuse them in
--    every new row; rows that hold such numbers already are kept (the check
--    is then left unvalidated, and Synchronize passes over those records).
DROP POLICY IF EXISTS own_tests ON pravolin.test;        -- made again below; they name
DROP POLICY IF EXISTS own_training ON pravolin.training; -- the columns changed here
ALTER TABLE pravolin.test DROP CONSTRAINT IF EXISTS test_uid_key;
ALTER TABLE pravolin.training DROP CONSTRAINT IF EXISTS training_uid_key;
DO $$
DECLARE
    fk record;
BEGIN
    IF NOT EXISTS (SELECT FROM pg_constraint WHERE conname = 'test_account_uid'
                   AND conrelid = 'pravolin.test'::regclass) THEN
        ALTER TABLE pravolin.test ADD CONSTRAINT test_account_uid UNIQUE (accountid, uid);
    END IF;
    IF NOT EXISTS (SELECT FROM pg_constraint WHERE conname = 'training_account_uid'
                   AND conrelid = 'pravolin.training'::regclass) THEN
        ALTER TABLE pravolin.training ADD CONSTRAINT training_account_uid UNIQUE (accountid, uid);
    END IF;
    IF EXISTS (SELECT FROM information_schema.columns WHERE table_schema = 'pravolin'
               AND table_name = 'session' AND column_name = 'sessionid' AND data_type <> 'bigint') THEN
        ALTER TABLE pravolin.session ALTER COLUMN sessionid DROP DEFAULT;
        ALTER TABLE pravolin.session ALTER COLUMN sessionid TYPE bigint;
        ALTER TABLE pravolin.test ALTER COLUMN sessionid TYPE bigint;
        ALTER TABLE pravolin.training ALTER COLUMN sessionid TYPE bigint;
    END IF;
    FOR fk IN SELECT k.conname, k.conrelid::regclass AS tab FROM pg_constraint k
              WHERE k.contype = 'f' AND k.confrelid = 'pravolin.session'::regclass AND k.confupdtype <> 'c'
                AND k.conrelid IN ('pravolin.test'::regclass, 'pravolin.training'::regclass) LOOP
        EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', fk.tab, fk.conname);
        EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I FOREIGN KEY (sessionid) REFERENCES pravolin.session'
                       ' ON UPDATE CASCADE', fk.tab, fk.conname);
    END LOOP;
    -- Every number of a record is finite (NaN is above every other number
    -- here). Added unvalidated, so that rows of earlier days stay; on a new
    -- server it is validated at once below.
    IF NOT EXISTS (SELECT FROM pg_constraint WHERE conname = 'test_numbers_finite'
                   AND conrelid = 'pravolin.test'::regclass) THEN
        ALTER TABLE pravolin.test ADD CONSTRAINT test_numbers_finite CHECK (correct > '-Infinity'
            AND correct < 'Infinity' AND snr > '-Infinity' AND snr < 'Infinity' AND stdev > '-Infinity'
            AND stdev < 'Infinity' AND date > '-Infinity' AND date < 'Infinity') NOT VALID;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_constraint WHERE conname = 'training_numbers_finite'
                   AND conrelid = 'pravolin.training'::regclass) THEN
        ALTER TABLE pravolin.training ADD CONSTRAINT training_numbers_finite CHECK (correct > '-Infinity'
            AND correct < 'Infinity' AND date > '-Infinity' AND date < 'Infinity') NOT VALID;
    END IF;
    -- Once no row holds such a number, the check holds for every row.
    FOR fk IN SELECT k.conname, k.conrelid::regclass AS tab FROM pg_constraint k
              WHERE k.conname IN ('test_numbers_finite', 'training_numbers_finite') AND NOT k.convalidated
                AND k.conrelid IN ('pravolin.test'::regclass, 'pravolin.training'::regclass) LOOP
        BEGIN
            EXECUTE format('ALTER TABLE %s VALIDATE CONSTRAINT %I', fk.tab, fk.conname);
        EXCEPTION WHEN check_violation THEN
            NULL;  -- rows of earlier days hold some: kept as they are
        END;
    END LOOP;
END
$$;
DROP SEQUENCE IF EXISTS pravolin.session_sessionid_seq;

-- The session ids: 1 to 2^30 - 1, below the first id that the program keeps
-- for the sessions of its Local PC mode. A sequence hands them out, so no
-- transaction, however long it stays open, holds up another's new session.
CREATE SEQUENCE IF NOT EXISTS pravolin.session_ids AS integer MINVALUE 1 MAXVALUE 1073741823 NO CYCLE;
DO $$
DECLARE
    top bigint;
    given bigint;
    moved record;
BEGIN
    SELECT coalesce(max(sessionid), 0) INTO top FROM pravolin.session WHERE sessionid BETWEEN 1 AND 1073741823;
    SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END INTO given FROM pravolin.session_ids;
    IF top > given THEN
        PERFORM setval('pravolin.session_ids', top);
    END IF;
    -- A session whose id the program cannot take gets a new one; its records follow.
    FOR moved IN SELECT sessionid FROM pravolin.session WHERE sessionid NOT BETWEEN 1 AND 1073741823
                 ORDER BY sessionid LOOP
        UPDATE pravolin.session SET sessionid = nextval('pravolin.session_ids') WHERE sessionid = moved.sessionid;
    END LOOP;
END
$$;

-- The next session id. Every try counts, also an insert that fails or is
-- rolled back, so each listener (the log-in role, whatever role it sets) may
-- take at most 100000 ids: its own sequence pravolin.session_ids_of_<role's
-- oid> counts them (see pravolin.bound_account below). At that rate the ids
-- cannot run out by one listener's doing; the administrator may allow a
-- listener more with ALTER SEQUENCE ... MAXVALUE.
CREATE OR REPLACE FUNCTION pravolin.next_session_id() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    login_oid oid;
    login_super boolean;
    counter regclass;
BEGIN
    -- Every name is the catalog's, and the caller's own temporary schema
    -- comes last (and is never searched for functions or operators): no
    -- temporary view or function of a listener's is reached from here.
    SELECT r.oid, r.rolsuper INTO login_oid, login_super FROM pg_catalog.pg_roles r
        WHERE r.rolname = SESSION_USER;
    counter := pg_catalog.to_regclass(pg_catalog.format('pravolin.%I', 'session_ids_of_' || login_oid::text));
    IF counter IS NOT NULL THEN
        BEGIN
            PERFORM pg_catalog.nextval(counter);
        EXCEPTION WHEN sequence_generator_limit_exceeded THEN
            RAISE EXCEPTION 'the account % has taken % session numbers, as many as one account may', SESSION_USER,
                (SELECT s.seqmax FROM pg_catalog.pg_sequence s WHERE s.seqrelid = counter);
        END;
    ELSIF NOT login_super AND pg_catalog.pg_has_role(login_oid, 'pravolin_listener', 'MEMBER') THEN
        RAISE EXCEPTION 'the account % is not set up for new sessions yet', SESSION_USER
            USING HINT = 'The administrator sets it up with scripts/server-setup.sh.';
    END IF;
    BEGIN
        NEW.sessionid := pg_catalog.nextval('pravolin.session_ids'::pg_catalog.regclass);
    EXCEPTION WHEN sequence_generator_limit_exceeded THEN
        RAISE EXCEPTION 'the central server has given out every session number';
    END;
    RETURN NEW;
END
$$;
ALTER FUNCTION pravolin.next_session_id() OWNER TO pravolin_session_ids;
REVOKE ALL ON FUNCTION pravolin.next_session_id() FROM PUBLIC;
DROP TRIGGER IF EXISTS session_id ON pravolin.session;
CREATE TRIGGER session_id BEFORE INSERT ON pravolin.session
    FOR EACH ROW EXECUTE FUNCTION pravolin.next_session_id();

-- What each role may do at all; the policies below then decide which rows.
REVOKE ALL ON ALL TABLES IN SCHEMA pravolin FROM PUBLIC, pravolin_listener, pravolin_tester;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA pravolin FROM PUBLIC, pravolin_listener, pravolin_tester;
-- A listener reads the task definitions and writes none.
GRANT SELECT ON pravolin.account, pravolin.server TO pravolin_listener, pravolin_tester;
-- A listener adds rows but names only what is its own to give: the server
-- gives the ids and the account (its defaults), so no listener can take an
-- id that the server is still to give to another listener's record.
GRANT SELECT ON pravolin.session, pravolin.test, pravolin.training TO pravolin_listener;
GRANT INSERT (name) ON pravolin.session TO pravolin_listener;
GRANT INSERT (uid, sessionid, taskid, matrix, type, correct, time, module, program, snr, stdev, date, notes)
    ON pravolin.test TO pravolin_listener;
GRANT INSERT (uid, sessionid, taskid, level, correct, time, module, date) ON pravolin.training TO pravolin_listener;
GRANT SELECT ON pravolin.task TO pravolin_listener;
GRANT SELECT ON pravolin.session, pravolin.test, pravolin.training, pravolin.tester_listener TO pravolin_tester;
GRANT SELECT, INSERT, UPDATE ON pravolin.task TO pravolin_tester;
GRANT USAGE ON SEQUENCE pravolin.test_id_seq, pravolin.training_id_seq TO pravolin_listener;
GRANT USAGE ON SEQUENCE pravolin.session_ids TO pravolin_session_ids;
-- Rows that a listener gave ids of its own before (an earlier set-up let it)
-- stay; the ids given from now on come after them.
DO $$
DECLARE
    tab text;
    ids text;
    top bigint;
    given bigint;
BEGIN
    FOREACH tab IN ARRAY ARRAY['pravolin.test', 'pravolin.training'] LOOP
        ids := pg_get_serial_sequence(tab, 'id');
        EXECUTE format('SELECT max(id) FROM %s', tab) INTO top;
        EXECUTE format('SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %s', ids) INTO given;
        IF top > given THEN
            PERFORM setval(ids, top);
        END IF;
    END LOOP;
END
$$;

-- Who else is connected to this database is none of a listener's business:
-- the activity view and the functions behind it are for the administrator
-- and the members of pg_read_all_stats only. (The names of all accounts, in
-- pg_roles, and the number of rows of each table stay visible to every role
-- of the server; see the README.)
REVOKE SELECT ON pg_catalog.pg_stat_activity FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION pg_catalog.pg_stat_get_activity(integer), pg_catalog.pg_stat_get_backend_userid(integer)
    FROM PUBLIC;
GRANT SELECT ON pg_catalog.pg_stat_activity TO pg_read_all_stats;
GRANT EXECUTE ON FUNCTION pg_catalog.pg_stat_get_activity(integer), pg_catalog.pg_stat_get_backend_userid(integer)
    TO pg_read_all_stats;
-- The same for the locks that the connections hold (they show who is making
-- a new session, and when).
REVOKE SELECT ON pg_catalog.pg_locks FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION pg_catalog.pg_lock_status() FROM PUBLIC;
GRANT SELECT ON pg_catalog.pg_locks TO pg_read_all_stats;
GRANT EXECUTE ON FUNCTION pg_catalog.pg_lock_status() TO pg_read_all_stats;

ALTER TABLE pravolin.account ENABLE ROW LEVEL SECURITY;
ALTER TABLE pravolin.tester_listener ENABLE ROW LEVEL SECURITY;
ALTER TABLE pravolin.session ENABLE ROW LEVEL SECURITY;
ALTER TABLE pravolin.test ENABLE ROW LEVEL SECURITY;
ALTER TABLE pravolin.training ENABLE ROW LEVEL SECURITY;

-- A listener sees and adds only its own rows; its results belong to its own sessions.
-- The connection's role, current_user, is of the type name, whose collation
-- is "C"; compared so with an account column, it would leave the indexes on
-- the column (made in the column's own collation) aside, and each listener's
-- reads would go through every row of the table. So every policy compares in
-- the column's own collation: the same byte for byte equality, through the
-- index.
DROP POLICY IF EXISTS own_account ON pravolin.account;
CREATE POLICY own_account ON pravolin.account FOR SELECT TO pravolin_listener
    USING (accountid = (current_user::text COLLATE pg_catalog."default"));
DROP POLICY IF EXISTS own_sessions ON pravolin.session;
CREATE POLICY own_sessions ON pravolin.session FOR ALL TO pravolin_listener
    USING (accountid = (current_user::text COLLATE pg_catalog."default"))
    WITH CHECK (accountid = (current_user::text COLLATE pg_catalog."default"));
-- A new row's session is looked up by its key: the check reads one row, however
-- many sessions the other listeners have.
DROP POLICY IF EXISTS own_tests ON pravolin.test;
CREATE POLICY own_tests ON pravolin.test FOR ALL TO pravolin_listener
    USING (accountid = (current_user::text COLLATE pg_catalog."default"))
    WITH CHECK (accountid = (current_user::text COLLATE pg_catalog."default")
                AND EXISTS (SELECT FROM pravolin.session s
                            WHERE s.sessionid = test.sessionid
                              AND s.accountid = (current_user::text COLLATE pg_catalog."default")));
DROP POLICY IF EXISTS own_training ON pravolin.training;
CREATE POLICY own_training ON pravolin.training FOR ALL TO pravolin_listener
    USING (accountid = (current_user::text COLLATE pg_catalog."default"))
    WITH CHECK (accountid = (current_user::text COLLATE pg_catalog."default")
                AND EXISTS (SELECT FROM pravolin.session s
                            WHERE s.sessionid = training.sessionid
                              AND s.accountid = (current_user::text COLLATE pg_catalog."default")));

-- A tester reads the rows of the listeners given to it.
DROP POLICY IF EXISTS own_listeners ON pravolin.tester_listener;
CREATE POLICY own_listeners ON pravolin.tester_listener FOR SELECT TO pravolin_tester
    USING (tester = (current_user::text COLLATE pg_catalog."default"));
DROP POLICY IF EXISTS tester_accounts ON pravolin.account;
CREATE POLICY tester_accounts ON pravolin.account FOR SELECT TO pravolin_tester
    USING (accountid IN (SELECT t.accountid FROM pravolin.tester_listener t
                         WHERE t.tester = (current_user::text COLLATE pg_catalog."default")));
DROP POLICY IF EXISTS tester_sessions ON pravolin.session;
CREATE POLICY tester_sessions ON pravolin.session FOR SELECT TO pravolin_tester
    USING (accountid IN (SELECT t.accountid FROM pravolin.tester_listener t
                         WHERE t.tester = (current_user::text COLLATE pg_catalog."default")));
DROP POLICY IF EXISTS tester_tests ON pravolin.test;
CREATE POLICY tester_tests ON pravolin.test FOR SELECT TO pravolin_tester
    USING (accountid IN (SELECT t.accountid FROM pravolin.tester_listener t
                         WHERE t.tester = (current_user::text COLLATE pg_catalog."default")));
DROP POLICY IF EXISTS tester_training ON pravolin.training;
CREATE POLICY tester_training ON pravolin.training FOR SELECT TO pravolin_tester
    USING (accountid IN (SELECT t.accountid FROM pravolin.tester_listener t
                         WHERE t.tester = (current_user::text COLLATE pg_catalog."default")));

-- An account's code is one account whatever its case: the program keeps a
-- listener's files (saved training states, report files) under the code in
-- capitals, and finds them regardless of case. The key of a code is the code
-- with every capital letter of the program's character set (Windows-1252)
-- in small letters, the same on every server whatever its locale.
CREATE OR REPLACE FUNCTION pravolin.account_key(account text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT pg_catalog.translate(account,
        'ABCDEFGHIJKLMNOPQRSTUVWXYZ' || U&'\00C0\00C1\00C2\00C3\00C4\00C5\00C6\00C7\00C8\00C9\00CA\00CB\00CC\00CD\00CE\00CF\00D0\00D1\00D2\00D3\00D4\00D5\00D6\00D8\00D9\00DA\00DB\00DC\00DD\00DE\0160\0152\017D\0178',
        'abcdefghijklmnopqrstuvwxyz' || U&'\00E0\00E1\00E2\00E3\00E4\00E5\00E6\00E7\00E8\00E9\00EA\00EB\00EC\00ED\00EE\00EF\00F0\00F1\00F2\00F3\00F4\00F5\00F6\00F8\00F9\00FA\00FB\00FC\00FD\00FE\0161\0153\017E\00FF')
$$;

-- Accounts are made by the clinic's administrator. A role name that exists
-- already and is not of this kind (a superuser, another program's role) is
-- refused, and so is a name longer than the server keeps or one with a
-- control character (a newline, a tab, ESC, DEL), which the program's
-- one-line fields cannot hold.
CREATE OR REPLACE FUNCTION pravolin.check_new_role(role_name text, kind text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF role_name IS NULL OR role_name = '' OR pg_catalog.octet_length(role_name) > 63 THEN
        RAISE EXCEPTION 'an account name must have 1 to 63 bytes';
    END IF;
    IF role_name ~ '[\x01-\x1f\x7f-\x9f]' THEN
        RAISE EXCEPTION 'the account name % holds a control character', pg_catalog.quote_literal(role_name);
    END IF;
    IF role_name LIKE 'pg\_%' OR role_name LIKE 'pravolin\_%' THEN
        RAISE EXCEPTION 'the name % is reserved', role_name;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles r WHERE r.rolname = role_name) THEN
        RETURN;
    END IF;
    IF EXISTS (SELECT FROM pg_catalog.pg_roles r WHERE r.rolname = role_name
               AND (r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR r.rolbypassrls))
       OR NOT pg_catalog.pg_has_role(role_name, kind, 'MEMBER') THEN
        RAISE EXCEPTION 'a role named % exists already and is not a % role', role_name, kind;
    END IF;
END
$$;

-- What an account's connections may hold: a transaction left open ends after
-- 10 s, and a statement waits at most 2 s for a lock (the program's own
-- connection keeps no transaction open and waits for no lock that long).
-- These are the role's defaults, which its connections may change: nothing
-- else rests on them (the session ids do not, and the set-up ends a
-- connection that holds it up). An account has at most 4 connections at a
-- time (the program holds two while it signs in again, so one account can be
-- signed in on two computers at once); a limit the administrator set is
-- kept. A listener also gets the sequence that counts its session ids (see
-- pravolin.next_session_id), which only the owner of that function may
-- advance besides the administrator.
CREATE OR REPLACE FUNCTION pravolin.bound_account(account text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    role_oid oid;
    limit_now integer;
BEGIN
    SELECT r.oid, r.rolconnlimit INTO role_oid, limit_now FROM pg_catalog.pg_roles r
        WHERE r.rolname = account AND NOT r.rolsuper;
    IF role_oid IS NULL THEN
        RETURN;
    END IF;
    EXECUTE pg_catalog.format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', account, '10s');
    EXECUTE pg_catalog.format('ALTER ROLE %I SET lock_timeout = %L', account, '2s');
    IF limit_now < 0 THEN
        EXECUTE pg_catalog.format('ALTER ROLE %I CONNECTION LIMIT 4', account);
    END IF;
    IF pg_catalog.pg_has_role(role_oid, 'pravolin_listener', 'MEMBER') THEN
        EXECUTE pg_catalog.format('CREATE SEQUENCE IF NOT EXISTS pravolin.%I AS integer MINVALUE 1 MAXVALUE 100000'
                                  ' NO CYCLE', 'session_ids_of_' || role_oid);
        EXECUTE pg_catalog.format('GRANT USAGE ON SEQUENCE pravolin.%I TO pravolin_session_ids',
                                  'session_ids_of_' || role_oid);
    END IF;
END
$$;

-- An account is made once: a name that exists already (a role of the
-- server, or a listener's row here), or that another account or role holds
-- in another case, is refused, and its names, password and rows stay as they
-- are (a new password is the administrator's own command). Only a listener's
-- row whose role is gone (a database put back without its roles), or the
-- listeners given to a tester whose role is gone, get their role again, the
-- rows kept as they are: then the result is true. The makings of one code in
-- any case take turns (a lock on the code's key, held to the end of the
-- transaction), so of two at the same moment the second waits for the first
-- and is refused the same way.
DROP FUNCTION IF EXISTS pravolin.create_account_role(text, text);
CREATE FUNCTION pravolin.create_account_role(account text, kind text) RETURNS boolean
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    key text := pravolin.account_key(account);
    holder text;
    again boolean := false;
BEGIN
    PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('pravolin.account_key'), pg_catalog.hashtext(key));
    IF EXISTS (SELECT FROM pg_catalog.pg_roles r WHERE r.rolname = account) THEN
        RAISE EXCEPTION USING ERRCODE = 'duplicate_object',
            MESSAGE = pg_catalog.format('the account %s exists already', account);
    END IF;
    SELECT h.name INTO holder FROM (
        SELECT r.rolname::text AS name FROM pg_catalog.pg_roles r
        UNION ALL SELECT a.accountid FROM pravolin.account a
        UNION ALL SELECT t.tester FROM pravolin.tester_listener t) h
     WHERE pravolin.account_key(h.name) = key AND h.name <> account
     ORDER BY h.name LIMIT 1;
    IF holder IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'duplicate_object',
            MESSAGE = pg_catalog.format('the account name %s is held already by %s, in another case', account, holder);
    END IF;
    IF EXISTS (SELECT FROM pravolin.account a WHERE a.accountid = account) THEN
        IF kind <> 'pravolin_listener' THEN
            RAISE EXCEPTION USING ERRCODE = 'duplicate_object',
                MESSAGE = pg_catalog.format('the account %s is a listener''s, whose role is gone', account);
        END IF;
        again := true;
    ELSIF EXISTS (SELECT FROM pravolin.tester_listener t WHERE t.tester = account) THEN
        IF kind <> 'pravolin_tester' THEN
            RAISE EXCEPTION USING ERRCODE = 'duplicate_object',
                MESSAGE = pg_catalog.format('the account %s is a tester''s, whose role is gone', account);
        END IF;
        again := true;
    END IF;
    BEGIN
        EXECUTE pg_catalog.format('CREATE ROLE %I LOGIN', account);
    EXCEPTION WHEN unique_violation OR duplicate_object THEN
        RAISE EXCEPTION USING ERRCODE = 'duplicate_object',
            MESSAGE = pg_catalog.format('the account %s exists already', account);
    END;
    EXECUTE pg_catalog.format('GRANT %I TO %I', kind, account);
    RETURN again;
END
$$;

-- Each says what it did: 'made', or 'made again' for an account whose rows
-- were there without its role (they are kept as they are).
DROP FUNCTION IF EXISTS pravolin.add_listener(text, text, text);
CREATE FUNCTION pravolin.add_listener(account text, last_name text, first_name text) RETURNS text
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    again boolean;
BEGIN
    PERFORM pravolin.check_new_role(account, 'pravolin_listener');
    IF last_name ~ '[\x01-\x1f\x7f-\x9f]' OR first_name ~ '[\x01-\x1f\x7f-\x9f]' THEN
        RAISE EXCEPTION 'the names of a listener may hold no control character';
    END IF;
    again := pravolin.create_account_role(account, 'pravolin_listener');
    PERFORM pravolin.bound_account(account);
    IF again THEN
        RETURN 'made again';
    END IF;
    INSERT INTO pravolin.account (accountid, lastname, firstname) VALUES (account, last_name, first_name);
    RETURN 'made';
END
$$;

DROP FUNCTION IF EXISTS pravolin.add_tester(text);
CREATE FUNCTION pravolin.add_tester(tester text) RETURNS text
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    again boolean;
BEGIN
    PERFORM pravolin.check_new_role(tester, 'pravolin_tester');
    again := pravolin.create_account_role(tester, 'pravolin_tester');
    PERFORM pravolin.bound_account(tester);
    RETURN CASE WHEN again THEN 'made again' ELSE 'made' END;
END
$$;

-- Both accounts must exist: a tester and a listener of this server.
CREATE OR REPLACE FUNCTION pravolin.assign_listener(tester text, account text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles r WHERE r.rolname = tester AND NOT r.rolsuper
                   AND pg_catalog.pg_has_role(r.oid, 'pravolin_tester', 'MEMBER')) THEN
        RAISE EXCEPTION 'there is no tester account named %', tester;
    END IF;
    IF NOT EXISTS (SELECT FROM pravolin.account a WHERE a.accountid = account) THEN
        RAISE EXCEPTION 'there is no listener account named %', account;
    END IF;
    INSERT INTO pravolin.tester_listener (tester, accountid) VALUES (tester, account) ON CONFLICT DO NOTHING;
END
$$;

REVOKE ALL ON FUNCTION pravolin.check_new_role(text, text), pravolin.bound_account(text),
    pravolin.create_account_role(text, text), pravolin.add_listener(text, text, text), pravolin.add_tester(text),
    pravolin.assign_listener(text, text)
    FROM PUBLIC;

-- The accounts made before are bounded the same way.
DO $$
BEGIN
    PERFORM pravolin.bound_account(r.rolname) FROM pg_catalog.pg_roles r
        WHERE r.rolcanlogin AND NOT r.rolsuper
          AND (pg_catalog.pg_has_role(r.oid, 'pravolin_listener', 'MEMBER')
               OR pg_catalog.pg_has_role(r.oid, 'pravolin_tester', 'MEMBER'));
END
$$;
