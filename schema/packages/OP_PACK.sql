-- Postponed top-ups of clients' cards: what the compensation carried out
-- owes each card for a period of servicings (the discounts of its
-- servicings; the processing centre owes nothing of its own here), the
-- session's list of such cards, and the creation of a card's top-up.
PACKAGE OP_PACK;

VARIABLE DUE NUMBER;
VARIABLE NEW_ID INTEGER;

-- This session's list, and those of sessions that are gone.
PROCEDURE CLEAR_CLIENT_CARDS
BEGIN
  DELETE FROM OP_CARDS_LIST WHERE SESSION_ID = ZK_SESSION_ID() OR ZK_SESSION_ALIVE(SESSION_ID) = 0;
END;

-- The client's cards with an amount due for the period.
PROCEDURE FULL_CLIENT_CARDS(PID_CLIENT IN NUMBER, PWHO IN NUMBER, PDATE_START IN DATE, PDATE_END IN DATE)
BEGIN
  INSERT INTO OP_CARDS_LIST (SESSION_ID, ID_CLIENT, WHO, ID_CARD, GRAF_NUM, ID_SHEME, SUMPRICE_PC, SUMPRICE_ZK, DATE_START,
                          DATE_END)
  SELECT ZK_SESSION_ID(), k.ID_CLIENT, c.WHO, k.ID, k.GRAFNUM, 0, 0, ROUND(SUM(d.CURRENT_DISCOUNT), 2), :PDATE_START, :PDATE_END
  FROM CARD k
  JOIN CLIENT c ON c.ID = k.ID_CLIENT
  JOIN TRN t ON t.ID_CARD = k.ID
  JOIN DTARIF_COMP_DONE d ON d.ID_TRN = t.ID
  WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND d.CURRENT_DISCOUNT > 0
    AND t.DATEOF >= :PDATE_START AND t.DATEOF <= :PDATE_END
  GROUP BY k.ID_CLIENT, c.WHO, k.ID, k.GRAFNUM;
END;

-- Creates the card's postponed top-up of what is still due for the period:
-- per servicing, its discount less what top-ups paid of it already (also
-- those created for other periods), so that a servicing is paid out once
-- whatever the periods asked. The top-up records what it paid of each
-- servicing. The creations are serialised by the lock of one counter row,
-- so that another session creating for the same card waits and then finds
-- it paid (and two sessions never take one id). The amount created; 0 when
-- nothing was due.
FUNCTION CREATION_OP_CARD_CLIENT(PGRAF_NUM IN VARCHAR2, PDATE_START IN DATE, PDATE_END IN DATE,
                                 PREALISATION_OP_START IN DATE, PREALISATION_OP_END IN DATE) RETURN NUMBER
BEGIN
  UPDATE SETTING SET VALUE = VALUE WHERE NAME = 'CARD_OP_ID';
  NEW_ID := (SELECT COALESCE(MAX(ID), 0) + 1 FROM CARD_OP);
  DUE := (SELECT COALESCE(ROUND(SUM(x.DUE), 2), 0) FROM V_CARD_OP_TRN_DUE x
          WHERE x.GRAF_NUM = :PGRAF_NUM AND x.DATEOF >= :PDATE_START AND x.DATEOF <= :PDATE_END AND x.DUE > 0);
  INSERT INTO CARD_OP (ID, ID_CARD, ID_CLIENT, ID_SERVICE, KIND, STATE, CREATE_TIME, BEGIN_PERIOD, END_PERIOD,
                       INITIAL_SUMM, SERVICE_COUNT, OPERATION_DATE, PERIOD_START, PERIOD_END)
  SELECT :NEW_ID, k.ID, k.ID_CLIENT, 1, 0, 0, SYSDATE,
         :PREALISATION_OP_START, :PREALISATION_OP_END, ROUND(:DUE, 2), ROUND(:DUE, 2), NULL, :PDATE_START,
         :PDATE_END
  FROM CARD k
  WHERE k.GRAFNUM = :PGRAF_NUM AND :DUE > 0.005;
  INSERT INTO CARD_OP_TRN (ID_CARD_OP, ID_TRN, SUMM)
  SELECT :NEW_ID, x.ID_TRN, x.DUE FROM V_CARD_OP_TRN_DUE x
  WHERE x.GRAF_NUM = :PGRAF_NUM AND x.DATEOF >= :PDATE_START AND x.DATEOF <= :PDATE_END AND x.DUE > 0
    AND :DUE > 0.005;
  RETURN (SELECT CASE WHEN :DUE > 0.005 THEN ROUND(:DUE, 2) ELSE 0 END FROM DUAL);
END;
