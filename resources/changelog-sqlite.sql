-- The change log of a phone-book file (schema version 1), added beside the
-- three tables of the phone book, which stay as they are. Triggers write it,
-- so that a change made by any program (the sqlite3 shell included) is in it;
-- they need no function of this program's own.
--
-- tblChangeLog, one row per changed row, never rewritten but for the two
-- columns the program fills (Desk, StepID):
--   Seq        the order of the changes; only grows, never reused (the
--              primary key is its index). Later work reads "everything after
--              Seq N" to catch up with the book.
--   Op         'I' a row added, 'U' changed, 'D' deleted.
--   TableName  'tblPhones', 'tblCategory' or 'tblFieldName'.
--   RecordID   the ID of the contact or category; NULL for the field titles'
--              one row.
--   ChangedAt  when, in UTC: 'YYYY-MM-DDTHH:MM:SS.SSSZ'.
--   Desk       which desk made it: a file's triggers cannot tell which program
--              runs them, so this program fills it for its own changes when
--              it ends a step ("user@host"); NULL for another program's.
--   StepID     the step of the undo list (tblUndoStep) the change belongs to;
--              NULL for a change outside any step (another program's, an
--              undo's own).
--   OldRow     the whole row before the change as a JSON object whose keys
--              are the column names in lower case; NULL for an 'I'. Texts
--              are kept as texts: a value another program wrote as a BLOB
--              is kept as its bytes read as text, as the program reads it.
--   NewRow     the whole row after it, the same way; NULL for a 'D'.
--
-- tblTrash: the contacts deleted and not added again since (restored,
-- undone), with the log entry of their delete; kept for the days the
-- settings give, then purged.
-- tblUndoStep: the steps of each desk's undo list; Undone orders the undone
-- ones for redo (NULL while a step is not undone).

CREATE TABLE tblChangeLog (
    Seq INTEGER PRIMARY KEY AUTOINCREMENT,
    Op TEXT NOT NULL,
    TableName TEXT NOT NULL,
    RecordID INTEGER,
    ChangedAt TEXT NOT NULL,
    Desk TEXT,
    StepID INTEGER,
    OldRow TEXT,
    NewRow TEXT
);
CREATE INDEX idxChangeLogRecord ON tblChangeLog (TableName, RecordID);
CREATE INDEX idxChangeLogStep ON tblChangeLog (StepID);

CREATE TABLE tblTrash (
    ContactID INTEGER PRIMARY KEY,
    Seq INTEGER NOT NULL,
    DeletedAt TEXT NOT NULL
);
CREATE INDEX idxTrashDeletedAt ON tblTrash (DeletedAt);

CREATE TABLE tblUndoStep (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Desk TEXT NOT NULL,
    Kind TEXT NOT NULL,
    MadeAt TEXT NOT NULL,
    Undone INTEGER
);
CREATE INDEX idxUndoStepDesk ON tblUndoStep (Desk, Undone);

CREATE TRIGGER trgLogPhonesInsert AFTER INSERT ON tblPhones
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('I', 'tblPhones', NEW.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        NULL,
        json_object('id', NEW.ID, 'name', CAST(NEW.Name AS TEXT), 'field1', CAST(NEW.Field1 AS TEXT), 'field2', CAST(NEW.Field2 AS TEXT), 'field3', CAST(NEW.Field3 AS TEXT), 'field4', CAST(NEW.Field4 AS TEXT), 'field5', CAST(NEW.Field5 AS TEXT), 'field6', CAST(NEW.Field6 AS TEXT), 'field7', CAST(NEW.Field7 AS TEXT), 'field8', CAST(NEW.Field8 AS TEXT), 'field9', CAST(NEW.Field9 AS TEXT), 'field10', CAST(NEW.Field10 AS TEXT), 'field11', CAST(NEW.Field11 AS TEXT), 'field12', CAST(NEW.Field12 AS TEXT), 'field13', CAST(NEW.Field13 AS TEXT), 'field14', CAST(NEW.Field14 AS TEXT), 'field15', CAST(NEW.Field15 AS TEXT), 'field16', CAST(NEW.Field16 AS TEXT), 'field17', CAST(NEW.Field17 AS TEXT), 'field18', CAST(NEW.Field18 AS TEXT), 'field19', CAST(NEW.Field19 AS TEXT), 'field20', CAST(NEW.Field20 AS TEXT), 'description', CAST(NEW.Description AS TEXT), 'catid', NEW.CatID));
    DELETE FROM tblTrash WHERE ContactID = NEW.ID;
END;

CREATE TRIGGER trgLogPhonesUpdate AFTER UPDATE ON tblPhones
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('U', 'tblPhones', NEW.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('id', OLD.ID, 'name', CAST(OLD.Name AS TEXT), 'field1', CAST(OLD.Field1 AS TEXT), 'field2', CAST(OLD.Field2 AS TEXT), 'field3', CAST(OLD.Field3 AS TEXT), 'field4', CAST(OLD.Field4 AS TEXT), 'field5', CAST(OLD.Field5 AS TEXT), 'field6', CAST(OLD.Field6 AS TEXT), 'field7', CAST(OLD.Field7 AS TEXT), 'field8', CAST(OLD.Field8 AS TEXT), 'field9', CAST(OLD.Field9 AS TEXT), 'field10', CAST(OLD.Field10 AS TEXT), 'field11', CAST(OLD.Field11 AS TEXT), 'field12', CAST(OLD.Field12 AS TEXT), 'field13', CAST(OLD.Field13 AS TEXT), 'field14', CAST(OLD.Field14 AS TEXT), 'field15', CAST(OLD.Field15 AS TEXT), 'field16', CAST(OLD.Field16 AS TEXT), 'field17', CAST(OLD.Field17 AS TEXT), 'field18', CAST(OLD.Field18 AS TEXT), 'field19', CAST(OLD.Field19 AS TEXT), 'field20', CAST(OLD.Field20 AS TEXT), 'description', CAST(OLD.Description AS TEXT), 'catid', OLD.CatID),
        json_object('id', NEW.ID, 'name', CAST(NEW.Name AS TEXT), 'field1', CAST(NEW.Field1 AS TEXT), 'field2', CAST(NEW.Field2 AS TEXT), 'field3', CAST(NEW.Field3 AS TEXT), 'field4', CAST(NEW.Field4 AS TEXT), 'field5', CAST(NEW.Field5 AS TEXT), 'field6', CAST(NEW.Field6 AS TEXT), 'field7', CAST(NEW.Field7 AS TEXT), 'field8', CAST(NEW.Field8 AS TEXT), 'field9', CAST(NEW.Field9 AS TEXT), 'field10', CAST(NEW.Field10 AS TEXT), 'field11', CAST(NEW.Field11 AS TEXT), 'field12', CAST(NEW.Field12 AS TEXT), 'field13', CAST(NEW.Field13 AS TEXT), 'field14', CAST(NEW.Field14 AS TEXT), 'field15', CAST(NEW.Field15 AS TEXT), 'field16', CAST(NEW.Field16 AS TEXT), 'field17', CAST(NEW.Field17 AS TEXT), 'field18', CAST(NEW.Field18 AS TEXT), 'field19', CAST(NEW.Field19 AS TEXT), 'field20', CAST(NEW.Field20 AS TEXT), 'description', CAST(NEW.Description AS TEXT), 'catid', NEW.CatID));
END;

CREATE TRIGGER trgLogPhonesDelete AFTER DELETE ON tblPhones
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('D', 'tblPhones', OLD.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('id', OLD.ID, 'name', CAST(OLD.Name AS TEXT), 'field1', CAST(OLD.Field1 AS TEXT), 'field2', CAST(OLD.Field2 AS TEXT), 'field3', CAST(OLD.Field3 AS TEXT), 'field4', CAST(OLD.Field4 AS TEXT), 'field5', CAST(OLD.Field5 AS TEXT), 'field6', CAST(OLD.Field6 AS TEXT), 'field7', CAST(OLD.Field7 AS TEXT), 'field8', CAST(OLD.Field8 AS TEXT), 'field9', CAST(OLD.Field9 AS TEXT), 'field10', CAST(OLD.Field10 AS TEXT), 'field11', CAST(OLD.Field11 AS TEXT), 'field12', CAST(OLD.Field12 AS TEXT), 'field13', CAST(OLD.Field13 AS TEXT), 'field14', CAST(OLD.Field14 AS TEXT), 'field15', CAST(OLD.Field15 AS TEXT), 'field16', CAST(OLD.Field16 AS TEXT), 'field17', CAST(OLD.Field17 AS TEXT), 'field18', CAST(OLD.Field18 AS TEXT), 'field19', CAST(OLD.Field19 AS TEXT), 'field20', CAST(OLD.Field20 AS TEXT), 'description', CAST(OLD.Description AS TEXT), 'catid', OLD.CatID),
        NULL);
    INSERT OR REPLACE INTO tblTrash (ContactID, Seq, DeletedAt)
    VALUES (OLD.ID, last_insert_rowid(), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));
END;

CREATE TRIGGER trgLogCategoryInsert AFTER INSERT ON tblCategory
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('I', 'tblCategory', NEW.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        NULL,
        json_object('id', NEW.ID, 'catname', CAST(NEW.CatName AS TEXT)));
END;

CREATE TRIGGER trgLogCategoryUpdate AFTER UPDATE ON tblCategory
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('U', 'tblCategory', NEW.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('id', OLD.ID, 'catname', CAST(OLD.CatName AS TEXT)),
        json_object('id', NEW.ID, 'catname', CAST(NEW.CatName AS TEXT)));
END;

CREATE TRIGGER trgLogCategoryDelete AFTER DELETE ON tblCategory
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('D', 'tblCategory', OLD.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('id', OLD.ID, 'catname', CAST(OLD.CatName AS TEXT)),
        NULL);
END;

CREATE TRIGGER trgLogFieldNameUpdate AFTER UPDATE ON tblFieldName
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('U', 'tblFieldName', NULL, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('field1name', CAST(OLD.Field1Name AS TEXT), 'field1align', OLD.Field1Align, 'field1active', OLD.Field1Active, 'field2name', CAST(OLD.Field2Name AS TEXT), 'field2align', OLD.Field2Align, 'field2active', OLD.Field2Active, 'field3name', CAST(OLD.Field3Name AS TEXT), 'field3align', OLD.Field3Align, 'field3active', OLD.Field3Active, 'field4name', CAST(OLD.Field4Name AS TEXT), 'field4align', OLD.Field4Align, 'field4active', OLD.Field4Active, 'field5name', CAST(OLD.Field5Name AS TEXT), 'field5align', OLD.Field5Align, 'field5active', OLD.Field5Active, 'field6name', CAST(OLD.Field6Name AS TEXT), 'field6align', OLD.Field6Align, 'field6active', OLD.Field6Active, 'field7name', CAST(OLD.Field7Name AS TEXT), 'field7align', OLD.Field7Align, 'field7active', OLD.Field7Active, 'field8name', CAST(OLD.Field8Name AS TEXT), 'field8align', OLD.Field8Align, 'field8active', OLD.Field8Active, 'field9name', CAST(OLD.Field9Name AS TEXT), 'field9align', OLD.Field9Align, 'field9active', OLD.Field9Active, 'field10name', CAST(OLD.Field10Name AS TEXT), 'field10align', OLD.Field10Align, 'field10active', OLD.Field10Active, 'field11name', CAST(OLD.Field11Name AS TEXT), 'field11align', OLD.Field11Align, 'field11active', OLD.Field11Active, 'field12name', CAST(OLD.Field12Name AS TEXT), 'field12align', OLD.Field12Align, 'field12active', OLD.Field12Active, 'field13name', CAST(OLD.Field13Name AS TEXT), 'field13align', OLD.Field13Align, 'field13active', OLD.Field13Active, 'field14name', CAST(OLD.Field14Name AS TEXT), 'field14align', OLD.Field14Align, 'field14active', OLD.Field14Active, 'field15name', CAST(OLD.Field15Name AS TEXT), 'field15align', OLD.Field15Align, 'field15active', OLD.Field15Active, 'field16name', CAST(OLD.Field16Name AS TEXT), 'field16align', OLD.Field16Align, 'field16active', OLD.Field16Active, 'field17name', CAST(OLD.Field17Name AS TEXT), 'field17align', OLD.Field17Align, 'field17active', OLD.Field17Active, 'field18name', CAST(OLD.Field18Name AS TEXT), 'field18align', OLD.Field18Align, 'field18active', OLD.Field18Active, 'field19name', CAST(OLD.Field19Name AS TEXT), 'field19align', OLD.Field19Align, 'field19active', OLD.Field19Active, 'field20name', CAST(OLD.Field20Name AS TEXT), 'field20align', OLD.Field20Align, 'field20active', OLD.Field20Active),
        json_object('field1name', CAST(NEW.Field1Name AS TEXT), 'field1align', NEW.Field1Align, 'field1active', NEW.Field1Active, 'field2name', CAST(NEW.Field2Name AS TEXT), 'field2align', NEW.Field2Align, 'field2active', NEW.Field2Active, 'field3name', CAST(NEW.Field3Name AS TEXT), 'field3align', NEW.Field3Align, 'field3active', NEW.Field3Active, 'field4name', CAST(NEW.Field4Name AS TEXT), 'field4align', NEW.Field4Align, 'field4active', NEW.Field4Active, 'field5name', CAST(NEW.Field5Name AS TEXT), 'field5align', NEW.Field5Align, 'field5active', NEW.Field5Active, 'field6name', CAST(NEW.Field6Name AS TEXT), 'field6align', NEW.Field6Align, 'field6active', NEW.Field6Active, 'field7name', CAST(NEW.Field7Name AS TEXT), 'field7align', NEW.Field7Align, 'field7active', NEW.Field7Active, 'field8name', CAST(NEW.Field8Name AS TEXT), 'field8align', NEW.Field8Align, 'field8active', NEW.Field8Active, 'field9name', CAST(NEW.Field9Name AS TEXT), 'field9align', NEW.Field9Align, 'field9active', NEW.Field9Active, 'field10name', CAST(NEW.Field10Name AS TEXT), 'field10align', NEW.Field10Align, 'field10active', NEW.Field10Active, 'field11name', CAST(NEW.Field11Name AS TEXT), 'field11align', NEW.Field11Align, 'field11active', NEW.Field11Active, 'field12name', CAST(NEW.Field12Name AS TEXT), 'field12align', NEW.Field12Align, 'field12active', NEW.Field12Active, 'field13name', CAST(NEW.Field13Name AS TEXT), 'field13align', NEW.Field13Align, 'field13active', NEW.Field13Active, 'field14name', CAST(NEW.Field14Name AS TEXT), 'field14align', NEW.Field14Align, 'field14active', NEW.Field14Active, 'field15name', CAST(NEW.Field15Name AS TEXT), 'field15align', NEW.Field15Align, 'field15active', NEW.Field15Active, 'field16name', CAST(NEW.Field16Name AS TEXT), 'field16align', NEW.Field16Align, 'field16active', NEW.Field16Active, 'field17name', CAST(NEW.Field17Name AS TEXT), 'field17align', NEW.Field17Align, 'field17active', NEW.Field17Active, 'field18name', CAST(NEW.Field18Name AS TEXT), 'field18align', NEW.Field18Align, 'field18active', NEW.Field18Active, 'field19name', CAST(NEW.Field19Name AS TEXT), 'field19align', NEW.Field19Align, 'field19active', NEW.Field19Active, 'field20name', CAST(NEW.Field20Name AS TEXT), 'field20align', NEW.Field20Align, 'field20active', NEW.Field20Active));
END;

