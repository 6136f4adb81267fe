// Prints every row of the named tables of an Access file as mdb-reader (an
// Access reader written apart from mdbtools) reads them: one JSON object a
// line, "table" naming its table.
//   node mdb_reader_dump.mjs FILE TABLE...
import MDBReader from "mdb-reader";
import { readFileSync } from "fs";

const [file, ...tables] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file));
for (const name of tables) {
    for (const row of reader.getTable(name).getData())
        console.log(JSON.stringify({ table: name, ...row }));
}
