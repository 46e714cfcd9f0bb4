#pragma once

#include "platform/ClassName.h"
#include "ui/framework/DataConvertController.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace tabulex::ui {

//! The base of the format parts of a destination page: they hear of the file name and of
//! the source item, and may name the kind of file they write.
class TExportController : public TNamed<TExportController, TDataConvertController> {
public:
    //! The destination file is now name (the Excel part reads its sheets).
    virtual void FileNameChanged(const std::string& name) {}
    //! Sets the fields named after the source item (sheet, root, array, table, header).
    virtual void SourceItemChanged(TSourceOptions& source) {}
    //! The kind of file the options write ("csv", "xml"...), or empty to keep the page's.
    virtual std::string FileKind() const { return {}; }

    //! Gives the destination names of the included columns, for checks that need them.
    std::function<std::vector<std::string>()> IncludedDestColumns;
};

//! The name a destination of a source is named after: the table, the set of tables that
//! fill one file, or "Data" for a query.
std::string SourceItemName(const TSourceOptions& source);

//! The view hears of every change to the box; a null box is left out.
void HookText(TDataConvertView* view, QLineEdit* edit);
void HookCombo(TDataConvertView* view, QComboBox* box);

} // namespace tabulex::ui
