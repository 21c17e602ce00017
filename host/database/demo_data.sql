-- Demo data of the host's database: loaded after schema.sql into a fresh database.
-- Times are fractions of days, written as minutes / 1440.0; colours are 0x00BBGGRR; datetime
-- values are SQL Server day numbers (45290 = 2024-01-01).

-- Languages: 2 is Polish, the host's default; 1 English, the language with translations.
INSERT INTO jezyk (id_jezyka, kod, nazwa) VALUES
    (1, 'en', 'English'),
    (2, 'pl', 'Polski');

INSERT INTO panstwo (id_p, sam, nazwa_panstwa) VALUES
    (1, 'PL', 'Polska'),
    (2, 'D', 'Niemcy'),
    (3, 'CZ', 'Czechy'),
    (4, 'LT', 'Litwa'),
    (5, 'A', 'Austria'),
    (6, 'F', 'Francja'),
    (7, 'NL', 'Holandia');

-- Sulejówek is hidden (widoczne 0); Praha has no post code.
INSERT INTO miasto (id_m, nazwa, kod_pocz, id_panstwa, widoczne, szer_geo, dl_geo) VALUES
    (1, 'Warszawa', '00-001', 1, 1, 52.2297, 21.0122),
    (2, 'Kraków', '30-001', 1, 1, 50.0647, 19.9450),
    (3, 'Poznań', '60-001', 1, 1, 52.4064, 16.9252),
    (4, 'Gdańsk', '80-001', 1, 1, 54.3520, 18.6466),
    (5, 'Wrocław', '50-001', 1, 1, 51.1079, 17.0385),
    (6, 'Łódź', '90-001', 1, 1, 51.7592, 19.4560),
    (7, 'Katowice', '40-001', 1, 1, 50.2649, 19.0238),
    (8, 'Szczecin', '70-001', 1, 1, 53.4285, 14.5528),
    (9, 'Lublin', '20-001', 1, 1, 51.2465, 22.5684),
    (10, 'Białystok', '15-001', 1, 1, 53.1325, 23.1688),
    (11, 'Gdynia', '81-001', 1, 1, 54.5189, 18.5305),
    (12, 'Rzeszów', '35-001', 1, 1, 50.0412, 21.9991),
    (13, 'Toruń', '87-100', 1, 1, 53.0138, 18.5984),
    (14, 'Bydgoszcz', '85-001', 1, 1, 53.1235, 18.0084),
    (15, 'Częstochowa', '42-200', 1, 1, 50.8118, 19.1203),
    (16, 'Radom', '26-600', 1, 1, 51.4027, 21.1471),
    (17, 'Kielce', '25-001', 1, 1, 50.8661, 20.6286),
    (18, 'Olsztyn', '10-001', 1, 1, 53.7784, 20.4801),
    (19, 'Zielona Góra', '65-001', 1, 1, 51.9356, 15.5062),
    (20, 'Opole', '45-001', 1, 1, 50.6751, 17.9213),
    (21, 'Piotrków Trybunalski', '97-300', 1, 1, 51.4053, 19.7030),
    (22, 'Świecko', '69-100', 1, 1, 52.3140, 14.6310),
    (23, 'Sulejówek', '05-070', 1, 0, 52.2446, 21.2800),
    (24, 'Berlin', '10115', 2, 1, 52.5200, 13.4050),
    (25, 'Frankfurt (Oder)', '15230', 2, 1, 52.3471, 14.5506),
    (26, 'Hamburg', '20095', 2, 1, 53.5511, 9.9937),
    (27, 'München', '80331', 2, 1, 48.1351, 11.5820),
    (28, 'Leipzig', '04109', 2, 1, 51.3397, 12.3731),
    (29, 'Praha', NULL, 3, 1, 50.0755, 14.4378),
    (30, 'Brno', '602 00', 3, 1, 49.1951, 16.6068),
    (31, 'Vilnius', 'LT-01001', 4, 1, 54.6872, 25.2797),
    (32, 'Wien', '1010', 5, 1, 48.2082, 16.3738),
    (33, 'Paris', '75001', 6, 1, 48.8566, 2.3522),
    (34, 'Rotterdam', '3011 AA', 7, 1, 51.9244, 4.4777);

-- English names; every other city keeps its Polish name in English.
INSERT INTO miasto_nazwa (id_m, id_jezyka, nazwa) VALUES
    (1, 1, 'Warsaw'),
    (2, 1, 'Cracow'),
    (4, 1, 'Gdansk'),
    (5, 1, 'Wroclaw'),
    (6, 1, 'Lodz'),
    (27, 1, 'Munich'),
    (29, 1, 'Prague'),
    (32, 1, 'Vienna');

-- Objects 6 and 10 stand for cities (tabela 11) and are left out of the object lists; object 8 is
-- tied to a record of another table.
INSERT INTO gps_obiekt (id_o, nazwa, tabela, id_, szer_geo, dl_geo, promien) VALUES
    (1, 'Baza Warszawa-Okęcie', NULL, NULL, 52.1657, 20.9671, 300),
    (2, 'Terminal kontenerowy Gdynia', NULL, NULL, 54.5354, 18.5130, 800),
    (3, 'Magazyn Stryków', NULL, NULL, 51.9002, 19.6040, 400),
    (4, 'Przejście graniczne Świecko', NULL, NULL, 52.3167, 14.6333, 500),
    (5, 'Parking TIR Września', NULL, NULL, 52.3254, 17.5652, 200),
    (6, 'Strefa miejska Kraków', 11, 2, 50.0647, 19.9450, 8000),
    (7, 'Centrum dystrybucyjne Komorniki', NULL, NULL, 52.3350, 16.8100, 600),
    (8, 'Hurtownia Ziębice', 20, 15, 50.6010, 17.0410, 150),
    (9, 'Stacja paliw Łódź Olechów', NULL, NULL, 51.7450, 19.5630, 100),
    (10, 'Strefa miejska Warszawa', 11, 1, 52.2297, 21.0122, 12000);

-- Route segments. 1 "Warszawa - Kraków" runs through Kielce and carries a description and a cost;
-- 4, 23-27 and 34 are foreign (km NULL); 29 has four via places; 30 belongs to the large-route
-- list (czy_duza 1) and 31 has no places, so neither is listed; 32 has its start row only.
INSERT INTO szablon_trasy (id_sztr, nazwa, czas_jazdy, czas_przejazdu, km, km_zagr, wsp_trasy, kolor, czy_duza, opis, koszt_trasy) VALUES
    (1, 'Warszawa - Kraków', 270 / 1440.0, 330 / 1440.0, 295, NULL, 1, 0x000000FF, 0, 'Przez Kielce, drogą S7.', 850.0),
    (2, 'Kraków - Warszawa', 255 / 1440.0, 300 / 1440.0, 290, NULL, 1, 0x0000FF00, 0, NULL, NULL),
    (3, 'Warszawa - Poznań', 195 / 1440.0, 240 / 1440.0, 310, NULL, 1, 0x00FF0000, 0, NULL, NULL),
    (4, 'Poznań - Berlin', 180 / 1440.0, 225 / 1440.0, NULL, 270, 1, 0x0000A5FF, 0, NULL, NULL),
    (5, 'Warszawa - Gdańsk', 240 / 1440.0, 285 / 1440.0, 340, NULL, 1, 0x00969CFF, 0, NULL, NULL),
    (6, 'Gdańsk - Gdynia', 60 / 1440.0, 60 / 1440.0, 25, NULL, 1, 0x00808080, 0, NULL, NULL),
    (7, 'Łódź - Wrocław', 165 / 1440.0, 195 / 1440.0, 220, NULL, 1, 0x0000FFFF, 0, NULL, NULL),
    (8, 'Wrocław - Katowice', 135 / 1440.0, 165 / 1440.0, 200, NULL, 1, 0x00FF00FF, 0, NULL, NULL),
    (9, 'Katowice - Kraków', 75 / 1440.0, 90 / 1440.0, 80, NULL, 1, 0x00FFFF00, 0, NULL, NULL),
    (10, 'Szczecin - Poznań', 165 / 1440.0, 195 / 1440.0, 240, NULL, 1, 0x00008000, 0, NULL, NULL),
    (11, 'Lublin - Warszawa', 150 / 1440.0, 180 / 1440.0, 170, NULL, 1, 0x00800000, 0, NULL, NULL),
    (12, 'Białystok - Warszawa', 165 / 1440.0, 195 / 1440.0, 200, NULL, 1, 0x00000080, 0, NULL, NULL),
    (13, 'Rzeszów - Kraków', 105 / 1440.0, 135 / 1440.0, 170, NULL, 1, 0x00008080, 0, NULL, NULL),
    (14, 'Toruń - Bydgoszcz', 60 / 1440.0, 75 / 1440.0, 50, NULL, 1, 0x00800080, 0, NULL, NULL),
    (15, 'Bydgoszcz - Gdańsk', 120 / 1440.0, 150 / 1440.0, 170, NULL, 1, 0x00808000, 0, NULL, NULL),
    (16, 'Częstochowa - Katowice', 60 / 1440.0, 75 / 1440.0, 75, NULL, 1, 0x00C0C0C0, 0, NULL, NULL),
    (17, 'Radom - Kielce', 75 / 1440.0, 90 / 1440.0, 80, NULL, 1, 0x004080FF, 0, NULL, NULL),
    (18, 'Olsztyn - Gdańsk', 135 / 1440.0, 165 / 1440.0, 160, NULL, 1, 0x00FF8040, 0, NULL, NULL),
    (19, 'Zielona Góra - Wrocław', 150 / 1440.0, 180 / 1440.0, 190, NULL, 1, 0x0040C080, 0, NULL, NULL),
    (20, 'Opole - Wrocław', 75 / 1440.0, 90 / 1440.0, 100, NULL, 1, 0x00A0A0FF, 0, NULL, NULL),
    (21, 'Baza Warszawa-Okęcie - Magazyn Stryków', 105 / 1440.0, 135 / 1440.0, 130, NULL, 0, 0x00969CFF, 0, NULL, NULL),
    (22, 'Magazyn Stryków - Toruń - Terminal kontenerowy Gdynia', 255 / 1440.0, 315 / 1440.0, 330, NULL, 0, 0x00336699, 0, NULL, NULL),
    (23, 'Warszawa - Przejście graniczne Świecko - Berlin', 375 / 1440.0, 480 / 1440.0, NULL, 575, 1, 0x000080FF, 0, 'Odprawa w Świecku.', NULL),
    (24, 'Berlin - Hamburg', 195 / 1440.0, 225 / 1440.0, NULL, 290, 1, 0x00FF8000, 0, NULL, NULL),
    (25, 'Poznań - Wrocław - Praha', 330 / 1440.0, 390 / 1440.0, NULL, 460, 1, 0x008000FF, 0, NULL, NULL),
    (26, 'Kraków - Brno - Wien', 300 / 1440.0, 360 / 1440.0, NULL, 460, 1, 0x0000C0C0, 0, NULL, NULL),
    (27, 'Warszawa - Białystok - Vilnius', 390 / 1440.0, 450 / 1440.0, NULL, 470, 1, 0x00C000C0, 0, NULL, NULL),
    (28, 'Łódź - Piotrków Trybunalski', 60 / 1440.0, 60 / 1440.0, 50, NULL, 1, 0x00969CFF, 0, NULL, NULL),
    (29, 'Gdańsk - Bydgoszcz - Toruń - Łódź - Częstochowa - Katowice', 390 / 1440.0, 465 / 1440.0, 520, NULL, 1, 0x00404040, 0, NULL, NULL),
    (30, 'Warszawa - Łódź (trasa duża)', 135 / 1440.0, 150 / 1440.0, 135, NULL, 1, 0x000000FF, 1, NULL, NULL),
    (31, 'Szkic trasy bez miejsc', 60 / 1440.0, 60 / 1440.0, 0, NULL, 0, 0x00969CFF, 0, NULL, NULL),
    (32, 'Objazd Warszawy', 60 / 1440.0, 90 / 1440.0, 60, NULL, 1, 0x0000FF00, 0, NULL, NULL),
    (33, 'Centrum dystrybucyjne Komorniki - Parking TIR Września', 60 / 1440.0, 75 / 1440.0, 80, NULL, 0, 0x00FF0000, 0, NULL, NULL),
    (34, 'Rotterdam - Paris', 300 / 1440.0, 360 / 1440.0, NULL, 450, 1, 0x00008CFF, 0, NULL, NULL);

-- Places: (segment, place id, 11 city / 50 GPS object, position).
INSERT INTO szablon_trasy_miejsce (id_sztr, id_, tabela, numer) VALUES
    (1, 1, 11, 0), (1, 17, 11, 1), (1, 2, 11, 2),
    (2, 2, 11, 0), (2, 1, 11, 1),
    (3, 1, 11, 0), (3, 3, 11, 1),
    (4, 3, 11, 0), (4, 24, 11, 1),
    (5, 1, 11, 0), (5, 4, 11, 1),
    (6, 4, 11, 0), (6, 11, 11, 1),
    (7, 6, 11, 0), (7, 5, 11, 1),
    (8, 5, 11, 0), (8, 7, 11, 1),
    (9, 7, 11, 0), (9, 2, 11, 1),
    (10, 8, 11, 0), (10, 3, 11, 1),
    (11, 9, 11, 0), (11, 1, 11, 1),
    (12, 10, 11, 0), (12, 1, 11, 1),
    (13, 12, 11, 0), (13, 2, 11, 1),
    (14, 13, 11, 0), (14, 14, 11, 1),
    (15, 14, 11, 0), (15, 4, 11, 1),
    (16, 15, 11, 0), (16, 7, 11, 1),
    (17, 16, 11, 0), (17, 17, 11, 1),
    (18, 18, 11, 0), (18, 4, 11, 1),
    (19, 19, 11, 0), (19, 5, 11, 1),
    (20, 20, 11, 0), (20, 5, 11, 1),
    (21, 1, 50, 0), (21, 3, 50, 1),
    (22, 3, 50, 0), (22, 13, 11, 1), (22, 2, 50, 2),
    (23, 1, 11, 0), (23, 4, 50, 1), (23, 24, 11, 2),
    (24, 24, 11, 0), (24, 26, 11, 1),
    (25, 3, 11, 0), (25, 5, 11, 1), (25, 29, 11, 2),
    (26, 2, 11, 0), (26, 30, 11, 1), (26, 32, 11, 2),
    (27, 1, 11, 0), (27, 10, 11, 1), (27, 31, 11, 2),
    (28, 6, 11, 0), (28, 21, 11, 1),
    (29, 4, 11, 0), (29, 14, 11, 1), (29, 13, 11, 2), (29, 6, 11, 3), (29, 15, 11, 4), (29, 7, 11, 5),
    (30, 1, 11, 0), (30, 6, 11, 1),
    (32, 1, 11, 0),
    (33, 7, 50, 0), (33, 5, 50, 1),
    (34, 34, 11, 0), (34, 33, 11, 1);

-- Users: 1 is the host's logged-in user (host.ini), 2 the built-in standard user.
INSERT INTO uzytkownik (id_u, login, nazwisko, imie, id_jezyka, aktywny) VALUES
    (1, 'admin', 'Kowalski', 'Jan', 2, 1),
    (2, '(StandardUser)', NULL, NULL, 2, 1);

INSERT INTO uprawnienia (id_u, nazwa_dll, kod, fl) VALUES
    (1, 'wirsaki.dll', 'YRB_wirsaki', 1),
    (1, 'urbis.dll', 'URB', 1),
    (1, NULL, 'QJ_SKANBUF', 1),
    (2, 'wirsaki.dll', 'YRB_wirsaki', 1),
    (2, 'urbis.dll', 'URB', 0);

-- Company 3 has no short name: its documents folder comes from the first 30 characters of nazwa.
INSERT INTO firma (id_f, nazwa, skrot, nip) VALUES
    (1, 'KYV Systemy Transportowe Sp. z o.o.', 'KYV', '5250000001'),
    (2, 'Trans-Pol Spedycja S.A.', 'Trans-Pol', '7770000002'),
    (3, 'Przedsiębiorstwo Handlowo-Usługowe Zielony Gaj Spółka Jawna', NULL, '9990000003');

INSERT INTO kontrola (id_f, data_od, data_do) VALUES
    (1, 45290, 45655),
    (2, 45656, 46020);

INSERT INTO koszt (id_koszt, nazwa, kwota, data, id_f) VALUES
    (1, 'Rata leasingowa DW 12345', 2450.0, 45364, 1),
    (2, 'Tankowanie Łódź Olechów', 612.5, 45364, 1);

INSERT INTO flota_leasing (id_leasing, id_koszt, nr_umowy, rata) VALUES
    (1, 1, 'UL/2023/117', 2450.0);

INSERT INTO definicja_tabela (tabela, tabela_slownie, nazwa_tabeli) VALUES
    (1, 'firma', 'firma'),
    (8, 'samochod', 'samochod'),
    (11, 'miasto', 'miasto'),
    (50, 'gpsobiekt', 'gps_obiekt'),
    (62, 'szablon_trasy', 'szablon_trasy'),
    (70, 'koszt', 'koszt');

-- Documents of vehicle 5 (table 8, and one under table 0, shown with them) and vehicle 6.
INSERT INTO dokument_plik (id_dp, tabela, id_, sciezka, podkatalog, id_u, data_dodania) VALUES
    (1, 8, 5, 'KYV\umowa_leasingu_DW12345.pdf', NULL, 1, 45364.5),
    (2, 0, 5, 'KYV\polisa_OC_2024.pdf', NULL, 1, 45364.5),
    (3, 8, 6, 'KYV\dowod_rejestracyjny.jpg', NULL, 1, 45365.25);

-- References that "PCanDel;1" reports: a warning on segment 6, a blocking reference on 9 that a
-- forced deletion removes, and one on 11 that it cannot.
INSERT INTO kyv_powiazanie (tabela, id_rek, id_jezyka, blokuje, wymuszenie_usuwa, tresc) VALUES
    ('szablon_trasy', 6, NULL, 0, 1, 'Zlecenia transportowe-ZT/0042/2024'),
    ('szablon_trasy', 9, NULL, 1, 1, 'Rozliczenia kierowców-RK/2024/03'),
    ('szablon_trasy', 11, NULL, 1, 0, 'Faktury sprzedaży-FV/0007/2024');

-- Window translation into English: the list window, the list frame (translated under
-- "urbis.dll", its own rows and the rows of its base frame ramka_lista_frame), the route segment
-- editor and its base template szablon_edycja_form.
CREATE TEMP TABLE kyv_tlumaczenie_demo (
    nazwa_dll, formularz, komponent, wlasciwosc, tresc, left_, top_, height_, width_, visible_
);

INSERT INTO kyv_tlumaczenie_demo VALUES
    ('wirsaki.dll', 'lista_wirsaki_form', 'lista_wirsaki_form', 'Caption', 'Route segments', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'lista_wirsaki_form', 'TabSheet1', 'Caption', 'Route segments', NULL, NULL, NULL, NULL, NULL),

    ('urbis.dll', 'lista_wirsaki_frame', 'nowy', 'Hint', 'New route segment', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'lista_wirsaki_frame', 'edycja', 'Hint', 'Edit route segment', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'lista_wirsaki_frame', 'usun', 'Hint', 'Delete route segment', NULL, NULL, NULL, NULL, NULL),

    ('urbis.dll', 'ramka_lista_frame', 'nowy', 'Hint', 'New entry', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'edycja', 'Hint', 'Edit', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'usun', 'Hint', 'Delete entry', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'nkopiowanie', 'Hint', 'Copy from', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'odswiez', 'Hint', 'Refresh list', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'usunfiltry', 'Hint', 'Switch column filters off', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'zapisz', 'Hint', 'Save list to file', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'podglad', 'Hint', 'Print preview', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'widoczne', 'Hint', 'Customize visible columns', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'reset', 'Hint', 'Reset list settings', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'dostosuj_szerokosc', 'Hint', 'Fit column widths', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'tbImportZPliku', 'Hint', 'Import from file', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'tbExportDoPliku', 'Hint', 'Export', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'zakres_dat', 'Hint', 'Date range', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'ktora_data', 'Hint', 'Date type', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'okres_od', 'Hint', 'Period from', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'okres_do', 'Hint', 'Period to', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'szukany_tekst', 'Hint', 'Search by phrase', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'pnowy', 'Caption', 'Add new...', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'pedycja', 'Caption', 'Edit...', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'pusun', 'Caption', 'Delete', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'pKopiowanie', 'Caption', 'Copying', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'Odwiez1', 'Caption', 'Refresh', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'pZaznaczAll', 'Caption', 'Select all items', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'pOdznaczAll', 'Caption', 'Deselect all items', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'pzapisz', 'Caption', 'Save list to file...', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'ppodglad', 'Caption', 'Print preview', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'pwidoczne', 'Caption', 'Customize visible columns...', NULL, NULL, NULL, NULL, NULL),
    ('urbis.dll', 'ramka_lista_frame', 'Kopiujdoschowka', 'Caption', 'Copy to clipboard', NULL, NULL, NULL, NULL, NULL),

    ('wirsaki.dll', 'edycja_wirsaka_form', 'edycja_wirsaka_form', 'Caption', 'Route segment - edit, add', NULL, NULL, 473, 520, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'Label2', 'Caption', 'Name', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'GroupBox4', 'Caption', 'From', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'GroupBox5', 'Caption', 'To', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'GroupBox2', 'Caption', 'Via places', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'rb_miasto', 'Caption', 'Cities', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'rb_obiekt', 'Caption', 'GPS objects', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'rb_miasto_dokad', 'Caption', 'Cities', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'rb_obiekt_dokad', 'Caption', 'GPS objects', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'rb_miasto_przez', 'Caption', 'Cities', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'rb_obiekt_przez', 'Caption', 'GPS objects', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'plus', 'Hint', 'Add city', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'dodaj', 'Hint', 'Add', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'SpeedButton1', 'Hint', 'Remove', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'bt1', 'Hint', 'Move up', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'bt2', 'Hint', 'Move down', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'przez', 'Hint', 'Double-click removes a via place', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'od_zagr', 'Caption', 'Foreign segment', NULL, NULL, NULL, 160, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'Label7', 'Caption', 'Distance (km)', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'Label8', 'Caption', 'Driving%stime', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'Label9', 'Caption', 'Transit time', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'Label10', 'Caption', 'Colour', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'Label6', 'Caption', 'Coefficient', NULL, NULL, NULL, NULL, 0),
    ('wirsaki.dll', 'edycja_wirsaka_form', 'kolor', 'Hint', 'Click to choose%nthe colour', NULL, NULL, NULL, NULL, NULL),

    ('wirsaki.dll', 'szablon_edycja_form', 'zapisz_zamknij', 'Caption', 'Save and close', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'szablon_edycja_form', 'zapisz_zamknij', 'Hint', 'Save changes and close | Saves the changes and closes the form (CTRL+W)', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'szablon_edycja_form', 'zapisz', 'Caption', 'Save', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'szablon_edycja_form', 'zapisz', 'Hint', 'Save changes | Saves the changes without closing the form (CTRL+S)', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'szablon_edycja_form', 'zapisz_nast', 'Caption', 'Save and next', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'szablon_edycja_form', 'zapisz_nast', 'Hint', 'Save changes and add the next record | Saving the changes and adding the next record', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'szablon_edycja_form', 'poprzButton', 'Hint', 'Previous item on the list shown (Page Up)', NULL, NULL, NULL, NULL, NULL),
    ('wirsaki.dll', 'szablon_edycja_form', 'nastButton', 'Hint', 'Next item on the list shown (Page Down)', NULL, NULL, NULL, NULL, NULL);

INSERT INTO element (nazwa_dll, formularz, komponent, wlasciwosc)
SELECT nazwa_dll, formularz, komponent, wlasciwosc FROM kyv_tlumaczenie_demo ORDER BY rowid;

INSERT INTO tlumaczenie (id_el, id_jezyka, tresc, left_, top_, height_, width_, visible_)
SELECT e.id_el, 1, d.tresc, d.left_, d.top_, d.height_, d.width_, d.visible_
FROM kyv_tlumaczenie_demo d
JOIN element e ON e.nazwa_dll = d.nazwa_dll AND e.formularz = d.formularz
              AND e.komponent = d.komponent AND e.wlasciwosc = d.wlasciwosc
ORDER BY d.rowid;

DROP TABLE kyv_tlumaczenie_demo;
