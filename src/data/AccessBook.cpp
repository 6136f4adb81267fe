/*
 * Reads a phone book out of an Access file through mdbtools, for import. The constructor checks
 * the file's header, opens the database and binds every column of the three tables it needs to a
 * buffer of its own in a BoundTable, throwing Failure when a table or required column is missing.
 * Each read method then steps its table one row at a time and turns the bound text into
 * categories, field definitions or contacts, noting rows it cannot take instead of stopping.
 */
#include "data/AccessBook.h"

#include "base/Failure.h"
#include "data/DataErrors.h"

#include <QFile>

#include <mdbtools.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Room for one value; a memo that fills it is reported as cut short.
constexpr int BindSize = 256 * 1024;

Failure notImportable(const QString& why)
{
    return Failure(DataErrors::NotImportable, why);
}

// The columns every phone book's table has.
QStringList phoneColumns()
{
    // ID, Name, Field1 to the last field, Description and CatID; Open only checks that each is
    // present, not their order.
    QStringList names{Schema::ID, Schema::Name};
    for (int n = 1; n <= Schema::FieldCount; ++n)
        names << Schema::Field(n);
    return names << Schema::Description << Schema::CatID;
}

QStringList fieldColumns()
{
    QStringList names;
    // Three columns per field, its name, alignment and active flag, so FieldCount fields need
    // three times as many columns.
    for (int n = 1; n <= Schema::FieldCount; ++n)
        names << Schema::FieldName(n) << Schema::FieldAlign(n) << Schema::FieldActive(n);
    return names;
}

} // namespace

// One table with every column bound to a buffer of its own.
struct BoundTable
{
    MdbTableDef* Def = nullptr;
    std::vector<std::vector<char>> Buffers;
    std::vector<int> Lengths;
    QHash<QString, int> Index; // lower-case column name to buffer
    qint64 Row = 0;

    ~BoundTable()
    {
        if (Def)
            mdb_free_tabledef(Def);
    }

    void Open(MdbHandle* mdb, const QString& table, const QStringList& required)
    {
        MdbCatalogEntry* found = nullptr;
        // Names are compared without regard to case and the loop does not stop at a match, so a
        // later table of the same name wins.
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE
                && QString::fromUtf8(entry->object_name).compare(table, Qt::CaseInsensitive) == 0)
                found = entry;
        }
        if (!found)
            throw notImportable(QStringLiteral("The Access file has no table %1: it is not a phone book.").arg(table));
        Def = mdb_read_table(found);
        if (!Def || !mdb_read_columns(Def))
            throw notImportable(QStringLiteral("The table %1 of the Access file cannot be read.").arg(table));
        const int count = int(Def->num_cols);
        // Each column gets BindSize bytes, so a table of 30 columns holds about 7.5 MiB of buffers
        // while it is open.
        Buffers.assign(size_t(count), std::vector<char>(BindSize, '\0'));
        Lengths.assign(size_t(count), 0);
        for (int i = 0; i < count; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(Def->columns, i));
            Index.insert(QString::fromUtf8(column->name).toLower(), i);
            mdb_bind_column(Def, i + 1, Buffers[size_t(i)].data(), &Lengths[size_t(i)]);
        }
        QStringList missing;
        for (const QString& name : required)
            if (!Index.contains(name.toLower()))
                missing << name;
        if (!missing.isEmpty())
            throw notImportable(QStringLiteral("The table %1 of the Access file has no column %2: it is not a phone "
                                               "book.")
                                    .arg(table, missing.join(QStringLiteral(", "))));
        mdb_rewind_table(Def);
    }

    bool Next()
    {
        // Lengths are zeroed first, so a length the fetch does not set reads as empty rather than
        // as the previous row's value.
        for (int& length : Lengths)
            length = 0;
        if (!mdb_fetch_row(Def))
            return false;
        ++Row;
        return true;
    }

    QString Text(const QString& column) const
    {
        const int i = Index.value(column.toLower(), -1);
        if (i < 0)
            return QString();
        // The length is held below BindSize, so a memo that filled its buffer is read as BindSize
        // - 1 bytes and never past the buffer.
        const int length = std::clamp(Lengths[size_t(i)], 0, BindSize - 1);
        return QString::fromUtf8(Buffers[size_t(i)].data(), length);
    }

    bool Full(const QString& column) const
    {
        const int i = Index.value(column.toLower(), -1);
        // Reaching BindSize - 1 is the most Text can read, and is taken to mean the value was cut
        // short.
        return i >= 0 && Lengths[size_t(i)] >= BindSize - 1;
    }
};

struct MdbCloser
{
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};

// The file is closed after its tables are let go (members go in reverse order).
struct AccessBook::Handle
{
    std::unique_ptr<MdbHandle, MdbCloser> Mdb;
    BoundTable Phones;
    BoundTable Categories;
    BoundTable Fields;
};

bool AccessBook::IsAccessFile(const QByteArray& Head)
{
    // Byte 0 is zero, byte 1 is one, and bytes 4 to 19 hold one of the two engine names padded
    // with its closing zero to 16 bytes.
    return Head.size() >= 20 && Head.at(0) == 0 && Head.at(1) == 1
        && (Head.mid(4, 16) == QByteArray("Standard Jet DB", 16) || Head.mid(4, 16) == QByteArray("Standard ACE DB", 16));
}

AccessBook::AccessBook(const QString& Path) : handle_(std::make_unique<Handle>())
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(DataErrors::FileNotFound,
                      QStringLiteral("The file \"%1\" cannot be read: %2").arg(Path, file.errorString()));
    if (!IsAccessFile(file.read(20)))
        throw notImportable(QStringLiteral("The file \"%1\" is not an Access database.").arg(Path));
    file.close();
    // Access 97 wrote text in the code page of the Windows it ran on: for a
    // Persian phone book, Windows Arabic.
    if (!qEnvironmentVariableIsSet("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP1256");
    handle_->Mdb.reset(mdb_open(QFile::encodeName(Path).constData(), MDB_NOFLAGS));
    MdbHandle* mdb = handle_->Mdb.get();
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE))
        throw notImportable(QStringLiteral("The Access database \"%1\" cannot be read: it is damaged.").arg(Path));
    // Only a file mdbtools reports as Jet 3 is recorded as 3; every other version is recorded as
    // 4.
    jetVersion_ = mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4;
    mdb_set_bind_size(mdb, BindSize);
    mdb_set_boolean_fmt_numbers(mdb);
    handle_->Phones.Open(mdb, Schema::tblPhones, phoneColumns());
    handle_->Categories.Open(mdb, Schema::tblCategory, {Schema::ID, Schema::CatName});
    // Each of the three Opens throws when its table or a required column is missing, so a
    // constructed AccessBook has all three tables bound.
    handle_->Fields.Open(mdb, Schema::tblFieldName, fieldColumns());
}

AccessBook::~AccessBook() = default;

QHash<qint64, QString> AccessBook::Categories(QStringList& Problems)
{
    QHash<qint64, QString> categories;
    BoundTable& table = handle_->Categories;
    while (table.Next()) {
        bool number = false;
        const qint64 id = table.Text(Schema::ID).toLongLong(&number);
        // A category whose ID is not a number or repeats an earlier one is skipped with a problem
        // line; of two equal IDs the first is kept.
        if (!number || categories.contains(id)) {
            Problems << QStringLiteral("tblCategory، رديف %1: شناسه \"%2\" %3؛ گروه \"%4\" منتقل نشد.")
                            .arg(table.Row)
                            .arg(table.Text(Schema::ID),
                                 number ? QStringLiteral("تکراري است") : QStringLiteral("عدد نيست"),
                                 table.Text(Schema::CatName));
            continue;
        }
        categories.insert(id, table.Text(Schema::CatName));
    }
    return categories;
}

std::optional<QList<FieldDefinition>> AccessBook::Fields()
{
    BoundTable& table = handle_->Fields;
    // Only the first row of tblFieldName is read; an empty table gives no definitions at all.
    if (!table.Next())
        return std::nullopt;
    QList<FieldDefinition> fields;
    for (int n = 1; n <= Schema::FieldCount; ++n) {
        bool number = false;
        const int align = table.Text(Schema::FieldAlign(n)).toInt(&number);
        // An alignment that is not a number becomes 1; a field is active only when its text is
        // exactly "1", the numeric boolean format set on the handle.
        fields << FieldDefinition{n, table.Text(Schema::FieldName(n)), number ? align : 1,
                                  table.Text(Schema::FieldActive(n)) == QLatin1String("1")};
    }
    return fields;
}

qint64 AccessBook::ContactCount() const
{
    return qint64(handle_->Phones.Def->num_rows);
}

bool AccessBook::NextContact(ImportedContact& Contact)
{
    BoundTable& table = handle_->Phones;
    if (!table.Next())
        return false;
    Contact = ImportedContact();
    Contact.Where = QStringLiteral("tblPhones، رديف %1").arg(table.Row);
    bool number = false;
    const QString id = table.Text(Schema::ID);
    Contact.ID = id.toLongLong(&number);
    // An ID that is missing, not a number, zero or negative is stored as 0 with a problem, and the
    // contact is still returned.
    if (!number || Contact.ID <= 0) {
        Contact.ID = 0;
        Contact.Problem = QStringLiteral("شناسه \"%1\" عدد نيست").arg(id);
    }
    Contact.Name = table.Text(Schema::Name);
    for (int n = 1; n <= Schema::FieldCount; ++n)
        Contact.Fields[size_t(n - 1)] = table.Text(Schema::Field(n));
    Contact.Description = table.Text(Schema::Description);
    if (table.Full(Schema::Description))
        Contact.Problem = QStringLiteral("توضيحات پس از %1 حرف کوتاه شد").arg(Contact.Description.size());
    const QString category = table.Text(Schema::CatID);
    const qint64 catId = category.toLongLong(&number);
    if (number)
        Contact.CatID = catId;
    return true;
}
