#pragma once

#include "formats/csv/ImportedContact.h"
#include "formats/vcard/FieldTitleRules.h"
#include "formats/vcard/VCardReader.h"
#include "import/ContactImport.h"
#include "store/book/ImportJob.h"
#include "store/engine/Schema.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class Connection;

// The contacts of a vCard file into the phone book. Every value of a card
// has a source, the kind of value it is: its property with the types that
// tell values apart ("TEL;CELL", "EMAIL;WORK", "ORG"), with its label where
// the card gives one ("TEL «AssistantPhone»"); the second value of a kind in one
// card is a source of its own ("TEL;CELL #2"), and so on. A mapping sends
// each source to a field, active or not, or to the description. A value
// whose field a contact has filled already, and every value sent to the
// description, goes into the description as "label: value", so nothing of
// the card is lost. A card's NOTE opens the description.
class VCardImport
{
public:
    // The mapping's target for the description.
    static constexpr int ToDescription = 0;
    // Source key -> field number (1 to 20) or ToDescription.
    using Mapping = QMap<QString, int>;

    struct Value
    {
        QString Source;
        QString Text;
    };
    struct Contact
    {
        QString Where; // the card, for the import's report
        QString Name;
        QString Note;
        QList<Value> Values;
    };
    // One kind of value in the file: its key, what a person reads for it
    // ("موبايل دوم", "تلفن منزل", or the card's own label), which also heads
    // its values in the description, a value of it as an example, and the
    // kind of field and the place its property or label names.
    struct Source
    {
        QString Key;
        QString Label;
        QString Example;
        FieldTitleRules::Kind Kind = FieldTitleRules::Kind::Other;
        FieldTitleRules::Place Place = FieldTitleRules::Place::Unsaid;
        bool Labelled = false; // the card itself gave the label
    };
    struct Outcome
    {
        int Added = 0;
        int Refused = 0;  // a contact of that name is in the book already, skipped
        int Merged = 0;   // added to the book's contact of that name
        int Nameless = 0; // the card gives no name at all
        QStringList Activated; // the titles of the inactive fields that got values, now active
        // Every card not added, named by its number and name, with its
        // reason, after the cards the reader refused: what the import's
        // report tells.
        ContactImport::Result Report;
    };

    // The contacts of the file, read one card after the other.
    explicit VCardImport(VCardReader& Reader);
    explicit VCardImport(const VCardReader::Result& Read);

    const QList<Contact>& Contacts() const { return contacts_; }
    // The kinds of value, in the order the file first shows them.
    const QList<Source>& Sources() const { return sources_; }
    int SkippedPictures() const { return skippedPictures_; }
    // The cards the reader refused, one text each.
    const QStringList& Refused() const { return refused_; }

    // The mapping proposed for the file, by the title rules, to fields
    // active or not, each field to one source at most: a source whose label
    // is a field's title goes to that field; one of a kind (telephone,
    // mobile, fax, e-mail, address, web site, company, job title, birthday)
    // to a field of that kind (of its place, work or home, first, then one
    // that names no place; an active one first); everything else to the
    // description.
    static Mapping DefaultMapping(const QList<Source>& Sources, const QList<FieldDefinition>& Fields);

    // The contact Person makes under Map: its name, its fields and its
    // description; its category is the import's to choose.
    static ImportedContact Mapped(const Contact& Person, const Mapping& Map, const QList<Source>& Sources);

    // Adds every contact to the category CatID under Map, telling Report how
    // far it has come; a card of a name the book holds already, or that an
    // earlier card gave, once folded, is skipped or adds its values to that
    // contact, as Decider says (ContactImport::Adder), and counted. An
    // inactive field that an added contact filled is made active, and named
    // in the outcome. It runs as ContactImport's adding does: unguarded, as
    // the work of an ImportJob.
    Outcome Write(qint64 CatID, const Mapping& Map, Connection& Xcon, const ImportJob::Progress& Report = {},
                  const ContactImport::Decide& Decider = {}) const;

private:
    void add(const VCardCard& card);

    QList<Contact> contacts_;
    QList<Source> sources_;
    QSet<QString> keys_; // of the sources
    int skippedPictures_ = 0;
    QStringList refused_;
};
