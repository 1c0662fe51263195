-- The tariff kind of a dictionary kind: 2 for a firm (1), 3 for a private
-- person (0).
FUNCTION GET_WHO(P_WHO IN FLOAT) RETURN INTEGER
BEGIN
  RETURN CASE WHEN :P_WHO = 1 THEN 2 ELSE 3 END;
END;
