-- The languages of the centre's users.
PACKAGE LANG_PACK;

-- The language the session's user reads reports in, as a primary language
-- number (9 English, 25 Russian): the setting USER_REP_LANG_ID, Russian
-- when absent.
FUNCTION get_user_rep_lang_id RETURN INTEGER
BEGIN
  RETURN COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'USER_REP_LANG_ID'), 25);
END;
