-- The processing centre's own parameters: the reports ask it for the main
-- currency when a schema has no PARAM_PACK.
PACKAGE PC_PARAM_PACK;

-- The unit of the service counted in money.
FUNCTION GET_MAIN_MES RETURN VARCHAR2
BEGIN
  RETURN (SELECT MEASUREMENT FROM SERVICE WHERE ID = (SELECT MIN(ID) FROM SERVICE WHERE IS_MONEY = 1));
END;
