-- Fixed-price purses of cards: a card's purse of a goods service holds
-- litres bought at the client's fixed price (ID_SCHEME 1, the fixed-price
-- scheme). Its movements: OPERATION 2 or 24 (online) a top-up of the purse,
-- 1 or 11 (online) a servicing paid from it at an outlet, 25 a write-off.
-- AMOUNT is the quantity moved, always positive; the sums are at the fixed
-- price (BEFORE_SUMPRICE), less the discount (DISCONT), what the client
-- pays (AFTER_SUMPRICE). ID_CURRENCY is the purse's service, ID_SERVICE the
-- service moved (the same service for this centre).
CREATE TABLE CARD_FP_MOVE (
  ID              INTEGER PRIMARY KEY,
  ID_CARD         INTEGER NOT NULL REFERENCES CARD (ID),
  ID_CLIENT       INTEGER NOT NULL REFERENCES CLIENT (ID),
  ID_CURRENCY     INTEGER NOT NULL REFERENCES SERVICE (ID),
  ID_SCHEME       INTEGER NOT NULL,
  DATEOF          DATE NOT NULL,
  OPERATION       INTEGER NOT NULL,
  POS_RID         INTEGER REFERENCES POS (RID),
  ID_SERVICE      INTEGER NOT NULL REFERENCES SERVICE (ID),
  AMOUNT          NUMBER(14,3) NOT NULL,
  PRICE           NUMBER(12,2) NOT NULL,
  BEFORE_SUMPRICE NUMBER(14,2) NOT NULL,
  DISCONT         NUMBER(14,2) NOT NULL,
  AFTER_SUMPRICE  NUMBER(14,2) NOT NULL
);
CREATE INDEX IX_CARD_FP_MOVE_CLIENT ON CARD_FP_MOVE (ID_CLIENT, DATEOF);
CREATE INDEX IX_CARD_FP_MOVE_CARD ON CARD_FP_MOVE (ID_CARD, ID_CURRENCY, DATEOF);
