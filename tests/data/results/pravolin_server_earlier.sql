-- Pravolin central results server: schema, roles and row-level security.
--
-- Apply it as a superuser to the clinic's database, e.g. with
--   scripts/server-setup.sh --host HOST --port PORT --database pravolin
-- Running it again changes nothing that is already in place; it never drops
-- data. Each listener account is a login role that is a member of
-- pravolin_listener; each tester is a login role that is a member of
-- pravolin_tester and reads the listeners given to it in
-- pravolin.tester_listener. Passwords are set with psql's \password, which
-- sends only a SCRAM verifier, never the password itself.

SET client_min_messages = warning;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pravolin_listener') THEN
        CREATE ROLE pravolin_listener NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pravolin_tester') THEN
        CREATE ROLE pravolin_tester NOLOGIN;
    END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS pravolin;
REVOKE ALL ON SCHEMA pravolin FROM PUBLIC;
GRANT USAGE ON SCHEMA pravolin TO pravolin_listener, pravolin_tester;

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

CREATE TABLE IF NOT EXISTS pravolin.session (
    sessionid serial PRIMARY KEY,
    accountid text NOT NULL DEFAULT current_user REFERENCES pravolin.account,
    name      text NOT NULL,
    UNIQUE (accountid, name)
);

-- Task definitions are shared by every account.
CREATE TABLE IF NOT EXISTS pravolin.task (
    taskid   integer PRIMARY KEY,
    testflag smallint NOT NULL,
    title    text NOT NULL DEFAULT '',
    category text NOT NULL DEFAULT ''
);

-- uid names a record alike in every copy (the computers' local databases
-- and this server), so copying a record again never stores it twice.
CREATE TABLE IF NOT EXISTS pravolin.test (
    id        bigserial PRIMARY KEY,
    uid       text NOT NULL UNIQUE,
    accountid text NOT NULL DEFAULT current_user REFERENCES pravolin.account,
    sessionid integer NOT NULL REFERENCES pravolin.session,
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
    notes     text NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS pravolin.training (
    id        bigserial PRIMARY KEY,
    uid       text NOT NULL UNIQUE,
    accountid text NOT NULL DEFAULT current_user REFERENCES pravolin.account,
    sessionid integer NOT NULL REFERENCES pravolin.session,
    taskid    integer NOT NULL,
    level     smallint NOT NULL DEFAULT 0,
    correct   real NOT NULL DEFAULT 0,
    time      smallint NOT NULL DEFAULT 0,
    module    smallint NOT NULL DEFAULT 0,
    date      double precision
);

CREATE INDEX IF NOT EXISTS test_by_session ON pravolin.test (sessionid, taskid);
CREATE INDEX IF NOT EXISTS training_by_session ON pravolin.training (sessionid, taskid);

-- What each role may do at all; the policies below then decide which rows.
REVOKE ALL ON ALL TABLES IN SCHEMA pravolin FROM PUBLIC, pravolin_listener, pravolin_tester;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA pravolin FROM PUBLIC, pravolin_listener, pravolin_tester;
GRANT SELECT ON pravolin.account TO pravolin_listener, pravolin_tester;
GRANT SELECT, INSERT ON pravolin.session, pravolin.test, pravolin.training, pravolin.task TO pravolin_listener;
GRANT SELECT ON pravolin.session, pravolin.test, pravolin.training, pravolin.task, pravolin.tester_listener
    TO pravolin_tester;
GRANT USAGE ON SEQUENCE pravolin.session_sessionid_seq, pravolin.test_id_seq, pravolin.training_id_seq
    TO pravolin_listener;

ALTER TABLE pravolin.account ENABLE ROW LEVEL SECURITY;
ALTER TABLE pravolin.tester_listener ENABLE ROW LEVEL SECURITY;
ALTER TABLE pravolin.session ENABLE ROW LEVEL SECURITY;
ALTER TABLE pravolin.test ENABLE ROW LEVEL SECURITY;
ALTER TABLE pravolin.training ENABLE ROW LEVEL SECURITY;

-- A listener sees and adds only its own rows; its results belong to its own sessions.
DROP POLICY IF EXISTS own_account ON pravolin.account;
CREATE POLICY own_account ON pravolin.account FOR SELECT TO pravolin_listener
    USING (accountid = current_user);
DROP POLICY IF EXISTS own_sessions ON pravolin.session;
CREATE POLICY own_sessions ON pravolin.session FOR ALL TO pravolin_listener
    USING (accountid = current_user) WITH CHECK (accountid = current_user);
DROP POLICY IF EXISTS own_tests ON pravolin.test;
CREATE POLICY own_tests ON pravolin.test FOR ALL TO pravolin_listener
    USING (accountid = current_user)
    WITH CHECK (accountid = current_user AND sessionid IN (SELECT s.sessionid FROM pravolin.session s
                                                           WHERE s.accountid = current_user));
DROP POLICY IF EXISTS own_training ON pravolin.training;
CREATE POLICY own_training ON pravolin.training FOR ALL TO pravolin_listener
    USING (accountid = current_user)
    WITH CHECK (accountid = current_user AND sessionid IN (SELECT s.sessionid FROM pravolin.session s
                                                           WHERE s.accountid = current_user));

-- A tester reads the rows of the listeners given to it.
DROP POLICY IF EXISTS own_listeners ON pravolin.tester_listener;
CREATE POLICY own_listeners ON pravolin.tester_listener FOR SELECT TO pravolin_tester
    USING (tester = current_user);
DROP POLICY IF EXISTS tester_accounts ON pravolin.account;
CREATE POLICY tester_accounts ON pravolin.account FOR SELECT TO pravolin_tester
    USING (accountid IN (SELECT t.accountid FROM pravolin.tester_listener t WHERE t.tester = current_user));
DROP POLICY IF EXISTS tester_sessions ON pravolin.session;
CREATE POLICY tester_sessions ON pravolin.session FOR SELECT TO pravolin_tester
    USING (accountid IN (SELECT t.accountid FROM pravolin.tester_listener t WHERE t.tester = current_user));
DROP POLICY IF EXISTS tester_tests ON pravolin.test;
CREATE POLICY tester_tests ON pravolin.test FOR SELECT TO pravolin_tester
    USING (accountid IN (SELECT t.accountid FROM pravolin.tester_listener t WHERE t.tester = current_user));
DROP POLICY IF EXISTS tester_training ON pravolin.training;
CREATE POLICY tester_training ON pravolin.training FOR SELECT TO pravolin_tester
    USING (accountid IN (SELECT t.accountid FROM pravolin.tester_listener t WHERE t.tester = current_user));

-- Accounts are made by the clinic's administrator. A role name that exists
-- already and is not of this kind (a superuser, another program's role) is
-- refused, and so is a name longer than the server keeps.
CREATE OR REPLACE FUNCTION pravolin.check_new_role(role_name text, kind text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF role_name IS NULL OR role_name = '' OR octet_length(role_name) > 63 THEN
        RAISE EXCEPTION 'an account name must have 1 to 63 bytes';
    END IF;
    IF role_name LIKE 'pg\_%' OR role_name LIKE 'pravolin\_%' THEN
        RAISE EXCEPTION 'the name % is reserved', role_name;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles r WHERE r.rolname = role_name) THEN
        RETURN;
    END IF;
    IF EXISTS (SELECT FROM pg_roles r WHERE r.rolname = role_name
               AND (r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR r.rolbypassrls))
       OR NOT pg_has_role(role_name, kind, 'MEMBER') THEN
        RAISE EXCEPTION 'a role named % exists already and is not a % role', role_name, kind;
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION pravolin.add_listener(account text, last_name text, first_name text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pravolin.check_new_role(account, 'pravolin_listener');
    IF NOT EXISTS (SELECT FROM pg_roles r WHERE r.rolname = account) THEN
        EXECUTE format('CREATE ROLE %I LOGIN', account);
        EXECUTE format('GRANT pravolin_listener TO %I', account);
    END IF;
    INSERT INTO pravolin.account (accountid, lastname, firstname) VALUES (account, last_name, first_name)
        ON CONFLICT (accountid) DO UPDATE SET lastname = excluded.lastname, firstname = excluded.firstname;
END
$$;

CREATE OR REPLACE FUNCTION pravolin.add_tester(tester text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pravolin.check_new_role(tester, 'pravolin_tester');
    IF NOT EXISTS (SELECT FROM pg_roles r WHERE r.rolname = tester) THEN
        EXECUTE format('CREATE ROLE %I LOGIN', tester);
        EXECUTE format('GRANT pravolin_tester TO %I', tester);
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION pravolin.assign_listener(tester text, account text) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO pravolin.tester_listener (tester, accountid) VALUES (tester, account) ON CONFLICT DO NOTHING;
$$;

REVOKE ALL ON FUNCTION pravolin.check_new_role(text, text), pravolin.add_listener(text, text, text),
    pravolin.add_tester(text), pravolin.assign_listener(text, text) FROM PUBLIC;
