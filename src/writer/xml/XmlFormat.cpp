/*
 * Registers the XML output as the "Xml" format for .xml files, with TXmlExportOptions as its
 * options objects; it sets no one-line options.
 */
#include "writer/OutputFormat.h"
#include "writer/xml/XmlExportOptions.h"

namespace tabulex {

const TOutputFormat& XmlFormat() {
    static const TOutputFormat format{
        .Name = "Xml",
        .DestTypes = {"Xml"},
        .FileKinds = {{"xml", "Xml", {".xml", ""}}},
        .NewExportOptions = []() -> std::unique_ptr<TObject> {
            return std::make_unique<TXmlExportOptions>();
        },
    };
    return format;
}

} // namespace tabulex
