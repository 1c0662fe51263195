-- The outlet client reports' additions: the VAT rate of each service and
-- its FE240 weight (an integer the client turnovers show every sum
-- multiplied by). A service without a row has no VAT and weight 0.
CREATE TABLE SERVICE_VAT (
  ID_SERVICE INTEGER PRIMARY KEY REFERENCES SERVICE (ID),
  RATE       NUMBER(5,2) NOT NULL,
  FE240      INTEGER DEFAULT 0 NOT NULL
);
