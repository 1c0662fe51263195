-- Cancelled VAT of the outlets' services: the periods during which a
-- service's VAT is cancelled at an outlet (DATE_END null: cancelled now).
-- CLOSING marks, inside one switch, the period being closed.
CREATE TABLE POS_SRV_VAT (
  ID         INTEGER PRIMARY KEY,
  EMITENT_ID INTEGER NOT NULL,
  FILIAL_ID  INTEGER NOT NULL,
  POS_ID     INTEGER NOT NULL,
  SRV_ID     INTEGER NOT NULL REFERENCES SERVICE (ID),
  DATE_BEGIN DATE NOT NULL,
  DATE_END   DATE,
  CLOSING    INTEGER DEFAULT 0 NOT NULL
);

CREATE VIEW V_POS_SRV_VAT AS
SELECT '+' AS RCHECK, v.EMITENT_ID, v.FILIAL_ID, v.POS_ID, v.SRV_ID, s.NAME AS SRV_NAME, v.DATE_BEGIN, v.DATE_END
FROM POS_SRV_VAT v
JOIN SERVICE s ON s.ID = v.SRV_ID;
