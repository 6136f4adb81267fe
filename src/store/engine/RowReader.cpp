/*
 * Gives the row-reader interface its out-of-line default virtual destructor.
 */
#include "store/engine/RowReader.h"

RowReader::~RowReader() = default;
