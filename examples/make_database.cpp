// Builds an Access database from a script of Access SQL (CREATE TABLE, CREATE INDEX,
// INSERT ... VALUES, DROP TABLE). Usage: tabulex-make-database SCRIPT DATABASE
// The database is created when missing (.accdb gives Access 2007, anything else Access 2000);
// it appears or changes only when every statement succeeded.
#include "db/AccessFileWriter.h"
#include "db/DbSqlText.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tabulex-make-database SCRIPT DATABASE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        tabulex::TAccessFileWriter::Apply(argv[2], "", tabulex::SplitSqlStatements(text.str()));
    } catch (const std::exception& error) {
        std::cerr << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
