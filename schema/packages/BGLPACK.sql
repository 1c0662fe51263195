-- Client contracts for documents, the tax-invoice counter and the sales book.
PACKAGE BGLPACK;

-- The client's contract in force in the period: its number, type, date and
-- the text printed on documents ("Договор № N от dd.mm.yyyy"; with the
-- print type "1" the type word comes first).
FUNCTION GET_CLIENT_CONTRACT_FOR_DATE(P_CLNT_ID IN NUMBER, P_CLNT_TYPE IN NUMBER, P_DATE_BEGIN IN DATE,
                                      P_DATE_END IN DATE, P_PRINT_TYPE IN VARCHAR2) RETURN CURSOR
BEGIN
  RETURN SELECT k.NUM AS contract_number, 'Договор' AS contract_type, k.DATE_BEGIN AS contract_date,
                CASE WHEN :P_PRINT_TYPE = '1' THEN 'Договор ' ELSE '' END || '№ ' || k.NUM || ' от '
                || TO_CHAR(k.DATE_BEGIN, 'DD.MM.YYYY') AS contract_full_str
         FROM CONTRACT k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         WHERE k.ID_CLIENT = :P_CLNT_ID AND c.WHO = :P_CLNT_TYPE
           AND k.DATE_BEGIN <= COALESCE(:P_DATE_END, k.DATE_BEGIN)
           AND (k.DATE_END IS NULL OR k.DATE_END >= COALESCE(:P_DATE_BEGIN, k.DATE_END))
         ORDER BY k.DATE_BEGIN DESC;
END;

FUNCTION GET_FACTNUM RETURN NUMBER
BEGIN
  RETURN (SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'FACTNUM');
END;

PROCEDURE SET_FACTNUM(P_NUM IN NUMBER)
BEGIN
  UPDATE SETTING SET VALUE = CAST(:P_NUM AS VARCHAR(20)) WHERE NAME = 'FACTNUM';
END;

PROCEDURE UPD_SALEBOOKITEMCASH_DATE(P_ID IN NUMBER, P_CASH_DATE IN DATE)
BEGIN
  UPDATE SALEBOOKITEM SET CASH_DATE = :P_CASH_DATE WHERE ID = :P_ID;
END;
