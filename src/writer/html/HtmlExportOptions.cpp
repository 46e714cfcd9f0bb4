#include "writer/HtmlExportOptions.h"

#include "writer/HtmlWriter.h"

namespace tabulex {

void THtmlExportOptions::CreateWriter() {
    SetWriter(std::make_unique<THtmlWriter>());
}

void THtmlExportOptions::ConfigWriter() {
    Writer()->SetDestTableStruct(&DestTableStruct());
}

} // namespace tabulex
