-- The shipped phone book. The program expects these tables and never creates
-- or alters them. Names compare without regard to case, as the original
-- Access database did; IDs are assigned by the database and never reused.

CREATE TABLE tblCategory (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CatName TEXT COLLATE NOCASE
);

CREATE TABLE tblPhones (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT COLLATE NOCASE,
    Field1 TEXT,
    Field2 TEXT,
    Field3 TEXT,
    Field4 TEXT,
    Field5 TEXT,
    Field6 TEXT,
    Field7 TEXT,
    Field8 TEXT,
    Field9 TEXT,
    Field10 TEXT,
    Field11 TEXT,
    Field12 TEXT,
    Field13 TEXT,
    Field14 TEXT,
    Field15 TEXT,
    Field16 TEXT,
    Field17 TEXT,
    Field18 TEXT,
    Field19 TEXT,
    Field20 TEXT,
    Description TEXT,
    CatID INTEGER
);

-- The duplicate-name checks find a name; listing a category and the
-- empty-category check go by CatID. The program sorts the list in Persian
-- alphabetical order with a function of its own connection (persian_key),
-- never stored here, so every SQLite program can read the file.
CREATE INDEX idxPhonesName ON tblPhones (Name);
CREATE INDEX idxPhonesCatID ON tblPhones (CatID);

-- One row: title, alignment (0 left, 1 right, 2 centre) and active flag of
-- each of the twenty fields.
CREATE TABLE tblFieldName (
    Field1Name TEXT,
    Field1Align INTEGER,
    Field1Active BOOLEAN,
    Field2Name TEXT,
    Field2Align INTEGER,
    Field2Active BOOLEAN,
    Field3Name TEXT,
    Field3Align INTEGER,
    Field3Active BOOLEAN,
    Field4Name TEXT,
    Field4Align INTEGER,
    Field4Active BOOLEAN,
    Field5Name TEXT,
    Field5Align INTEGER,
    Field5Active BOOLEAN,
    Field6Name TEXT,
    Field6Align INTEGER,
    Field6Active BOOLEAN,
    Field7Name TEXT,
    Field7Align INTEGER,
    Field7Active BOOLEAN,
    Field8Name TEXT,
    Field8Align INTEGER,
    Field8Active BOOLEAN,
    Field9Name TEXT,
    Field9Align INTEGER,
    Field9Active BOOLEAN,
    Field10Name TEXT,
    Field10Align INTEGER,
    Field10Active BOOLEAN,
    Field11Name TEXT,
    Field11Align INTEGER,
    Field11Active BOOLEAN,
    Field12Name TEXT,
    Field12Align INTEGER,
    Field12Active BOOLEAN,
    Field13Name TEXT,
    Field13Align INTEGER,
    Field13Active BOOLEAN,
    Field14Name TEXT,
    Field14Align INTEGER,
    Field14Active BOOLEAN,
    Field15Name TEXT,
    Field15Align INTEGER,
    Field15Active BOOLEAN,
    Field16Name TEXT,
    Field16Align INTEGER,
    Field16Active BOOLEAN,
    Field17Name TEXT,
    Field17Align INTEGER,
    Field17Active BOOLEAN,
    Field18Name TEXT,
    Field18Align INTEGER,
    Field18Active BOOLEAN,
    Field19Name TEXT,
    Field19Align INTEGER,
    Field19Active BOOLEAN,
    Field20Name TEXT,
    Field20Align INTEGER,
    Field20Active BOOLEAN
);
