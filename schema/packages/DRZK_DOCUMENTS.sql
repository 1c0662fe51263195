-- The way of the accounting documents given to clients.
PACKAGE DRZK_DOCUMENTS;

-- The client's documents dated within the period, with the register they
-- were sent with, their return and their state (1 formed, 2 sent,
-- 3 returned signed, 4 resent), by kind and date.
PROCEDURE REESTR_ACT_RETURN_CLIENT(PDATESTART IN DATE, PDATEEND IN DATE, P_CLIENT_ID IN FLOAT, P_WHO IN FLOAT,
                                   P_CURSOR OUT CURSOR)
BEGIN
  OPEN P_CURSOR FOR
    SELECT d.ID_TYPE, d.REGISTER_DT, d.ID_REESTR, d.RETURN_DT, d.ID_STATUS, t.NAME AS TYPE_NAME,
           CAST(d.ID AS VARCHAR(32)) AS ID_FORMED, CAST(TO_CHAR(d.DOC_DATEOF, 'MM') AS INTEGER) AS MONTH_OF,
           d.DOC_NUMBER, d.DOC_DATEOF
    FROM CLIENT_DOC d
    JOIN CLIENT c ON c.ID = d.ID_CLIENT
    JOIN CLIENT_DOC_TYPE t ON t.ID = d.ID_TYPE
    WHERE d.ID_CLIENT = :P_CLIENT_ID AND c.WHO = :P_WHO
      AND d.DOC_DATEOF >= :PDATESTART AND d.DOC_DATEOF <= :PDATEEND
    ORDER BY d.ID_TYPE, d.DOC_DATEOF, d.ID;
END;
