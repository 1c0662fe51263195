-- Selection objects of the agent reports: the services and the clients the
-- outlet window chose, by object name, read back by ZK_AGENT_PACK.
CREATE GLOBAL TEMPORARY TABLE X$SELECT_OBJECT (
  NAME VARCHAR2(30) NOT NULL,
  ID   NUMBER NOT NULL,
  KIND NUMBER
) ON COMMIT PRESERVE ROWS;
