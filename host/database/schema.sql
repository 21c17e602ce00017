-- The host's database (MarvexMDF) as an SQLite file: every table and view the route segment
-- module and its shared library name, with the columns they rely on. The stored procedures are
-- C++ functions of the host's database library; their contract is procedures.md beside this file.
--
-- Conventions (the data access layer reads the schema by these rules):
--
-- * Declared types are SQL Server's type names: int, smallint, bit, float, datetime,
--   nvarchar(n), varchar(n); and INTEGER for identity columns (SQLite makes only a column
--   declared exactly "INTEGER PRIMARY KEY" the row id). Compare type names without regard to
--   case: SQLite may hand a declared type back in upper case.
--
-- * Identity columns are INTEGER PRIMARY KEY AUTOINCREMENT, numbered by the database, and listed
--   in kyv_identity (tabela, kolumna). An INSERT without a column list into a table listed there
--   gets the list of the table's other columns in declared order, as SQL Server skips an
--   identity; so a table that receives such INSERTs (sesja) has exactly the columns its INSERTs
--   give, besides the identity. Tables whose key is given by the application (jezyk,
--   definicja_tabela) have no identity.
--
-- * Text columns are declared COLLATE PL: the Polish collation that the data access layer
--   registers on every connection before it touches the database (case folded, letters in Polish
--   order), as the host's SQL Server compares text. The schema cannot be loaded without it.
--
-- * datetime columns hold SQL Server day numbers: REAL days from 1900-01-01 (the class library's
--   TDateTime minus 2); "datetime" has NUMERIC affinity, so a whole day comes back as an integer
--   value. bit columns hold 0 and 1.
--
-- * kyv_column_types (obiekt, kolumna, typ) gives the type of every view column that SQLite
--   reports without a declared type (computed columns: CASE, coalesce, printf, concatenation);
--   typ is one of the type names above. A view column taken straight from a table column keeps
--   that column's declared type and is not listed. A column name listed for several views has the
--   same type in each, so a lookup by column name alone is unambiguous.
--
-- * Foreign keys are declared for documentation and for connections that enable them; cascades
--   that the procedures rely on are also triggers, so they hold either way.
--
-- * Tables named kyv_* belong to the stand-in, not to the host's real database: metadata for the
--   data access layer, and fixtures through which tests steer the procedures.

-- Metadata for the data access layer ------------------------------------------------------------

CREATE TABLE kyv_identity (
    tabela  nvarchar(128) COLLATE PL NOT NULL,
    kolumna nvarchar(128) COLLATE PL NOT NULL,
    PRIMARY KEY (tabela)
);

CREATE TABLE kyv_column_types (
    obiekt  nvarchar(128) COLLATE PL NOT NULL,
    kolumna nvarchar(128) COLLATE PL NOT NULL,
    typ     nvarchar(30)  COLLATE PL NOT NULL,
    PRIMARY KEY (obiekt, kolumna)
);

-- Languages, countries, cities, GPS objects -----------------------------------------------------

-- kod is what Kelmont.dll answers as the user's language code; "pl" means the module's own texts.
CREATE TABLE jezyk (
    id_jezyka int NOT NULL PRIMARY KEY,
    kod       nvarchar(5)  COLLATE PL NOT NULL,
    nazwa     nvarchar(50) COLLATE PL NOT NULL
);

-- No column here may share a name with a column of VListaMiast: the module's city query joins
-- the two and names those columns unqualified.
CREATE TABLE panstwo (
    id_p          INTEGER PRIMARY KEY AUTOINCREMENT,
    sam           nvarchar(5)  COLLATE PL NOT NULL,   -- vehicle country code: "PL", "D", ...
    nazwa_panstwa nvarchar(50) COLLATE PL NOT NULL
);

-- nazwa is the city's name in Polish; miasto_nazwa holds its name in other languages.
CREATE TABLE miasto (
    id_m       INTEGER PRIMARY KEY AUTOINCREMENT,
    nazwa      nvarchar(50) COLLATE PL NOT NULL,
    kod_pocz   nvarchar(10) COLLATE PL NULL,
    id_panstwa int NOT NULL REFERENCES panstwo (id_p),
    widoczne   bit NOT NULL DEFAULT 1,
    szer_geo   float NULL,
    dl_geo     float NULL
);

CREATE TABLE miasto_nazwa (
    id_m      int NOT NULL REFERENCES miasto (id_m) ON DELETE CASCADE,
    id_jezyka int NOT NULL REFERENCES jezyk (id_jezyka),
    nazwa     nvarchar(50) COLLATE PL NOT NULL,
    PRIMARY KEY (id_m, id_jezyka)
);

CREATE TRIGGER miasto_usun_nazwy AFTER DELETE ON miasto
BEGIN
    DELETE FROM miasto_nazwa WHERE id_m = OLD.id_m;
END;

-- tabela: NULL for a plain object, 11 for an object that stands for a city (id_ = the city),
-- another table number for an object tied to a record of that table.
CREATE TABLE gps_obiekt (
    id_o     INTEGER PRIMARY KEY AUTOINCREMENT,
    nazwa    nvarchar(50) COLLATE PL NOT NULL,
    tabela   smallint NULL,
    id_      int NULL,
    szer_geo float NULL,
    dl_geo   float NULL,
    promien  int NULL                                 -- radius of the zone in metres
);

-- One row per city and language; the name falls back to Polish where no translation exists.
CREATE VIEW VListaMiast AS
SELECT m.id_m                       AS id,
       coalesce(t.nazwa, m.nazwa)   AS miasto,
       m.kod_pocz                   AS kod_pocz,
       m.id_panstwa                 AS id_panstwa,
       p.nazwa_panstwa              AS panstwo_miasto,
       m.widoczne                   AS widoczne,
       j.id_jezyka                  AS id_jezyka
FROM miasto m
CROSS JOIN jezyk j
LEFT JOIN panstwo p ON p.id_p = m.id_panstwa
LEFT JOIN miasto_nazwa t ON t.id_m = m.id_m AND t.id_jezyka = j.id_jezyka;

-- GPS objects are not translated: every object is listed once per language.
CREATE VIEW Vgpsobiekt AS
SELECT o.id_o      AS id,
       o.nazwa     AS nazwa,
       j.id_jezyka AS id_jezyka,
       o.tabela    AS tabela,
       o.id_       AS id_,
       o.szer_geo  AS szer_geo,
       o.dl_geo    AS dl_geo,
       o.promien   AS promien
FROM gps_obiekt o
CROSS JOIN jezyk j;

-- Route segments --------------------------------------------------------------------------------

-- Times are fractions of days; kolor is a Windows colour 0x00BBGGRR. A domestic segment has km
-- and km_zagr NULL, a foreign one km NULL and km_zagr set. czy_duza 1 marks segments of the
-- large-route list, which this module does not show.
CREATE TABLE szablon_trasy (
    id_sztr        INTEGER PRIMARY KEY AUTOINCREMENT,
    nazwa          nvarchar(100) COLLATE PL NOT NULL,
    czas_jazdy     float NULL,
    czas_przejazdu float NULL,
    km             int NULL,
    km_zagr        int NULL,
    wsp_trasy      float NULL,
    kolor          int NULL,
    czy_duza       int NOT NULL DEFAULT 0,
    opis           nvarchar(3895) COLLATE PL NULL,
    koszt_trasy    float NULL
);

-- The places of a segment: numer 0 the start, 1..n the via places, n+1 the destination.
-- tabela 11: id_ is a city (miasto.id_m); 50, or any other value: a GPS object (gps_obiekt.id_o).
CREATE TABLE szablon_trasy_miejsce (
    id_stm  INTEGER PRIMARY KEY AUTOINCREMENT,
    id_sztr int NOT NULL REFERENCES szablon_trasy (id_sztr) ON DELETE CASCADE,
    id_     int NOT NULL,
    tabela  smallint NOT NULL,
    numer   int NOT NULL,
    UNIQUE (id_sztr, numer)
);

CREATE TRIGGER szablon_trasy_usun_miejsca AFTER DELETE ON szablon_trasy
BEGIN
    DELETE FROM szablon_trasy_miejsce WHERE id_sztr = OLD.id_sztr;
END;

-- The module's list. skad and dokad are the names of the place rows numer 0 and of the highest
-- numer (the same place when a segment has one row); id_m_skad is NULL for a segment without a
-- start place, which the list leaves out. czas_j and czas_p show the times as "HH:MM" (hours may
-- exceed 24).
CREATE VIEW VListaSzablTras AS
SELECT s.id_sztr        AS id,
       s.nazwa          AS nazwa,
       s.km             AS km,
       s.km_zagr        AS km_zagr,
       s.wsp_trasy      AS wsp_trasy,
       s.kolor          AS kolor,
       s.czas_jazdy     AS czas_jazdy,
       s.czas_przejazdu AS czas_przejazdu,
       CASE WHEN s.czas_jazdy IS NULL THEN NULL
            ELSE printf('%02d:%02d', CAST(round(s.czas_jazdy * 1440) AS INTEGER) / 60,
                                     CAST(round(s.czas_jazdy * 1440) AS INTEGER) % 60)
       END              AS czas_j,
       CASE WHEN s.czas_przejazdu IS NULL THEN NULL
            ELSE printf('%02d:%02d', CAST(round(s.czas_przejazdu * 1440) AS INTEGER) / 60,
                                     CAST(round(s.czas_przejazdu * 1440) AS INTEGER) % 60)
       END              AS czas_p,
       s.opis           AS opis,
       s.czy_duza       AS czy_duza,
       CASE WHEN ms.tabela = 11 THEN (SELECT m.nazwa FROM miasto m WHERE m.id_m = ms.id_)
            WHEN ms.tabela IS NOT NULL THEN (SELECT o.nazwa FROM gps_obiekt o WHERE o.id_o = ms.id_)
       END              AS skad,
       CASE WHEN md.tabela = 11 THEN (SELECT m.nazwa FROM miasto m WHERE m.id_m = md.id_)
            WHEN md.tabela IS NOT NULL THEN (SELECT o.nazwa FROM gps_obiekt o WHERE o.id_o = md.id_)
       END              AS dokad,
       ms.id_           AS id_m_skad,
       s.koszt_trasy    AS koszt_trasy
FROM szablon_trasy s
LEFT JOIN szablon_trasy_miejsce ms ON ms.id_sztr = s.id_sztr AND ms.numer = 0
LEFT JOIN szablon_trasy_miejsce md ON md.id_sztr = s.id_sztr
     AND md.numer = (SELECT max(x.numer) FROM szablon_trasy_miejsce x WHERE x.id_sztr = s.id_sztr);

-- List settings, sessions, placement flags ------------------------------------------------------

-- One row per user, window (formularz), module (kod_dll), kind (typ) and item (nazwa); see
-- "PZapUst;1" for how a row replaces an older one. Rows of the print column chooser (typ
-- 'columns') leave kod_dll and menu NULL.
CREATE TABLE ust_form (
    id_uf        INTEGER PRIMARY KEY AUTOINCREMENT,
    id_u         int NULL,
    formularz    nvarchar(100) COLLATE PL NULL,
    kod_dll      nvarchar(50)  COLLATE PL NULL,
    typ          nvarchar(50)  COLLATE PL NULL,
    nazwa        nvarchar(100) COLLATE PL NULL,
    menu         nvarchar(100) COLLATE PL NULL,
    napis        nvarchar(1000) COLLATE PL NULL,
    filtr        nvarchar(255) COLLATE PL NULL,
    kolejnosc    int NULL,
    szerokosc    int NULL,
    czy_widoczny bit NULL,
    wyrownanie   int NULL,
    data_od      datetime NULL,
    data_do      datetime NULL
);

-- Inserted without a column list ("insert into sesja values ('wirsaki.dll', 0, 1)"): no columns
-- besides these four.
CREATE TABLE sesja (
    id_sesji  INTEGER PRIMARY KEY AUTOINCREMENT,
    nazwa_dll nvarchar(50) COLLATE PL NOT NULL,
    id_       int NOT NULL,
    id_u      int NOT NULL
);

CREATE TABLE ustawienia (
    id_ust  INTEGER PRIMARY KEY AUTOINCREMENT,
    co      nvarchar(50)   COLLATE PL NOT NULL,
    wartosc nvarchar(4000) COLLATE PL NULL,
    kod     nvarchar(50)   COLLATE PL NULL,
    id_u    int NULL,
    id_f    int NULL
);

-- Attached documents --------------------------------------------------------------------------

-- tabela is the number of the record's table (definicja_tabela), id_ the record; sciezka is
-- relative to the documents base folder: company folder, "\", file name.
CREATE TABLE dokument_plik (
    id_dp        INTEGER PRIMARY KEY AUTOINCREMENT,
    tabela       smallint NOT NULL,
    id_          int NOT NULL,
    sciezka      nvarchar(600) COLLATE PL NOT NULL,
    podkatalog   nvarchar(600) COLLATE PL NULL,
    id_u         int NULL,
    data_dodania datetime NULL
);

CREATE VIEW VListaDokPlik AS
SELECT d.id_dp        AS id,
       d.sciezka      AS sciezka,
       d.tabela       AS tabela,
       d.id_          AS id_,
       d.podkatalog   AS podkatalog,
       d.id_u         AS id_u,
       d.data_dodania AS data_dodania
FROM dokument_plik d;

CREATE TABLE definicja_tabela (
    tabela         smallint NOT NULL PRIMARY KEY,
    tabela_slownie nvarchar(100) COLLATE PL NOT NULL UNIQUE,
    nazwa_tabeli   nvarchar(128) COLLATE PL NULL
);

-- Users and rights ------------------------------------------------------------------------------

-- login "(StandardUser)" is the host's built-in standard user.
CREATE TABLE uzytkownik (
    id_u      INTEGER PRIMARY KEY AUTOINCREMENT,
    login     nvarchar(50) COLLATE PL NOT NULL UNIQUE,
    nazwisko  nvarchar(50) COLLATE PL NULL,
    imie      nvarchar(50) COLLATE PL NULL,
    id_jezyka int NULL,
    aktywny   bit NOT NULL DEFAULT 1
);

CREATE VIEW VListaU AS
SELECT u.id_u  AS uid,
       u.id_u  AS id,
       u.login AS uzytkownik,
       CASE WHEN trim(coalesce(u.nazwisko, '') || ' ' || coalesce(u.imie, '')) = '' THEN u.login
            ELSE trim(coalesce(u.nazwisko, '') || ' ' || coalesce(u.imie, '')) || ' (' || u.login || ')'
       END     AS nazwisko_imie_login,
       u.nazwisko  AS nazwisko,
       u.imie      AS imie,
       u.id_jezyka AS id_jezyka,
       u.aktywny   AS aktywny
FROM uzytkownik u;

-- Behind the host's rights query (Kelmont.dll GetDane): fl above 0 grants the module (nazwa_dll)
-- or the right named by kod.
CREATE TABLE uprawnienia (
    id_upr    INTEGER PRIMARY KEY AUTOINCREMENT,
    id_u      int NOT NULL,
    nazwa_dll nvarchar(50) COLLATE PL NULL,
    kod       nvarchar(50) COLLATE PL NULL,
    fl        int NOT NULL DEFAULT 0
);

-- Window translation ----------------------------------------------------------------------------

-- One row per translatable property of a component of a window (formularz: the form or frame
-- class name without the leading "T") of a module; "select distinct formularz from element"
-- lists a module's windows.
CREATE TABLE element (
    id_el      INTEGER PRIMARY KEY AUTOINCREMENT,
    nazwa_dll  nvarchar(50)  COLLATE PL NOT NULL,
    formularz  nvarchar(100) COLLATE PL NOT NULL,
    komponent  nvarchar(100) COLLATE PL NOT NULL,
    wlasciwosc nvarchar(50)  COLLATE PL NOT NULL,
    UNIQUE (nazwa_dll, formularz, komponent, wlasciwosc)
);

-- The value of an element in one language: tresc ("%n" a line feed, "%s" a blank), and position,
-- size and visibility, NULL where the component keeps its own.
CREATE TABLE tlumaczenie (
    id_tl     INTEGER PRIMARY KEY AUTOINCREMENT,
    id_el     int NOT NULL REFERENCES element (id_el) ON DELETE CASCADE,
    id_jezyka int NOT NULL REFERENCES jezyk (id_jezyka),
    tresc     nvarchar(4000) COLLATE PL NULL,
    left_     int NULL,
    top_      int NULL,
    height_   int NULL,
    width_    int NULL,
    visible_  int NULL,
    UNIQUE (id_el, id_jezyka)
);

CREATE TRIGGER element_usun_tlumaczenia AFTER DELETE ON element
BEGIN
    DELETE FROM tlumaczenie WHERE id_el = OLD.id_el;
END;

-- The rows of "PPobTlumacz;1".
CREATE VIEW VTlumaczenie AS
SELECT e.id_el      AS id_el,
       e.nazwa_dll  AS nazwa_dll,
       t.id_jezyka  AS id_jezyka,
       e.formularz  AS formularz,
       e.komponent  AS komponent,
       t.tresc      AS tresc,
       e.wlasciwosc AS wlasciwosc,
       t.left_      AS left_,
       t.top_       AS top_,
       t.height_    AS height_,
       t.width_     AS width_,
       t.visible_   AS visible_
FROM element e
JOIN tlumaczenie t ON t.id_el = e.id_el;

-- Companies and costs ---------------------------------------------------------------------------

CREATE TABLE firma (
    id_f  INTEGER PRIMARY KEY AUTOINCREMENT,
    nazwa nvarchar(255) COLLATE PL NOT NULL,
    skrot nvarchar(50)  COLLATE PL NULL,
    nip   nvarchar(20)  COLLATE PL NULL
);

-- The company's closed accounting period.
CREATE TABLE kontrola (
    id_k    INTEGER PRIMARY KEY AUTOINCREMENT,
    id_f    int NOT NULL REFERENCES firma (id_f),
    data_od datetime NULL,
    data_do datetime NULL
);

CREATE TABLE koszt (
    id_koszt INTEGER PRIMARY KEY AUTOINCREMENT,
    nazwa    nvarchar(100) COLLATE PL NOT NULL,
    kwota    float NULL,
    data     datetime NULL,
    id_f     int NULL
);

CREATE TABLE flota_leasing (
    id_leasing INTEGER PRIMARY KEY AUTOINCREMENT,
    id_koszt   int NULL,
    nr_umowy   nvarchar(50) COLLATE PL NULL,
    rata       float NULL
);

-- Stand-in fixtures that steer the procedures ---------------------------------------------------

-- The records that refer to a record, as "PCanDel;1" reports them (tabela, id_rek: the record
-- checked). blokuje 1: the reference prevents a normal deletion; 0: the user is only warned.
-- wymuszenie_usuwa 1: a forced deletion removes the linked record ("PUsunW;1" with
-- @czy_wymuszenie 1 deletes this row); 0: even a forced deletion cannot. tresc is one entry of the
-- answer; "-" in it starts a sub-entry. id_jezyka NULL: the entry is given in every language.
CREATE TABLE kyv_powiazanie (
    id_pw            INTEGER PRIMARY KEY AUTOINCREMENT,
    tabela           nvarchar(50) COLLATE PL NOT NULL,
    id_rek           int NOT NULL,
    id_jezyka        int NULL,
    blokuje          bit NOT NULL DEFAULT 0,
    wymuszenie_usuwa bit NOT NULL DEFAULT 1,
    tresc            nvarchar(1000) COLLATE PL NOT NULL
);

-- A row here makes the named procedure (name without ";1") write nothing and return wynik:
-- 102 for "no new records until the data synchronisation has run", 101, or any error number.
-- wynik 0 is the same as no row.
CREATE TABLE kyv_wynik_procedury (
    procedura nvarchar(50) COLLATE PL NOT NULL PRIMARY KEY,
    wynik     int NOT NULL
);

-- Every call of "PUsunW;1" that passed the table check, so that tests see who deleted what and
-- whether the deletion was forced.
CREATE TABLE kyv_dziennik_usuniec (
    id_du          INTEGER PRIMARY KEY AUTOINCREMENT,
    tabela         nvarchar(50) COLLATE PL NOT NULL,
    nazwa_id       nvarchar(20) COLLATE PL NOT NULL,
    id_rek         int NULL,
    id_u           int NULL,
    czy_wymuszenie int NULL,
    usunieto       int NOT NULL,                      -- rows deleted: 0 or 1
    data           datetime NULL
);

-- Metadata rows ---------------------------------------------------------------------------------

INSERT INTO kyv_identity (tabela, kolumna) VALUES
    ('panstwo', 'id_p'),
    ('miasto', 'id_m'),
    ('gps_obiekt', 'id_o'),
    ('szablon_trasy', 'id_sztr'),
    ('szablon_trasy_miejsce', 'id_stm'),
    ('ust_form', 'id_uf'),
    ('sesja', 'id_sesji'),
    ('ustawienia', 'id_ust'),
    ('dokument_plik', 'id_dp'),
    ('uzytkownik', 'id_u'),
    ('uprawnienia', 'id_upr'),
    ('element', 'id_el'),
    ('tlumaczenie', 'id_tl'),
    ('firma', 'id_f'),
    ('kontrola', 'id_k'),
    ('koszt', 'id_koszt'),
    ('flota_leasing', 'id_leasing'),
    ('kyv_powiazanie', 'id_pw'),
    ('kyv_dziennik_usuniec', 'id_du');

INSERT INTO kyv_column_types (obiekt, kolumna, typ) VALUES
    ('VListaSzablTras', 'czas_j', 'varchar(13)'),
    ('VListaSzablTras', 'czas_p', 'varchar(13)'),
    ('VListaSzablTras', 'skad', 'nvarchar(50)'),
    ('VListaSzablTras', 'dokad', 'nvarchar(50)'),
    ('VListaMiast', 'miasto', 'nvarchar(50)'),
    ('VListaU', 'nazwisko_imie_login', 'nvarchar(160)');
