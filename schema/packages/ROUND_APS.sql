-- The centre's rounding of report figures: type 0 to whole units, any
-- other type to kopecks. P_FLAG_SERVICE is kept for the callers.
FUNCTION ROUND_APS(P_VALUE IN NUMBER, P_TYPE_ROUND IN INTEGER, P_FLAG_SERVICE IN INTEGER) RETURN NUMBER
BEGIN
  RETURN CASE WHEN :P_TYPE_ROUND = 0 THEN ROUND(CAST(:P_VALUE AS NUMERIC), 0)
              ELSE ROUND(CAST(:P_VALUE AS NUMERIC), 2) END;
END;
