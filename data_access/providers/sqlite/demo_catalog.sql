-- WORK_SQL: the demo catalog of the embedded SQLEXPRESS instance.
-- Exact decimals are kept as text in DECIMAL_TEXT(p,s) columns (text
-- affinity); the provider reports them as decimals of that precision.

CREATE TABLE Nalog (
    Nalog_ID   INTEGER PRIMARY KEY,
    Name       NVARCHAR(100) NOT NULL,
    Rate       DECIMAL_TEXT(5,2) NOT NULL,
    Valid_From DATE NOT NULL,
    Note       NVARCHAR(200)
);
INSERT INTO Nalog VALUES
    (1, 'НДС', '20.00', '2019-01-01', 'Основная ставка'),
    (2, 'НДС льготный', '10.00', '2004-01-01', 'Продовольствие, детские товары'),
    (3, 'Налог на прибыль', '20.00', '2009-01-01', NULL),
    (4, 'НДФЛ', '13.00', '2001-01-01', 'Для налоговых резидентов'),
    (5, 'НДФЛ нерезидентов', '30.00', '2001-01-01', NULL),
    (6, 'Налог на имущество', '2.20', '2004-01-01', NULL),
    (7, 'Страховые взносы', '30.00', '2017-01-01', 'До предельной базы'),
    (8, 'Транспортный налог', '0.00', '2003-01-01', 'Ставка зависит от мощности');

-- A payment schedule: 50 contracts, 12 monthly payments each.
CREATE TABLE GLSGrafic (
    GLS_ID      INTEGER PRIMARY KEY,
    Contract_No NVARCHAR(20) NOT NULL,
    Pay_Date    DATE NOT NULL,
    Amount      DECIMAL_TEXT(12,2) NOT NULL,
    Paid        BIT NOT NULL,
    Comment     NVARCHAR(200)
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
INSERT INTO GLSGrafic (GLS_ID, Contract_No, Pay_Date, Amount, Paid, Comment)
SELECT i,
       printf('Д-%04d', (i - 1) / 12 + 1),
       date('2024-01-25', printf('+%d months', (i - 1) % 12)),
       printf('%d.%02d', 1000 + (i * 7919) % 90000, (i * 37) % 100),
       CASE WHEN (i - 1) % 12 < 6 THEN 1 ELSE 0 END,
       CASE WHEN i % 17 = 0 THEN 'Перенос срока по заявлению'
            WHEN i % 23 = 0 THEN 'Частичная оплата'
            ELSE NULL END
FROM n;

-- A register of financial documents, tax computed in whole kopecks.
CREATE TABLE Fin_REESTR (
    Reestr_ID   INTEGER PRIMARY KEY,
    Doc_No      NVARCHAR(20) NOT NULL,
    Doc_Date    DATE NOT NULL,
    Kontragent  NVARCHAR(100) NOT NULL,
    Summa       DECIMAL_TEXT(14,2) NOT NULL,
    Nalog_ID    INTEGER REFERENCES Nalog (Nalog_ID),
    Summa_Nalog DECIMAL_TEXT(14,2),
    Status      NVARCHAR(20) NOT NULL,
    Created     DATETIME NOT NULL
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000),
     doc(i, kop, nalog, rate) AS (
         SELECT i, 100000 + (i * 104729) % 99900000,
                CASE WHEN i % 11 = 0 THEN NULL ELSE 1 + i % 4 END,
                CASE i % 4 WHEN 0 THEN 20 WHEN 1 THEN 10 WHEN 2 THEN 20 ELSE 13 END
         FROM n)
INSERT INTO Fin_REESTR
SELECT i,
       printf('ПП-%05d', i),
       date('2023-01-01', printf('+%d days', (i * 13) % 730)),
       CASE i % 7 WHEN 0 THEN 'ООО «Ромашка»' WHEN 1 THEN 'АО «Северсталь-Снаб»' WHEN 2 THEN 'ИП Кузнецова А. В.'
                  WHEN 3 THEN 'ООО «Техноторг»' WHEN 4 THEN 'ПАО «Энергосбыт»' WHEN 5 THEN 'ООО «Вектор»'
                  ELSE 'ЗАО «Уралмет»' END,
       printf('%d.%02d', kop / 100, kop % 100),
       nalog,
       CASE WHEN nalog IS NULL THEN NULL ELSE printf('%d.%02d', kop * rate / 10000, (kop * rate / 100) % 100) END,
       CASE i % 5 WHEN 0 THEN 'Отклонён' WHEN 1 THEN 'Черновик' ELSE 'Проведён' END,
       datetime('2023-01-01 09:00:00', printf('+%d minutes', i * 517))
FROM doc;

-- Schedules of the reports the department runs.
CREATE TABLE SQL_Grafic (
    Grafic_ID  INTEGER PRIMARY KEY,
    Name       NVARCHAR(100) NOT NULL,
    Period     NVARCHAR(20) NOT NULL,
    Start_Date DATE NOT NULL,
    End_Date   DATE,
    Limit_Sum  DECIMAL_TEXT(12,2)
);
INSERT INTO SQL_Grafic VALUES
    (1, 'Сверка с банком', 'ежедневно', '2024-01-09', NULL, NULL),
    (2, 'Реестр платежей', 'еженедельно', '2024-01-08', '2024-12-30', '500000.00'),
    (3, 'Отчёт по НДС', 'ежеквартально', '2024-04-25', NULL, NULL),
    (4, 'Расчёт налога на прибыль', 'ежеквартально', '2024-04-28', NULL, '1250000.50'),
    (5, 'Закрытие месяца', 'ежемесячно', '2024-01-31', NULL, NULL),
    (6, 'Инвентаризация', 'ежегодно', '2024-12-20', '2024-12-27', '0.01');
