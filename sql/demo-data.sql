-- Sample settings for the demo database, plus a row of a user, which the dialog
-- neither shows nor changes.
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (1, 'StampaUbicMagazzinoPredefinito', 'MAG01', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (2, 'StampaUbicModoSceltaStampante', 'socket', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (3, 'StampaUbicDriverStampantePredefinito', 'Zebra ZD420', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (4, 'StampaUbicIpStampantePredefinito', '192.168.10.40', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (5, 'StampaUbicPortaSocketPredefinita', '9100', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (6, 'AggOutletBrenzalSitoUrl', 'https://outlet.example.com/aggiorna', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (7, 'AggOutletBrenzalSitoUtente', 'brenzal', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (8, 'AggOutletBrenzalSitoPasswordApplicazione', 's3greta', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (9, 'StampaUbicMagazzinoPredefinito', 'MAG07', 42);
COMMIT;
