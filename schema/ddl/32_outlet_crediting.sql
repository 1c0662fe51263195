-- Creditings at outlets' terminals: money put on (or taken off) a card's
-- purse or its client's account at a terminal. TYPE_TRN: 15 card top-up,
-- 18 card debit, 17 account top-up, 19 account debit. The operator card
-- whose emission paid for it, and what of that emission is left after.
-- IS_FIRST marks the first crediting of the card.
CREATE TABLE POS_CREDITING (
  ID           INTEGER PRIMARY KEY,
  DATEOF       DATE NOT NULL,
  TYPE_TRN     INTEGER NOT NULL,
  ID_CARD      INTEGER NOT NULL REFERENCES CARD (ID),
  ID_CLIENT    INTEGER NOT NULL REFERENCES CLIENT (ID),
  ID_EMITENT   INTEGER NOT NULL,
  ID_POS       INTEGER NOT NULL,
  NUM_TERMINAL INTEGER NOT NULL,
  ID_SERVICE   INTEGER NOT NULL REFERENCES SERVICE (ID),
  AMOUNT       NUMBER(14,3) NOT NULL,
  PRICE        NUMBER(12,2) NOT NULL,
  SUMPRICE     NUMBER(14,2) NOT NULL,
  ID_OPER_CARD INTEGER REFERENCES CARD (ID),
  EMISSION     NUMBER(14,2),
  IS_FIRST     INTEGER DEFAULT 0 NOT NULL,
  FOREIGN KEY (ID_EMITENT, ID_POS, NUM_TERMINAL) REFERENCES TERMINAL (ID_EMITENT, ID_POS, NUM_TERMINAL)
);
CREATE INDEX IX_POS_CREDITING_POS ON POS_CREDITING (ID_EMITENT, ID_POS, DATEOF);
