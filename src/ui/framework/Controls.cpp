/*
 * Small helpers shared by the option pages: matching text in combo boxes, trimming a filter
 * string, and deleting named child widgets.
 */
#include "ui/framework/Controls.h"

namespace tabulex::ui {

bool SetComboText(QComboBox* box, const QString& text) {
    // The match ignores case, so "insert" selects "Insert".
    int index = box->findText(text, Qt::MatchFixedString);
    if (index >= 0) {
        box->setCurrentIndex(index);
        return true;
    }
    // A fixed list accepts an unmatched text only if the text is empty and nothing is selected.
    if (!box->isEditable())
        return text.isEmpty() && box->currentIndex() < 0;
    box->setCurrentIndex(-1);
    box->setEditText(text);
    return true;
}

QString ComboText(const QComboBox* box) {
    return box->isEditable() ? box->currentText() : box->currentText();
}

QString DialogFilter(const std::string& filter) {
    QString text = Q(filter);
    int bar = text.indexOf('|');
    // Keeps the text before the first '|': "Sql file (*.sql)|*.sql" gives "Sql file (*.sql)"; with
    // no bar the whole text is kept.
    return bar < 0 ? text : text.left(bar);
}

void DeleteControls(QWidget* parent, std::initializer_list<const char*> names) {
    // Deleting the null that findChild returns for an absent name does nothing.
    for (const char* name : names)
        delete parent->findChild<QWidget*>(name);
}

} // namespace tabulex::ui
