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
--              are the column names in lower case; NULL for an 'I'.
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
        json_object('id', NEW.ID, 'name', NEW.Name, 'field1', NEW.Field1, 'field2', NEW.Field2, 'field3', NEW.Field3, 'field4', NEW.Field4, 'field5', NEW.Field5, 'field6', NEW.Field6, 'field7', NEW.Field7, 'field8', NEW.Field8, 'field9', NEW.Field9, 'field10', NEW.Field10, 'field11', NEW.Field11, 'field12', NEW.Field12, 'field13', NEW.Field13, 'field14', NEW.Field14, 'field15', NEW.Field15, 'field16', NEW.Field16, 'field17', NEW.Field17, 'field18', NEW.Field18, 'field19', NEW.Field19, 'field20', NEW.Field20, 'description', NEW.Description, 'catid', NEW.CatID));
    DELETE FROM tblTrash WHERE ContactID = NEW.ID;
END;

CREATE TRIGGER trgLogPhonesUpdate AFTER UPDATE ON tblPhones
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('U', 'tblPhones', NEW.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('id', OLD.ID, 'name', OLD.Name, 'field1', OLD.Field1, 'field2', OLD.Field2, 'field3', OLD.Field3, 'field4', OLD.Field4, 'field5', OLD.Field5, 'field6', OLD.Field6, 'field7', OLD.Field7, 'field8', OLD.Field8, 'field9', OLD.Field9, 'field10', OLD.Field10, 'field11', OLD.Field11, 'field12', OLD.Field12, 'field13', OLD.Field13, 'field14', OLD.Field14, 'field15', OLD.Field15, 'field16', OLD.Field16, 'field17', OLD.Field17, 'field18', OLD.Field18, 'field19', OLD.Field19, 'field20', OLD.Field20, 'description', OLD.Description, 'catid', OLD.CatID),
        json_object('id', NEW.ID, 'name', NEW.Name, 'field1', NEW.Field1, 'field2', NEW.Field2, 'field3', NEW.Field3, 'field4', NEW.Field4, 'field5', NEW.Field5, 'field6', NEW.Field6, 'field7', NEW.Field7, 'field8', NEW.Field8, 'field9', NEW.Field9, 'field10', NEW.Field10, 'field11', NEW.Field11, 'field12', NEW.Field12, 'field13', NEW.Field13, 'field14', NEW.Field14, 'field15', NEW.Field15, 'field16', NEW.Field16, 'field17', NEW.Field17, 'field18', NEW.Field18, 'field19', NEW.Field19, 'field20', NEW.Field20, 'description', NEW.Description, 'catid', NEW.CatID));
END;

CREATE TRIGGER trgLogPhonesDelete AFTER DELETE ON tblPhones
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('D', 'tblPhones', OLD.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('id', OLD.ID, 'name', OLD.Name, 'field1', OLD.Field1, 'field2', OLD.Field2, 'field3', OLD.Field3, 'field4', OLD.Field4, 'field5', OLD.Field5, 'field6', OLD.Field6, 'field7', OLD.Field7, 'field8', OLD.Field8, 'field9', OLD.Field9, 'field10', OLD.Field10, 'field11', OLD.Field11, 'field12', OLD.Field12, 'field13', OLD.Field13, 'field14', OLD.Field14, 'field15', OLD.Field15, 'field16', OLD.Field16, 'field17', OLD.Field17, 'field18', OLD.Field18, 'field19', OLD.Field19, 'field20', OLD.Field20, 'description', OLD.Description, 'catid', OLD.CatID),
        NULL);
    INSERT OR REPLACE INTO tblTrash (ContactID, Seq, DeletedAt)
    VALUES (OLD.ID, last_insert_rowid(), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));
END;

CREATE TRIGGER trgLogCategoryInsert AFTER INSERT ON tblCategory
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('I', 'tblCategory', NEW.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        NULL,
        json_object('id', NEW.ID, 'catname', NEW.CatName));
END;

CREATE TRIGGER trgLogCategoryUpdate AFTER UPDATE ON tblCategory
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('U', 'tblCategory', NEW.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('id', OLD.ID, 'catname', OLD.CatName),
        json_object('id', NEW.ID, 'catname', NEW.CatName));
END;

CREATE TRIGGER trgLogCategoryDelete AFTER DELETE ON tblCategory
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('D', 'tblCategory', OLD.ID, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('id', OLD.ID, 'catname', OLD.CatName),
        NULL);
END;

CREATE TRIGGER trgLogFieldNameUpdate AFTER UPDATE ON tblFieldName
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, ChangedAt, OldRow, NewRow)
    VALUES ('U', 'tblFieldName', NULL, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        json_object('field1name', OLD.Field1Name, 'field1align', OLD.Field1Align, 'field1active', OLD.Field1Active, 'field2name', OLD.Field2Name, 'field2align', OLD.Field2Align, 'field2active', OLD.Field2Active, 'field3name', OLD.Field3Name, 'field3align', OLD.Field3Align, 'field3active', OLD.Field3Active, 'field4name', OLD.Field4Name, 'field4align', OLD.Field4Align, 'field4active', OLD.Field4Active, 'field5name', OLD.Field5Name, 'field5align', OLD.Field5Align, 'field5active', OLD.Field5Active, 'field6name', OLD.Field6Name, 'field6align', OLD.Field6Align, 'field6active', OLD.Field6Active, 'field7name', OLD.Field7Name, 'field7align', OLD.Field7Align, 'field7active', OLD.Field7Active, 'field8name', OLD.Field8Name, 'field8align', OLD.Field8Align, 'field8active', OLD.Field8Active, 'field9name', OLD.Field9Name, 'field9align', OLD.Field9Align, 'field9active', OLD.Field9Active, 'field10name', OLD.Field10Name, 'field10align', OLD.Field10Align, 'field10active', OLD.Field10Active, 'field11name', OLD.Field11Name, 'field11align', OLD.Field11Align, 'field11active', OLD.Field11Active, 'field12name', OLD.Field12Name, 'field12align', OLD.Field12Align, 'field12active', OLD.Field12Active, 'field13name', OLD.Field13Name, 'field13align', OLD.Field13Align, 'field13active', OLD.Field13Active, 'field14name', OLD.Field14Name, 'field14align', OLD.Field14Align, 'field14active', OLD.Field14Active, 'field15name', OLD.Field15Name, 'field15align', OLD.Field15Align, 'field15active', OLD.Field15Active, 'field16name', OLD.Field16Name, 'field16align', OLD.Field16Align, 'field16active', OLD.Field16Active, 'field17name', OLD.Field17Name, 'field17align', OLD.Field17Align, 'field17active', OLD.Field17Active, 'field18name', OLD.Field18Name, 'field18align', OLD.Field18Align, 'field18active', OLD.Field18Active, 'field19name', OLD.Field19Name, 'field19align', OLD.Field19Align, 'field19active', OLD.Field19Active, 'field20name', OLD.Field20Name, 'field20align', OLD.Field20Align, 'field20active', OLD.Field20Active),
        json_object('field1name', NEW.Field1Name, 'field1align', NEW.Field1Align, 'field1active', NEW.Field1Active, 'field2name', NEW.Field2Name, 'field2align', NEW.Field2Align, 'field2active', NEW.Field2Active, 'field3name', NEW.Field3Name, 'field3align', NEW.Field3Align, 'field3active', NEW.Field3Active, 'field4name', NEW.Field4Name, 'field4align', NEW.Field4Align, 'field4active', NEW.Field4Active, 'field5name', NEW.Field5Name, 'field5align', NEW.Field5Align, 'field5active', NEW.Field5Active, 'field6name', NEW.Field6Name, 'field6align', NEW.Field6Align, 'field6active', NEW.Field6Active, 'field7name', NEW.Field7Name, 'field7align', NEW.Field7Align, 'field7active', NEW.Field7Active, 'field8name', NEW.Field8Name, 'field8align', NEW.Field8Align, 'field8active', NEW.Field8Active, 'field9name', NEW.Field9Name, 'field9align', NEW.Field9Align, 'field9active', NEW.Field9Active, 'field10name', NEW.Field10Name, 'field10align', NEW.Field10Align, 'field10active', NEW.Field10Active, 'field11name', NEW.Field11Name, 'field11align', NEW.Field11Align, 'field11active', NEW.Field11Active, 'field12name', NEW.Field12Name, 'field12align', NEW.Field12Align, 'field12active', NEW.Field12Active, 'field13name', NEW.Field13Name, 'field13align', NEW.Field13Align, 'field13active', NEW.Field13Active, 'field14name', NEW.Field14Name, 'field14align', NEW.Field14Align, 'field14active', NEW.Field14Active, 'field15name', NEW.Field15Name, 'field15align', NEW.Field15Align, 'field15active', NEW.Field15Active, 'field16name', NEW.Field16Name, 'field16align', NEW.Field16Align, 'field16active', NEW.Field16Active, 'field17name', NEW.Field17Name, 'field17align', NEW.Field17Align, 'field17active', NEW.Field17Active, 'field18name', NEW.Field18Name, 'field18align', NEW.Field18Align, 'field18active', NEW.Field18Active, 'field19name', NEW.Field19Name, 'field19align', NEW.Field19Align, 'field19active', NEW.Field19Active, 'field20name', NEW.Field20Name, 'field20align', NEW.Field20Align, 'field20active', NEW.Field20Active));
END;

