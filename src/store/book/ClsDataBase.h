#pragma once

#include "store/book/Connection.h"
#include "store/book/Recordset.h"
#include "store/engine/Contact.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// Values of the contact editor's fields in editor order: (field number 1 to
// 20, text). Only these columns are written.
using FieldValues = QList<QPair<int, QString>>;

// A contact as the editor showed it, as it was read (a null text where a
// column had no value).
using ShownContact = Contact;

// What came of saving a contact shown earlier.
enum class EditResult {
    Saved,
    ChangedElsewhere, // another desk changed it since it was shown: nothing was written
    Deleted           // another desk deleted it: nothing was written
};

// Every statement the phone book sends. The class keeps nothing between
// calls; each method runs on the connection Xcon and hands rows back through
// Records, standing on the first row. Values are bound, never pasted into the
// SQL text, so any text (apostrophes included) is stored and found as typed.
// Names compare without regard to case. Every method is guarded: a failure is
// reported with the method's name and statement line and never reaches the
// caller. The contacts it adds, edits and deletes are noted on the connection
// (NoteContactChange), and the phone book that owns the connection announces
// them (PhoneBook::ContactsChanged).
class ClsDataBase
{
public:
    // Contacts.
    void GetAllPhones(Recordset& Records, Connection& Xcon);
    void GetAllPhonesByCat(Recordset& Records, qint64 CatID, Connection& Xcon);
    void GetNameInfo(qint64 NameID, Recordset& Records, Connection& Xcon);
    bool CheckFoundName(const QString& CName, Recordset& Records, Connection& Xcon);
    bool CheckFoundContactForEdit(const QString& ContactName, qint64 ID, Connection& Xcon);
    // False when a contact of that name exists already: on a shared phone
    // book another desk may have saved it since the check, and the book's
    // unique names refuse the second. A category deleted meanwhile fails with
    // DataErrors::CategoryGone.
    bool AddContact(qint64 CatID, const QString& Name, const QString& Desc, const FieldValues& Fields,
                    Connection& Xcon);
    // Writes the name, the description and the given fields, never the
    // category, only while the contact still holds what Shown holds, in one
    // statement: a change made at another desk is never overwritten unseen.
    EditResult EditShownContact(const QString& Name, qint64 NameID, const QString& Desc, const FieldValues& Fields,
                                const ShownContact& Shown, Connection& Xcon);
    void DeletePhone(qint64 PItem, Connection& Xcon);

    // Categories.
    void GetAllCats(Recordset& Records, Connection& Xcon);
    // The ID of the category; a name that no category bears fails.
    qint64 GetCatID(const QString& CatName, Connection& Xcon);
    bool CheckFoundCategory(const QString& CatName, Recordset& Records, Connection& Xcon);
    void AddCategory(const QString& CatName, Connection& Xcon);
    // Contacts keep their CatID and so follow the rename.
    void EditCategory(const QString& NewCatName, const QString& ECategory, Connection& Xcon);
    void DeleteCategory(qint64 CatID, Connection& Xcon);
    // True when at least one contact belongs to the category.
    bool CheckCatEmpty(qint64 CatID, Connection& Xcon);

    // Field definitions: the one row of tblFieldName.
    void GetAllFields(Recordset& Records, Connection& Xcon);
    void EditFields(const QString& NewFName, quint8 FieldCode, quint8 FAlign, bool FActive, Connection& Xcon);
};
