-- A local account whose stored password hash names its own cost: 1 GiB of
-- memory and 8 passes, beyond the program's own hashes.
UPDATE Account SET PWHASH='$argon2id$v=19$m=1048576,t=8,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g' WHERE ACCOUNTID='A1';
