#pragma once

#include <QString>

// What a field's title names, for the vCard export and import: "تلفن",
// "موبايل", "فکس", "ايميل", "آدرس", "وب سايت", "شرکت", "سمت", "تاريخ تولد"
// and their English names, written with Arabic or Persian Yeh and Kaf, with
// or without a zero-width non-joiner, in any case. A title that names none
// of them is Other and travels under its title.
class FieldTitleRules
{
public:
    enum class Kind { Telephone, Mobile, Fax, Email, Address, WebSite, Company, JobTitle, Birthday, Other };
    // Where a telephone, e-mail or address is, when the title says so
    // ("منزل", "خانه", "شخصي": home; "کار", "اداره", "شرکت", "دفتر": work).
    enum class Place { Unsaid, Work, Home };

    static Kind KindOf(const QString& Title);
    static Place PlaceOf(const QString& Title);

    // The title as the rules compare it: Persian Yeh and Keheh for the Arabic
    // letters, small letters, single spaces for runs of spaces and
    // zero-width non-joiners, no spaces at the ends.
    static QString Normalised(const QString& Title);
};
