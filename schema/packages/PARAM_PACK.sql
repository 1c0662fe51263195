-- The centre's own issuer, the current user and the settings every report
-- reads. The variables are worked out once per session.
PACKAGE PARAM_PACK;

VARIABLE EMITENT INTEGER := (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1);
VARIABLE MARK INTEGER := (SELECT MARK FROM EMITENT WHERE ID = :EMITENT);
VARIABLE EMITENT_NAME VARCHAR2 := (SELECT FIRM_NAME FROM EMITENT WHERE ID = :EMITENT);
VARIABLE USER_NAME VARCHAR2 := SYS_CONTEXT('USERENV', 'SESSION_USER');
-- A login without an employee record works as the first employee.
VARIABLE USER_ID INTEGER := COALESCE((SELECT ID_CHELOVEKA FROM EMPLOYE WHERE UPPER(LOGIN) = :USER_NAME),
                                     (SELECT MIN(ID_CHELOVEKA) FROM EMPLOYE));
VARIABLE DIGITS_AFTER_POINT_AMOUNT INTEGER := (SELECT VALUE FROM SETTING WHERE NAME = 'DIGITS_AFTER_POINT_AMOUNT');
VARIABLE DIGITS_AFTER_POINT_CURRENCY INTEGER := (SELECT VALUE FROM SETTING WHERE NAME = 'DIGITS_AFTER_POINT_CURRENCY');
VARIABLE DIGITS_AFTER_POINT_COST INTEGER := (SELECT VALUE FROM SETTING WHERE NAME = 'DIGITS_AFTER_POINT_COST');
-- The branch the centre works as; 0 when it keeps no branches apart.
VARIABLE FILIAL INTEGER := COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'FILIAL'), 0);
-- The centre's head and chief accountant with their job titles, as the
-- documents the centre signs name them.
VARIABLE MGR_JOBTITLE VARCHAR2 := 'Директор';
VARIABLE MB_JOBTITLE VARCHAR2 := 'Главный бухгалтер';
VARIABLE MANAGER VARCHAR2 := (SELECT MIN(F_I_O) FROM EMPLOYE WHERE OPISANIE_DOLJNOSTI = 'Директор');
VARIABLE MAINBUH VARCHAR2 := (SELECT MIN(F_I_O) FROM EMPLOYE WHERE OPISANIE_DOLJNOSTI = 'Главный бухгалтер');

-- The issuer record of the report headers, with its chief accountant, its
-- city (the setting EMITENT_CITY), the client number of its own firm (the
-- setting ID_FIRMY; 0 for none), its head with the head's job title, and its
-- country and head in the genitive for the signatory clauses of documents.
FUNCTION INF_EMITENT RETURN CURSOR
BEGIN
  RETURN SELECT e.ID AS EMITENT, e.FIRM_NAME, e.SHORT_NAME, e.ADDRESS, e.INN, e.KPP, e.BIC,
                e.SETTL_ACCOUNT, e.PHONE, e.E_MAIL, :MARK AS MARK,
                :MAINBUH AS mainbuh, COALESCE((SELECT VALUE FROM SETTING WHERE NAME = 'EMITENT_CITY'), '') AS city,
                COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'ID_FIRMY'), 0) AS id_firmy,
                :MGR_JOBTITLE AS mgr_jobtitle, COALESCE(:MANAGER, '') AS manager,
                e.COUNTRY, e.MGR_JOBTITLE_RP, e.MANAGER_RP
         FROM EMITENT e
         WHERE e.ID = :EMITENT;
END;

-- The service counted in money.
FUNCTION MAIN_SERVICE RETURN INTEGER
BEGIN
  RETURN (SELECT MIN(ID) FROM SERVICE WHERE IS_MONEY = 1);
END;

-- The unit of the main service: the main currency.
FUNCTION GET_MAIN_MES RETURN VARCHAR2
BEGIN
  RETURN (SELECT MEASUREMENT FROM SERVICE WHERE ID = (SELECT MIN(ID) FROM SERVICE WHERE IS_MONEY = 1));
END;

-- 1 when the centre runs online processing.
FUNCTION CHECK_ONLINE RETURN INTEGER
BEGIN
  RETURN COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'ONLINE'), 0);
END;

-- 1 when the schema has the table (its own or a session temporary one).
FUNCTION IS_TABLE(P_TABLE IN VARCHAR2) RETURN INTEGER
BEGIN
  RETURN (SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = UPPER(:P_TABLE));
END;

-- The services in use, by ID.
FUNCTION GET_ACTIVE_SERVICES RETURN CURSOR
BEGIN
  RETURN SELECT ID, NAME, MEASUREMENT FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID;
END;

-- 0: PIN codes are never shown (the setting PIN_VIEW; shown when absent).
VARIABLE PIN_VIEW INTEGER := COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'PIN_VIEW'), 1);

-- A client's details for documents: name, tax numbers, address and its
-- consignee (another_client_id, 0 when the client receives itself) with the
-- consignee's requisites (the centre keeps one other firm per client: it is
-- the consignee and, with P_ANOTHER_IS_BUYER = 1, the buyer), its bank
-- requisites (CLIENT_BANK; empty texts without a record) and its money
-- account as the bank line of acts; its phone, note, country and city are not
-- kept (empty).
FUNCTION INF_OF_CLIENT(P_CLIENT_ID IN FLOAT, P_WHO IN FLOAT, P_ANOTHER_IS_BUYER IN FLOAT, P_IS_BELAR IN FLOAT)
  RETURN CURSOR
BEGIN
  RETURN SELECT c.NAME AS client_name, c.INN AS inn, c.KPP AS kpp, c.ADRESS AS address,
                COALESCE(cc.ID_CONSIGNEE, 0) AS another_client_id,
                a.NAME AS another_client_name, a.NAME_FOR_REPORT AS another_name_for_report,
                a.ADRESS AS another_client_address, a.INN AS another_client_inn, a.KPP AS another_client_kpp,
                a.OKPO AS another_client_okpo, ap.PHONE AS another_client_phone,
                ap.FAX AS another_client_fax,
                COALESCE(b.SETT_ACC, '') AS CLIENT_SETT_ACC, COALESCE(b.BANK_NAME, '') AS CLIENT_BANK_NAME,
                COALESCE(b.CORR_ACC, '') AS CLIENT_CORR_ACC,
                cp.PHONE AS client_phone,
                COALESCE('р/с ' || (SELECT MIN(n.NUM) FROM ACCOUNT n WHERE n.ID_CLIENT = c.ID AND n.ID_SERVICE = 1), '')
                  AS client_desc_bank,
                CAST(NULL AS VARCHAR(255)) AS client_primechanie, CAST(NULL AS VARCHAR(100)) AS country,
                CAST(NULL AS VARCHAR(100)) AS city
         FROM CLIENT c
         LEFT JOIN CLIENT_BANK b ON b.ID_CLIENT = c.ID
         LEFT JOIN CLIENT_CONSIGNEE cc ON cc.ID_CLIENT = c.ID
         LEFT JOIN CLIENT a ON a.ID = cc.ID_CONSIGNEE
         LEFT JOIN CLIENT_PHONE cp ON cp.ID_CLIENT = c.ID
         LEFT JOIN CLIENT_PHONE ap ON ap.ID_CLIENT = a.ID
         WHERE c.ID = :P_CLIENT_ID AND c.WHO = :P_WHO;
END;

-- Whether VAT figures are shown (the setting SHOW_NDS, 0 when absent).
VARIABLE SHOW_NDS INTEGER := COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'SHOW_NDS'), 0);

-- 1 when the centre works with odometer readings (the settings IS_ENGEN and
-- ODOMETR_OFFLINE, 0 when absent).
FUNCTION GET_IS_ENGEN RETURN INTEGER
BEGIN
  RETURN COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'IS_ENGEN'), 0);
END;

FUNCTION CHECK_ODOMETR_OFFLINE RETURN INTEGER
BEGIN
  RETURN COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'ODOMETR_OFFLINE'), 0);
END;

-- Stores whether the client's accounting documents use a warrant.
PROCEDURE UPD_WARRANT_USE(P_ID_CLIENT IN FLOAT, P_WHO IN FLOAT, P_WARRANT_USE IN FLOAT)
BEGIN
  UPDATE CLIENT SET WARRANT_USE_VIEW = CASE WHEN :P_WARRANT_USE = 1 THEN 'Да' ELSE 'Нет' END
  WHERE ID = :P_ID_CLIENT AND WHO = :P_WHO;
END;

-- 1: a compensation run first lists the outlets found in several of its tariffs.
VARIABLE COMPENS_PRICE_POS_REPEAT INTEGER := COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING
                                                       WHERE NAME = 'COMPENS_PRICE_POS_REPEAT'), 1);

-- Who signs the centre's acts: the head's job title and name, the chief
-- accountant's, and the head's in the genitive case.
PROCEDURE GET_JOBMAN(PMGR_JOBTITLE OUT VARCHAR2, PMANAGER OUT VARCHAR2, PMB_JOBTITLE OUT VARCHAR2,
                     PMAINBUH OUT VARCHAR2, PMGR_JOBTITLE_RP OUT VARCHAR2, PMANAGER_RP OUT VARCHAR2)
BEGIN
  PMGR_JOBTITLE := :MGR_JOBTITLE;
  PMANAGER := :MANAGER;
  PMB_JOBTITLE := :MB_JOBTITLE;
  PMAINBUH := :MAINBUH;
  PMGR_JOBTITLE_RP := 'Директора';
  PMANAGER_RP := :MANAGER;
END;

-- A client's details for acts and debt reports: tax numbers, address, its
-- settlement account as its bank details, and the person who signs for it.
FUNCTION INF_OF_CLIENT_ACT(P_CLIENT_ID IN FLOAT, P_WHO IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT c.NAME AS client_name, c.INN AS inn, c.KPP AS kpp, c.ADRESS AS address,
                COALESCE('р/с ' || (SELECT MIN(a.NUM) FROM ACCOUNT a WHERE a.ID_CLIENT = c.ID AND a.ID_SERVICE = 1), '')
                  AS client_desc_bank,
                COALESCE(c.CONTACT_FACE, c.NAME) AS client_contface
         FROM CLIENT c
         WHERE c.ID = :P_CLIENT_ID AND c.WHO = :P_WHO;
END;

-- The issuer as its acts name it: the firm, its head and its city (the
-- setting EMITENT_CITY).
FUNCTION INF_EMITENT_FOR_ACT RETURN CURSOR
BEGIN
  RETURN SELECT e.FIRM_NAME AS firm_name, COALESCE(:MANAGER, '') AS manager,
                COALESCE((SELECT VALUE FROM SETTING WHERE NAME = 'EMITENT_CITY'), '') AS city
         FROM EMITENT e
         WHERE e.ID = :EMITENT;
END;

-- The name of an operation code of the purse and account turnovers.
FUNCTION GET_NAME_OPERATION(P_ID_OPERATION IN INTEGER) RETURN VARCHAR2
BEGIN
  RETURN CASE :P_ID_OPERATION WHEN 11 THEN 'Обслуживание' WHEN 12 THEN 'Пополнение' WHEN 13 THEN 'Списание'
                              WHEN 24 THEN 'Возврат' WHEN 25 THEN 'Корректировка обслуживания'
                              WHEN 31 THEN 'Оплата' WHEN 32 THEN 'Пополнение карты' ELSE '' END;
END;

-- 1 when the session's user may see the client of the tariff kind (2 firm,
-- 3 private person); a client without a rule is seen.
FUNCTION GET_ACTIVE_RIGHTS(P_ID_CLIENT IN FLOAT, P_WHO IN FLOAT) RETURN INTEGER
BEGIN
  RETURN COALESCE((SELECT ACTIVE FROM CLIENT_RIGHT
                   WHERE ID_CLIENT = :P_ID_CLIENT AND WHO = :P_WHO AND ID_CHELOVEKA = :USER_ID), 1);
END;

-- Whether a new tax invoice's number is checked against the sales book.
VARIABLE CHECK_UNIQUE_SF_NUM INTEGER := COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING
                                                  WHERE NAME = 'PBL_CHECK_UNIQUE_SF_NUM'), 0);

-- The centre's configuration for documents.
FUNCTION GET_CONFIG RETURN CURSOR
BEGIN
  RETURN SELECT :MB_JOBTITLE AS MB_JOBTITLE, :MGR_JOBTITLE AS MGR_JOBTITLE,
                COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'USE_ADDITIONAL_SIGNATORIES'), 0)
                  AS use_additional_signatories
         FROM DUAL;
END;

-- Who signs for a client on its documents (no row: nobody named): its chief
-- controller's and its head's job titles and names, the head's name in the
-- genitive case and the document the head acts on.
FUNCTION SIGNATURE_CLIENT(P_CLIENT_ID IN FLOAT, P_WHO IN FLOAT, P_ANOTHER_IS_BUYER IN FLOAT,
                          P_USE_OTHER_BUYER IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT s.GENERAL_CONTROLLER_POSITION AS general_controller_position,
                s.GENERAL_CONTROLLER_FIO AS general_controller_fio,
                s.HEAD_MANAGER_POSITION AS head_manager_position, s.HEAD_MANAGER_FIO AS head_manager_fio,
                s.HEAD_MANAGER_FIO_RP AS head_manager_fio_rp, s.HEAD_MANAGER_DOC AS head_manager_doc
         FROM CLIENT_SIGNATURE s
         WHERE s.ID_CLIENT = :P_CLIENT_ID AND s.WHO = :P_WHO;
END;

-- The centre's main service (the one numbered 1) as a one-row cursor.
PROCEDURE GET_MAIN_SERVICE(P_RESULT OUT CURSOR)
BEGIN
  OPEN P_RESULT FOR
    SELECT ID AS ID_USLUGI FROM SERVICE WHERE ID = 1;
END;

-- 1 when the service is a fuel (counted in litres), else 0.
FUNCTION CHECK_FUEL_SERVICES(P_ID_SERVICE IN FLOAT) RETURN INTEGER
BEGIN
  RETURN COALESCE((SELECT CASE WHEN s.MEASUREMENT = 'л' THEN 1 ELSE 0 END FROM SERVICE s
                   WHERE s.ID = :P_ID_SERVICE), 0);
END;

-- The employee running the report: job title, initials and last name
-- (EMPLOYE_SHORT_NAME; the whole name as the last name without a record).
FUNCTION INF_OF_EMPLOYEE RETURN CURSOR
BEGIN
  RETURN SELECT COALESCE(e.OPISANIE_DOLJNOSTI, '') AS job_title, COALESCE(n.INITIALS, '') AS initials,
                COALESCE(n.LAST_NAME, e.F_I_O) AS last_name
         FROM EMPLOYE e
         LEFT JOIN EMPLOYE_SHORT_NAME n ON n.ID_CHELOVEKA = e.ID_CHELOVEKA
         WHERE e.ID_CHELOVEKA = :USER_ID;
END;

-- Who signs the reconciliation act for the centre: its head (0) or the
-- external signer (1) for a client that has no signer of its own, and the
-- external signer's position, name and ground (SETTING rows).
VARIABLE EXT_SIGN_FOR_NEW_CLIENTS INTEGER := COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING
                                                       WHERE NAME = 'EXT_SIGN_FOR_NEW_CLIENTS'), 0);

VARIABLE POSITION_EXT_SIGN VARCHAR2 := COALESCE((SELECT VALUE FROM SETTING WHERE NAME = 'POSITION_EXT_SIGN'), '');

VARIABLE FIO_EXT_SIGN VARCHAR2 := COALESCE((SELECT VALUE FROM SETTING WHERE NAME = 'FIO_EXT_SIGN'), '');

VARIABLE REASON_EXT_SIGN VARCHAR2 := COALESCE((SELECT VALUE FROM SETTING WHERE NAME = 'REASON_EXT_SIGN'), '');

-- The chief accountant signing by power of attorney: on (1) or off, the
-- attorney's number, its day (a day number as text), the name of the one
-- who signs, and the document's own words before them.
VARIABLE USE_ACCOUNTANT_BY_PROXY INTEGER := COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING
                                                      WHERE NAME = 'USE_ACCOUNTANT_BY_PROXY'), 0);

VARIABLE ACCOUNTANT_BY_PROXY_NUM VARCHAR2 := COALESCE((SELECT VALUE FROM SETTING
                                                       WHERE NAME = 'ACCOUNTANT_BY_PROXY_NUM'), '');

VARIABLE ACCOUNTANT_BY_PROXY_DATE VARCHAR2 := COALESCE((SELECT VALUE FROM SETTING
                                                        WHERE NAME = 'ACCOUNTANT_BY_PROXY_DATE'), '');

VARIABLE ACCOUNTANT_BY_PROXY_NAME VARCHAR2 := COALESCE((SELECT VALUE FROM SETTING
                                                        WHERE NAME = 'ACCOUNTANT_BY_PROXY_NAME'), '');

VARIABLE PROXY_DOC_TEXT VARCHAR2 := COALESCE((SELECT VALUE FROM SETTING WHERE NAME = 'PROXY_DOC_TEXT'), '');

-- The issuer's phone for letters.
VARIABLE EMT_FIRM_PHONE VARCHAR2 := (SELECT PHONE FROM EMITENT WHERE ID = :EMITENT);

-- 1: the outlet window warns on opening about the outlets that no group of
-- invoice splitting holds (the setting CHECK_POS_NOT_IN_GROUP; off when absent).
VARIABLE CHECK_POS_NOT_IN_GROUP INTEGER :=
  COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'CHECK_POS_NOT_IN_GROUP'), 0);

-- A client's bank details for documents, one row: IS_BANK 1 when the client
-- has them (CLIENT_BANK), else 0 with empty texts. The bank's city and BIK
-- are not kept (empty). P_WHO null takes the client of any kind.
FUNCTION GET_CLIENT_BANK_INFO(P_ID_CLIENT IN FLOAT, P_WHO IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT CASE WHEN b.ID_CLIENT IS NULL THEN 0 ELSE 1 END AS IS_BANK, COALESCE(b.BANK_NAME, '') AS bank_name,
                '' AS BANK_CITY, '' AS bank_bik, COALESCE(b.CORR_ACC, '') AS bank_corresp,
                COALESCE(b.SETT_ACC, '') AS account
         FROM CLIENT c
         LEFT JOIN CLIENT_BANK b ON b.ID_CLIENT = c.ID
         WHERE c.ID = :P_ID_CLIENT AND COALESCE(:P_WHO, c.WHO) = c.WHO;
END;
