/*
 * Builds the HTML writer and gives it the destination structure, the only thing the HTML format
 * passes on.
 */
#include "writer/html/HtmlExportOptions.h"

#include "writer/html/HtmlWriter.h"

namespace tabulex {

void THtmlExportOptions::CreateWriter() {
    SetWriter(std::make_unique<THtmlWriter>());
}

void THtmlExportOptions::ConfigWriter() {
    Writer()->SetDestTableStruct(&DestTableStruct());
}

} // namespace tabulex
