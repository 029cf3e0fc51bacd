-- ALARM: the second demo catalog of the embedded SQLEXPRESS instance,
-- reached from WORK_SQL as ALARM..[ALARM_contract].
CREATE TABLE ALARM_contract (
    Contract_ID INTEGER PRIMARY KEY,
    Contract_No NVARCHAR(20) NOT NULL,
    Client      NVARCHAR(100) NOT NULL,
    Signed      DATE NOT NULL,
    Amount      DECIMAL_TEXT(12,2) NOT NULL,
    Alarm_Level INTEGER NOT NULL,
    Note        NVARCHAR(200)
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
INSERT INTO ALARM_contract
SELECT i,
       printf('Д-%04d', i),
       CASE i % 5 WHEN 0 THEN 'ООО «Ромашка»' WHEN 1 THEN 'ООО «Техноторг»' WHEN 2 THEN 'ИП Кузнецова А. В.'
                  WHEN 3 THEN 'ПАО «Энергосбыт»' ELSE 'ЗАО «Уралмет»' END,
       date('2023-06-01', printf('+%d days', i * 3)),
       printf('%d.%02d', 12000 + (i * 7919) % 880000, (i * 53) % 100),
       i % 4,
       CASE WHEN i % 9 = 0 THEN 'Просрочка платежа' ELSE NULL END
FROM n;
