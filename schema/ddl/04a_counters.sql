-- The setting rows whose lock a routine takes before it hands out a number,
-- so that two operators never get the same one.
INSERT INTO SETTING (NAME, VALUE) VALUES ('CLIENT_GROUP_ID', '0');
