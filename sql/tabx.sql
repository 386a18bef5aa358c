-- The settings table as this project recommends it. The installation creates it;
-- Corvella never runs this script. The indexes keep a settings lookup and the
-- next-code query flat however many rows the users own.

CREATE TABLE TABX (
    CODICE INTEGER NOT NULL,
    NOME   VARCHAR(100) NOT NULL,
    TESTO  VARCHAR(1024),
    UTENTE INTEGER,
    CONSTRAINT PK_TABX PRIMARY KEY (CODICE)
);

-- NOME = ? AND UTENTE IS NULL: both segments of this index.
CREATE INDEX TABX_NOME_UTENTE ON TABX (NOME, UTENTE);

-- MAX(CODICE) reads the first key of a descending index; the primary key's
-- ascending one cannot serve it.
CREATE DESCENDING INDEX TABX_CODICE_DESC ON TABX (CODICE);

COMMIT;
