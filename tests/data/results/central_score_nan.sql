-- The latest test of a session for task 7 whose percent correct is NaN: an
-- answer the program never writes, held by a server set up before it
-- refused numbers that are not finite.
-- $1 is the session, $2 the listener.
INSERT INTO pravolin.test(uid, accountid, sessionid, taskid, correct) VALUES('probe-1', $2, $1, 7, 'NaN');
