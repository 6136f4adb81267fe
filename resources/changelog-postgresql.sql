-- The change log of a phone book shared on a server (schema version 1),
-- added beside the three tables of the phone book, which stay as they are.
-- Triggers write it, so that a change made by any program (psql included) is
-- in it. The columns mean what they mean in a file's log
-- (changelog-sqlite.sql), with these differences:
--   Seq        a bigserial: the order in which the changes were made, not
--              always the order their transactions were committed in.
--   ChangedAt  a timestamptz.
--   Desk       the setting phonebook.desk of the session that made the
--              change (this program sets it to "user@host" at each
--              connection), else the server's role of the session.
--   StepID     the setting phonebook.step of the transaction (this program
--              sets it while it runs a step of the undo list), else NULL.
--   OldRow, NewRow  to_jsonb of the row: keys are the column names in lower
--              case.
-- The trigger functions run as the owner of the tables (SECURITY DEFINER),
-- so a role that may change the contacts need not be granted the log.

-- The names in the order of their bytes: the search finds the head of the
-- list of every contact through it, a first letter at a time, without
-- putting every name in Persian order first.
CREATE INDEX IF NOT EXISTS idxPhonesNameBytes ON tblPhones ((Name::text COLLATE "C"));

CREATE TABLE tblChangeLog (
    Seq bigserial PRIMARY KEY,
    Op text NOT NULL,
    TableName text NOT NULL,
    RecordID bigint,
    ChangedAt timestamptz NOT NULL DEFAULT now(),
    Desk text,
    StepID bigint,
    OldRow jsonb,
    NewRow jsonb
);
CREATE INDEX idxChangeLogRecord ON tblChangeLog (TableName, RecordID);
CREATE INDEX idxChangeLogStep ON tblChangeLog (StepID);

CREATE TABLE tblTrash (
    ContactID bigint PRIMARY KEY,
    Seq bigint NOT NULL,
    DeletedAt timestamptz NOT NULL
);
CREATE INDEX idxTrashDeletedAt ON tblTrash (DeletedAt);

CREATE TABLE tblUndoStep (
    ID bigserial PRIMARY KEY,
    Desk text NOT NULL,
    Kind text NOT NULL,
    MadeAt timestamptz NOT NULL DEFAULT now(),
    Undone bigint
);
CREATE INDEX idxUndoStepDesk ON tblUndoStep (Desk, Undone);

CREATE FUNCTION phonebook_log_change() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT
    AS $$
DECLARE
    op text := left(TG_OP, 1);
    old_row jsonb := CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE to_jsonb(OLD) END;
    new_row jsonb := CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE to_jsonb(NEW) END;
    record_id bigint := CASE WHEN TG_TABLE_NAME = 'tblfieldname' THEN NULL
                             ELSE (coalesce(new_row, old_row) ->> 'id')::bigint END;
    seq bigint;
BEGIN
    INSERT INTO tblChangeLog (Op, TableName, RecordID, Desk, StepID, OldRow, NewRow)
    VALUES (op, TG_ARGV[0], record_id,
            coalesce(nullif(current_setting('phonebook.desk', true), ''), session_user),
            nullif(current_setting('phonebook.step', true), '')::bigint, old_row, new_row)
    RETURNING tblChangeLog.Seq INTO seq;
    IF TG_ARGV[0] = 'tblPhones' THEN
        IF op = 'D' THEN
            INSERT INTO tblTrash (ContactID, Seq, DeletedAt) VALUES (record_id, seq, now())
            ON CONFLICT (ContactID) DO UPDATE SET Seq = EXCLUDED.Seq, DeletedAt = EXCLUDED.DeletedAt;
        ELSIF op = 'I' THEN
            DELETE FROM tblTrash WHERE ContactID = record_id;
        END IF;
    END IF;
    RETURN NULL;
END
$$;

CREATE TRIGGER trgLogPhones AFTER INSERT OR UPDATE OR DELETE ON tblPhones
    FOR EACH ROW EXECUTE FUNCTION phonebook_log_change('tblPhones');
CREATE TRIGGER trgLogCategory AFTER INSERT OR UPDATE OR DELETE ON tblCategory
    FOR EACH ROW EXECUTE FUNCTION phonebook_log_change('tblCategory');
CREATE TRIGGER trgLogFieldName AFTER UPDATE ON tblFieldName
    FOR EACH ROW EXECUTE FUNCTION phonebook_log_change('tblFieldName');

-- Any role the owner lets change the contacts keeps its own undo list and
-- reads the log, the trash and the history: the log itself is written only by
-- the triggers, and only the undo list and the trash are changed by the desks.
GRANT SELECT ON tblChangeLog, tblTrash TO PUBLIC;
GRANT DELETE ON tblTrash TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE ON tblUndoStep TO PUBLIC;
GRANT USAGE ON SEQUENCE tblundostep_id_seq TO PUBLIC;
