-- Sample TABX for the end-to-end test: eight of the twelve settings, a row of a user
-- and a setting of another program, which the dialog must neither show nor change.
-- Code 20 leaves a gap, so the codes of inserted settings show MAX(CODICE) + 1.
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (1, 'StampaUbicMagazzinoPredefinito', 'MAG01', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (2, 'StampaUbicModoSceltaStampante', 'socket', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (3, 'StampaUbicDriverStampantePredefinito', 'Zebra ZD420', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (4, 'StampaUbicIpStampantePredefinito', '192.168.10.40', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (5, 'StampaUbicPortaSocketPredefinita', '9100', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (6, 'AggOutletBrenzalSitoUrl', 'https://outlet.example.com/aggiorna', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (7, 'AggOutletBrenzalSitoUtente', 'brenzal', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (8, 'AggOutletBrenzalSitoPasswordApplicazione', 's3greta', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (9, 'StampaUbicMagazzinoPredefinito', 'MAG07', 42);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (20, 'AltroProgrammaImpostazione', 'non toccare', NULL);
COMMIT;
