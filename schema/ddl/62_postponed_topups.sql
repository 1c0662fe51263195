-- Postponed top-ups of clients' cards (RebateDesk): an amount the
-- compensation owes a client, credited onto one card within a validity
-- period. KIND 0 a top-up ("ОП"), 1 a write-off ("ОС", SERVICE_COUNT below
-- 0); STATE 0 formed, 1 sent, 2 realised, 3 returned. SERVICE_COUNT is
-- what reached the card (INITIAL_SUMM while not realised); OPERATION_DATE
-- the day it did.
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
  OPERATION_DATE DATE
);
CREATE INDEX IX_CARD_OP_CLIENT ON CARD_OP (ID_CLIENT, CREATE_TIME);
