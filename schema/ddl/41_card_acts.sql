-- The card acts' and envelopes' own data: online PIN codes of online
-- cards, the bonus rates of services and the counter of numbered acts.

CREATE TABLE CARD_PIN_ONLINE (
  ID_CARD  INTEGER PRIMARY KEY REFERENCES CARD (ID),
  PIN_CODE VARCHAR2(20) NOT NULL
);

-- The bonus a card earns per unit of a service served.
CREATE TABLE CARD_BONUS_RATE (
  ID_SERVICE INTEGER PRIMARY KEY REFERENCES SERVICE (ID),
  RATE       NUMBER(8,4) NOT NULL
);

-- The last number given to a numbered act (one row).
CREATE TABLE CARD_ACT_COUNTER (
  ID       INTEGER PRIMARY KEY,
  LAST_NUM INTEGER NOT NULL
);
INSERT INTO CARD_ACT_COUNTER (ID, LAST_NUM) VALUES (1, 0);

-- RFID tags bound to cards: the days of the week (seven characters from
-- Monday, "1" allowed) and the hours ("hh:mm") a tag may be used, and the
-- tank volume it serves.
CREATE TABLE CARD_RFID_TAG (
  ID          INTEGER PRIMARY KEY,
  ID_CARD     INTEGER NOT NULL REFERENCES CARD (ID),
  MIFARE_NUM  INTEGER NOT NULL,
  DAYS        VARCHAR2(7),
  TIME_FROM   VARCHAR2(5),
  TIME_TO     VARCHAR2(5),
  KALVOR_TANK NUMBER(8,1)
);
CREATE INDEX IX_CARD_RFID_TAG_CARD ON CARD_RFID_TAG (ID_CARD);
