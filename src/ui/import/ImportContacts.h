#pragma once

#include <QString>

class Connection;
class QWidget;

// The import link of the main window: the user chooses a file, an export
// file (ours or the old program's), an Access phone book of the old program
// or a vCard file, told apart as the command line tells them
// (ContactImport::KindOf). A vCard file goes through the vCard import (its
// window shows what goes where); the others' contacts are added to the open
// book (ContactImport) off the window's thread, all or none (RunImport), then
// a box tells how many were added and how many refused. At the first contact
// whose name the book holds already, the person is asked whether to add what
// it brings to the book's contact or skip it (DuplicateQuestion). The report beside
// the file (ImportReport) names each one refused, and the box's button opens
// it on the desktop. Category is the category box's text, for the vCard
// import. True when contacts may have come in, so the window's lists are read
// again.
bool ImportContacts(QWidget* parent, const QString& Category, Connection& Xcon);
