/*
 * Shared helpers of the destination format parts: the name a destination takes from its source,
 * and the wiring that registers a text or combo box with a view and reports each edit through
 * DoChange.
 */
#include "ui/dest/ExportController.h"

#include "source/SourceOptions.h"

#include <QComboBox>
#include <QLineEdit>

namespace tabulex::ui {

std::string SourceItemName(const TSourceOptions& source) {
    return source.DestName().empty() ? "Data" : source.DestName();
}

void HookText(TDataConvertView* view, QLineEdit* edit) {
    if (!edit)
        return;
    view->RegisterEvent(edit, "OnChange");
    QObject::connect(edit, &QLineEdit::textChanged, view, [view, edit] { view->DoChange(edit); });
}

void HookCombo(TDataConvertView* view, QComboBox* box) {
    if (!box)
        return;
    view->RegisterEvent(box, "OnChange");
    QObject::connect(box, &QComboBox::currentTextChanged, view,
                     [view, box] { view->DoChange(box); });
}

} // namespace tabulex::ui
