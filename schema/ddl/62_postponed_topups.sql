-- Postponed top-ups of clients' cards (RebateDesk): an amount the
-- compensation owes a client, credited onto one card within a validity
-- period. KIND 0 a top-up ("ОП"), 1 a write-off ("ОС", SERVICE_COUNT below
-- 0); STATE 0 formed, 1 sent, 2 realised, 3 returned. SERVICE_COUNT is
-- what reached the card (INITIAL_SUMM while not realised); OPERATION_DATE
-- the day it did. A top-up created for the compensation of a period of
-- servicings carries that period (PERIOD_START, PERIOD_END).
CREATE TABLE CARD_OP (
  ID             INTEGER PRIMARY KEY,
  ID_CARD        INTEGER NOT NULL REFERENCES CARD (ID),
  ID_CLIENT      INTEGER NOT NULL REFERENCES CLIENT (ID),
  ID_SERVICE     INTEGER NOT NULL REFERENCES SERVICE (ID),
  KIND           INTEGER NOT NULL,
  STATE          INTEGER NOT NULL,
  CREATE_TIME    DATE NOT NULL,
  BEGIN_PERIOD   DATE NOT NULL,
  END_PERIOD     DATE NOT NULL,
  INITIAL_SUMM   NUMBER(14,2) NOT NULL,
  SERVICE_COUNT  NUMBER(14,2) NOT NULL,
  OPERATION_DATE DATE,
  PERIOD_START   DATE,
  PERIOD_END     DATE
);
CREATE INDEX IX_CARD_OP_CLIENT ON CARD_OP (ID_CLIENT, CREATE_TIME);
CREATE INDEX IX_CARD_OP_CARD ON CARD_OP (ID_CARD, ID_SERVICE);

-- The sessions' lists of cards with postponed top-ups due (OP_PACK): per
-- card the amounts due for a period of servicings, from the processing
-- centre (PC) and from the compensation carried out (ZK). A session sees
-- its own list (V_CARDS_OP).
CREATE TABLE OP_CARDS_LIST (
  SESSION_ID  NUMBER NOT NULL,
  ID_CLIENT   INTEGER NOT NULL,
  WHO         INTEGER NOT NULL,
  ID_CARD     INTEGER NOT NULL,
  GRAF_NUM    VARCHAR2(20) NOT NULL,
  ID_SHEME    INTEGER NOT NULL,
  SUMPRICE_PC NUMBER(14,2) NOT NULL,
  SUMPRICE_ZK NUMBER(14,2) NOT NULL,
  DATE_START  DATE NOT NULL,
  DATE_END    DATE NOT NULL
);

-- A client's money account: its payments less what went onto its cards.
CREATE VIEW V_CLIENT_BALANCE AS
SELECT c.WHO, c.ID AS ID_CLIENT,
       COALESCE((SELECT SUM(m.ACC) FROM V_CLIENT_MONEY_MOVE m WHERE m.ID_CLIENT = c.ID), 0) AS BALANCE
FROM CLIENT c;

-- What each postponed top-up created for a period of servicings paid of
-- each compensated servicing: a servicing is paid out once, whatever
-- periods the top-ups were created for.
CREATE TABLE CARD_OP_TRN (
  ID_TRN     INTEGER NOT NULL REFERENCES TRN (ID),
  ID_CARD_OP INTEGER NOT NULL REFERENCES CARD_OP (ID),
  SUMM       NUMBER(14,2) NOT NULL,
  PRIMARY KEY (ID_TRN, ID_CARD_OP)
);

-- Per compensated servicing of a card: its discounts carried out and what
-- is still due of them after the top-ups that paid it.
CREATE VIEW V_CARD_OP_TRN_DUE AS
SELECT k.GRAFNUM AS GRAF_NUM, k.ID AS ID_CARD, t.ID AS ID_TRN, t.DATEOF,
       (SELECT SUM(d.CURRENT_DISCOUNT) FROM DTARIF_COMP_DONE d WHERE d.ID_TRN = t.ID AND d.CURRENT_DISCOUNT > 0)
         - COALESCE((SELECT SUM(p.SUMM) FROM CARD_OP_TRN p WHERE p.ID_TRN = t.ID), 0) AS DUE
FROM CARD k
JOIN TRN t ON t.ID_CARD = k.ID
WHERE EXISTS (SELECT 1 FROM DTARIF_COMP_DONE d WHERE d.ID_TRN = t.ID AND d.CURRENT_DISCOUNT > 0);

-- The card list with what top-ups paid already of the period's servicings,
-- and whether the client's account has no funds.
CREATE VIEW V_CARDS_OP AS
SELECT l.ID_CLIENT, l.WHO, l.ID_CARD, l.GRAF_NUM, l.ID_SHEME, l.SUMPRICE_PC, l.SUMPRICE_ZK,
       l.SUMPRICE_PC + l.SUMPRICE_ZK AS SUMPRICE,
       COALESCE((SELECT ROUND(SUM(p.SUMM), 2) FROM CARD_OP_TRN p
                 JOIN TRN t ON t.ID = p.ID_TRN
                 WHERE t.ID_CARD = l.ID_CARD AND t.DATEOF >= l.DATE_START AND t.DATEOF <= l.DATE_END), 0)
         AS MAKE_SUMPRICE,
       CASE WHEN (SELECT b.BALANCE FROM V_CLIENT_BALANCE b WHERE b.ID_CLIENT = l.ID_CLIENT) <= 0 THEN 1 ELSE 0 END
         AS IS_NULL_BLNS
FROM OP_CARDS_LIST l
WHERE l.SESSION_ID = ZK_SESSION_ID();

-- The row whose lock serialises the creation of postponed top-ups (their ids).
INSERT INTO SETTING (NAME, VALUE) VALUES ('CARD_OP_ID', '0');
