// phonebook-access-reader: reads an Access file of the old program for the
// phone book, in a process of its own, and writes what it read to standard
// output. Started only by the phone book itself:
//
//   phonebook-access-reader FILE [TABLE]

#include "formats/access/AccessBook.h"

#include <QFile>
#include <QString>

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3)
        return 2;
    AccessBook::Serve(QFile::decodeName(argv[1]), argc == 3 ? QString::fromUtf8(argv[2]) : QString());
}
