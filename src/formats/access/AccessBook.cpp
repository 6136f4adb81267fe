#include "formats/access/AccessBook.h"

#include "base/Failure.h"
#include "base/RegularFile.h"
#include "store/engine/DataErrors.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Room for one value; a memo that fills it is reported as cut short.
constexpr int BindSize = 256 * 1024;

// Access's own limit of a table's columns. Each column takes BindSize of
// memory: a table that declares more was not written by Access.
constexpr unsigned MaxColumns = 255;

Failure notImportable(const QString& why)
{
    return Failure(DataErrors::NotImportable, why);
}

Failure notPhoneBook(const QString& why)
{
    return Failure(DataErrors::NoPhoneBook, why);
}

Failure damaged(const QString& why)
{
    return Failure(DataErrors::DamagedFile, why);
}

// The columns every phone book's table has.
QStringList phoneColumns()
{
    QStringList names{Schema::ID, Schema::Name};
    for (int n = 1; n <= Schema::FieldCount; ++n)
        names << Schema::Field(n);
    return names << Schema::Description << Schema::CatID;
}

QStringList fieldColumns()
{
    QStringList names;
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
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE
                && QString::fromUtf8(entry->object_name).compare(table, Qt::CaseInsensitive) == 0)
                found = entry;
        }
        if (!found)
            throw notPhoneBook(QStringLiteral("The Access file has no table %1: it is not a phone book.").arg(table));
        Def = mdb_read_table(found);
        if (Def && Def->num_cols > MaxColumns)
            throw damaged(
                QStringLiteral("The table %1 of the Access file declares %2 columns, more than Access allows: "
                               "the file is damaged.")
                    .arg(table)
                    .arg(Def->num_cols));
        if (!Def || !mdb_read_columns(Def))
            throw damaged(QStringLiteral("The table %1 of the Access file cannot be read.").arg(table));
        const int count = int(Def->num_cols);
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
            throw notPhoneBook(QStringLiteral("The table %1 of the Access file has no column %2: it is not a phone "
                                              "book.")
                                   .arg(table, missing.join(QStringLiteral(", "))));
        mdb_rewind_table(Def);
    }

    bool Next()
    {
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
        const int length = std::clamp(Lengths[size_t(i)], 0, BindSize - 1);
        return QString::fromUtf8(Buffers[size_t(i)].data(), length);
    }

    bool Full(const QString& column) const
    {
        const int i = Index.value(column.toLower(), -1);
        return i >= 0 && Lengths[size_t(i)] >= BindSize - 1;
    }
};

struct MdbCloser
{
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};

namespace {

// A damaged file may lead libmdb astray (reading past its buffers, or round
// in circles): it reads in a process of its own, which hands every row over a
// pipe, one message at a time. When that process dies or stops answering,
// the file is damaged from there on; the program goes on. The process is a
// program started afresh, not a fork of this one: a fork of a program with
// threads inherits every lock another thread held at that moment, and may
// wait on one for ever.
constexpr int AnswerWithinMs = 30000;

// A crafted file may make libmdb ask for ever more memory, or go round in
// circles for ever: the reader may take this much memory beyond what it
// starts with, and CPU time by the
// file's size, some ten times what reading takes, and more in a build under
// AddressSanitizer, which holds freed memory back (up to 256 MB) and reads
// some thirty times slower. A reader stopped by its limits is a damaged file.
#ifdef PHONEBOOK_SANITIZED
constexpr rlim_t MemoryAllowance = 1024 * 1024 * 1024;
constexpr rlim_t CpuSecondsPerMegabyte = 60;
#else
constexpr rlim_t MemoryAllowance = 256 * 1024 * 1024;
constexpr rlim_t CpuSecondsPerMegabyte = 2;
#endif
constexpr rlim_t CpuSeconds = 60;

// The data memory of this process now, in bytes (the sixth number of
// /proc/self/statm: data and stack, in pages); 0 when it cannot be read.
rlim_t dataNow()
{
    char text[256] = {};
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    char* at = text;
    unsigned long long pages = 0;
    for (int field = 0; field < 6; ++field)
        pages = std::strtoull(at, &at, 10);
    return rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
}

void limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit wanted{soft, hard};
    ::setrlimit(resource, &wanted);
}

// Bounds the reader of the file at path; without /proc its memory is
// bounded only by the column limit.
void limitReader(const QString& path)
{
    if (const rlim_t data = dataNow())
        limit(RLIMIT_DATA, data + MemoryAllowance, data + MemoryAllowance);
    const rlim_t cpu = CpuSeconds + CpuSecondsPerMegabyte * rlim_t(QFileInfo(path).size() >> 20);
    limit(RLIMIT_CPU, cpu, cpu + 1);
    // Nor does a reader its limits end leave a core dump.
    limit(RLIMIT_CORE, 0, 0);
}

// Opens the Access file at path for reading, its catalog read.
MdbHandle* openAccessFile(const QString& path)
{
    // Access 97 wrote text in the code page of the Windows it ran on: for a
    // Persian phone book, Windows Arabic.
    if (!qEnvironmentVariableIsSet("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP1256");
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (mdb && !mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        mdb = nullptr;
    }
    if (!mdb)
        throw damaged(QStringLiteral("The Access database \"%1\" cannot be read: it is damaged.").arg(path));
    mdb_set_bind_size(mdb, BindSize);
    mdb_set_boolean_fmt_numbers(mdb);
    return mdb;
}

// The reader's side: writes messages (string lists) to the pipe.
class Sender
{
public:
    explicit Sender(int fd) : fd_(fd) {}
    void Send(const QStringList& message)
    {
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream << message;
        QByteArray frame(4, '\0');
        const quint32 size = quint32(payload.size());
        for (int i = 0; i < 4; ++i)
            frame[i] = char((size >> (8 * i)) & 0xFF);
        frame += payload;
        for (qsizetype done = 0; done < frame.size();) {
            const ssize_t n = ::write(fd_, frame.constData() + done, size_t(frame.size() - done));
            if (n <= 0)
                _exit(1);
            done += n;
        }
    }

private:
    int fd_;
};

} // namespace

[[noreturn]] void AccessBook::Serve(const QString& Path, const QString& Table)
{
    // libmdb's warnings about a damaged file say nothing to the person.
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0)
        ::dup2(quiet, STDERR_FILENO);
    limitReader(Path);
    Sender out(STDOUT_FILENO);
    try {
        std::unique_ptr<MdbHandle, MdbCloser> mdb(openAccessFile(Path));
        if (!Table.isEmpty()) {
            BoundTable rows;
            rows.Open(mdb.get(), Table, {});
            while (rows.Next()) {
                QStringList message{QStringLiteral("row")};
                for (int i = 0; i < int(rows.Buffers.size()); ++i)
                    message << QString::fromUtf8(rows.Buffers[size_t(i)].data(),
                                                 std::clamp(rows.Lengths[size_t(i)], 0, BindSize - 1));
                out.Send(message);
            }
            out.Send({QStringLiteral("end")});
            _exit(0);
        }
        BoundTable phones;
        BoundTable categories;
        BoundTable fields;
        phones.Open(mdb.get(), Schema::tblPhones, phoneColumns());
        categories.Open(mdb.get(), Schema::tblCategory, {Schema::ID, Schema::CatName});
        fields.Open(mdb.get(), Schema::tblFieldName, fieldColumns());
        out.Send({QStringLiteral("book"), QString::number(phones.Def->num_rows)});
        while (categories.Next())
            out.Send({QStringLiteral("category"), QString::number(categories.Row), categories.Text(Schema::ID),
                      categories.Text(Schema::CatName)});
        out.Send({QStringLiteral("categories-end")});
        if (fields.Next()) {
            QStringList message{QStringLiteral("fields")};
            for (const QString& column : fieldColumns())
                message << fields.Text(column);
            out.Send(message);
        } else {
            out.Send({QStringLiteral("no-fields")});
        }
        while (phones.Next()) {
            QStringList message{QStringLiteral("contact"), QString::number(phones.Row)};
            for (const QString& column : phoneColumns())
                message << phones.Text(column);
            message << (phones.Full(Schema::Description) ? QStringLiteral("cut") : QString());
            out.Send(message);
        }
        out.Send({QStringLiteral("end")});
    } catch (const Failure& failure) {
        out.Send({QStringLiteral("error"), QString::number(failure.Number()), failure.Description()});
    } catch (...) {
        out.Send({QStringLiteral("error"), QString::number(DataErrors::DamagedFile),
                  QStringLiteral("The Access file cannot be read: it is damaged.")});
    }
    _exit(0);
}

namespace {

// The reading program: PHONEBOOK_ACCESS_READER when set (the tests, whose
// programs stand elsewhere), else the one beside this program (a build), else
// the installed one.
QString readerProgram()
{
    const QString given = qEnvironmentVariable("PHONEBOOK_ACCESS_READER");
    if (!given.isEmpty())
        return given;
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString beside = folder + QStringLiteral("/phonebook-access-reader");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return folder + QStringLiteral("/../libexec/phonebook/phonebook-access-reader");
}

} // namespace

// The parent's side: the child and the pipe it writes to.
struct AccessBook::Handle
{
    pid_t Child = -1;
    int Fd = -1;
    bool Ended = false;
    std::optional<QStringList> Ahead;
    QString Path;

    Handle(const QString& path, const QString& table) : Path(path)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw Failure(DataErrors::EngineFailed, QStringLiteral("No pipe for reading the Access file."));
        const QByteArray program = QFile::encodeName(readerProgram());
        const QByteArray file = QFile::encodeName(path);
        const QByteArray tableName = table.toUtf8();
        std::vector<char*> arguments{const_cast<char*>(program.constData()), const_cast<char*>(file.constData())};
        if (!table.isEmpty())
            arguments.push_back(const_cast<char*>(tableName.constData()));
        arguments.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const int failed = ::posix_spawn(&Child, program.constData(), &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        Fd = fds[0];
        if (failed != 0) {
            ::close(Fd);
            Child = -1;
            throw Failure(DataErrors::EngineFailed,
                          QStringLiteral("The Access file cannot be read: its reader %1 cannot be started (%2).")
                              .arg(QString::fromLocal8Bit(program), QString::fromLocal8Bit(std::strerror(failed))));
        }
    }

    ~Handle()
    {
        // Closing the pipe ends a child still writing; one that stopped
        // answering is ended.
        ::close(Fd);
        int status = 0;
        if (::waitpid(Child, &status, WNOHANG) == 0) {
            ::kill(Child, SIGKILL);
            ::waitpid(Child, &status, 0);
        }
    }

    bool readExactly(char* into, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            pollfd ready{Fd, POLLIN, 0};
            if (::poll(&ready, 1, AnswerWithinMs) <= 0)
                return false;
            const ssize_t n = ::read(Fd, into + done, size - done);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    // The next message; nothing once the child ended, finished or not.
    std::optional<QStringList> Next()
    {
        if (Ahead) {
            std::optional<QStringList> message = std::move(Ahead);
            Ahead.reset();
            return message;
        }
        if (Ended)
            return std::nullopt;
        unsigned char size[4];
        QByteArray payload;
        if (readExactly(reinterpret_cast<char*>(size), 4)) {
            const quint32 length = quint32(size[0]) | quint32(size[1]) << 8 | quint32(size[2]) << 16
                | quint32(size[3]) << 24;
            payload.resize(qsizetype(length));
            if (length > 64u * 1024 * 1024 || !readExactly(payload.data(), length))
                payload.clear();
        }
        QStringList message;
        QDataStream stream(payload);
        stream >> message;
        if (payload.isEmpty() || stream.status() != QDataStream::Ok || message.isEmpty()) {
            Ended = true;
            return std::nullopt;
        }
        if (message.front() == QLatin1String("end"))
            Ended = true;
        return message;
    }
};

bool AccessBook::IsAccessFile(const QByteArray& Head)
{
    return Head.size() >= 20 && Head.at(0) == 0 && Head.at(1) == 1
        && (Head.mid(4, 16) == QByteArray("Standard Jet DB", 16) || Head.mid(4, 16) == QByteArray("Standard ACE DB", 16));
}

std::optional<QString> AccessBook::Refusal(const Failure& Reason, const QString& Path)
{
    QString what;
    switch (Reason.Number()) {
    case DataErrors::NotImportable: what = QStringLiteral("اين فايل بانک اطلاعات Access نيست:"); break;
    case DataErrors::NoPhoneBook:
        what = QStringLiteral("اين فايل بانک اطلاعات Access است، ولي دفترچه تلفن نسخه قبلي برنامه نيست:");
        break;
    case DataErrors::DamagedFile:
        what = QStringLiteral("اين فايل آسيب ديده است و دفترچه تلفن از آن خوانده نمي شود:");
        break;
    default: return std::nullopt;
    }
    return what + QStringLiteral("\r\n") + Path;
}

namespace {

void checkAccessFile(const QString& path)
{
    QFile file;
    QString reason;
    if (!RegularFile::Open(file, path, reason))
        throw Failure(DataErrors::FileNotFound, QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, reason));
    if (!AccessBook::IsAccessFile(file.read(20)))
        throw notImportable(QStringLiteral("The file \"%1\" is not an Access database.").arg(path));
}

// The first message of the child, or the failure it reports.
QStringList firstMessage(std::optional<QStringList> message, const QString& path)
{
    if (!message)
        throw damaged(QStringLiteral("The Access database \"%1\" cannot be read: it is damaged.").arg(path));
    if (message->front() == QLatin1String("error"))
        throw Failure(message->value(1).toInt(), message->value(2));
    return *message;
}

} // namespace

AccessBook::AccessBook(const QString& Path)
{
    checkAccessFile(Path);
    handle_ = std::make_unique<Handle>(Path, QString());
    const QStringList book = firstMessage(handle_->Next(), Path);
    if (book.front() != QLatin1String("book") || book.size() != 2)
        throw damaged(QStringLiteral("The Access database \"%1\" cannot be read: it is damaged.").arg(Path));
    contactCount_ = book[1].toLongLong();
}

AccessBook::~AccessBook() = default;

QList<QStringList> AccessBook::TableRows(const QString& Path, const QString& Table)
{
    checkAccessFile(Path);
    Handle handle(Path, Table);
    QList<QStringList> rows;
    std::optional<QStringList> message = firstMessage(handle.Next(), Path);
    for (; message && message->front() == QLatin1String("row"); message = handle.Next())
        rows << message->mid(1);
    return rows;
}

QHash<qint64, QString> AccessBook::Categories(QStringList& Problems)
{
    QHash<qint64, QString> categories;
    for (std::optional<QStringList> m = handle_->Next(); m && m->front() == QLatin1String("category");
         m = handle_->Next()) {
        const QStringList& row = *m;
        bool number = false;
        const qint64 id = row.value(2).toLongLong(&number);
        if (!number || categories.contains(id)) {
            Problems << QStringLiteral("tblCategory، رديف %1: شناسه \"%2\" %3؛ گروه \"%4\" منتقل نشد.")
                            .arg(row.value(1), row.value(2),
                                 number ? QStringLiteral("تکراري است") : QStringLiteral("عدد نيست"), row.value(3));
            continue;
        }
        categories.insert(id, row.value(3));
    }
    return categories;
}

std::optional<QList<FieldDefinition>> AccessBook::Fields()
{
    const std::optional<QStringList> m = handle_->Next();
    if (!m || m->front() != QLatin1String("fields")) {
        if (m && m->front() != QLatin1String("no-fields"))
            handle_->Ahead = m;
        return std::nullopt;
    }
    QList<FieldDefinition> fields;
    for (int n = 1; n <= Schema::FieldCount; ++n) {
        bool number = false;
        const int at = 1 + 3 * (n - 1);
        const int align = m->value(at + 1).toInt(&number);
        fields << FieldDefinition{n, m->value(at), number ? align : 1, m->value(at + 2) == QLatin1String("1")};
    }
    return fields;
}

qint64 AccessBook::ContactCount() const
{
    return contactCount_;
}

bool AccessBook::NextContact(ImportedContact& Contact)
{
    std::optional<QStringList> m = handle_->Next();
    while (m && m->front() != QLatin1String("contact") && m->front() != QLatin1String("end"))
        m = handle_->Next();
    constexpr int Values = 2 + Schema::FieldCount + 2;
    if (!m || m->front() != QLatin1String("contact") || m->size() != 2 + Values + 1)
        return false;
    const QStringList& row = *m;
    Contact = ImportedContact();
    Contact.Where = QStringLiteral("tblPhones، رديف %1").arg(row[1]);
    bool number = false;
    const QString id = row[2];
    Contact.ID = id.toLongLong(&number);
    if (!number || Contact.ID <= 0) {
        Contact.ID = 0;
        Contact.Problem = QStringLiteral("شناسه \"%1\" عدد نيست").arg(id);
    }
    Contact.Name = row[3];
    for (int n = 1; n <= Schema::FieldCount; ++n)
        Contact.Fields[size_t(n - 1)] = row[3 + n];
    Contact.Description = row[4 + Schema::FieldCount];
    if (!row[6 + Schema::FieldCount].isEmpty())
        Contact.Problem = QStringLiteral("توضيحات پس از %1 حرف کوتاه شد").arg(Contact.Description.size());
    const qint64 catId = row[5 + Schema::FieldCount].toLongLong(&number);
    if (number)
        Contact.CatID = catId;
    return true;
}
