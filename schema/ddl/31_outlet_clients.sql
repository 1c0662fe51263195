-- The outlet client reports' additions: the VAT rate of each service and
-- its FE240 weight (an integer the client turnovers show every sum
-- multiplied by). A service without a row has no VAT and weight 0.
CREATE TABLE SERVICE_VAT (
  ID_SERVICE INTEGER PRIMARY KEY REFERENCES SERVICE (ID),
  RATE       NUMBER(5,2) NOT NULL,
  FE240      INTEGER DEFAULT 0 NOT NULL
);

-- Postponed top-ups registered at an outlet's terminal: a card's purse of
-- a service is to be topped up by AMOUNT at PRICE the next time the card
-- is online.
CREATE TABLE POSTPONED_ADD (
  ID           INTEGER PRIMARY KEY,
  DATEOF       DATE NOT NULL,
  ID_CARD      INTEGER NOT NULL REFERENCES CARD (ID),
  ID_EMITENT   INTEGER NOT NULL,
  ID_POS       INTEGER NOT NULL,
  NUM_TERMINAL INTEGER NOT NULL,
  ID_SERVICE   INTEGER NOT NULL REFERENCES SERVICE (ID),
  AMOUNT       NUMBER(14,3) NOT NULL,
  PRICE        NUMBER(12,2) NOT NULL,
  SUMPRICE     NUMBER(14,2) NOT NULL,
  FOREIGN KEY (ID_EMITENT, ID_POS, NUM_TERMINAL) REFERENCES TERMINAL (ID_EMITENT, ID_POS, NUM_TERMINAL)
);
-- An outlet's top-ups in a period, sought outlet by outlet.
CREATE INDEX IX_POSTPONED_ADD_POS_DATE ON POSTPONED_ADD (ID_EMITENT, ID_POS, DATEOF);
