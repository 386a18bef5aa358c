-- Beside the demo rows (sql/demo-data.sql: eight of the twelve settings and a row of a
-- user), the end-to-end tests' TABX holds a setting of another program, which the
-- dialog must neither show nor change. Code 20 leaves a gap, so the codes of inserted
-- settings show MAX(CODICE) + 1.
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (20, 'AltroProgrammaImpostazione', 'non toccare', NULL);
COMMIT;
