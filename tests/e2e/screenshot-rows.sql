-- With the sample rows, all twelve settings filled in, so that a screenshot of the
-- third tab shows what an operator normally sees.
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (31, 'AggOutletBrenzalIDApertura', '4', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (32, 'AggOutletBrenzalMagazzino', 'OUT01', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (33, 'AggOutletBrenzalSitoPaginaIdIta', '1187', NULL);
INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (34, 'AggOutletBrenzalSitoPaginaIdEn', '1193', NULL);
COMMIT;
