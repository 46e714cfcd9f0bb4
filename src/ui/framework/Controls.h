#pragma once

#include <QComboBox>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <string>

namespace tabulex::ui {

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

inline std::string S(const QString& text) {
    return text.toStdString();
}

//! Selects the item with that text (ignoring case), or for an editable box types the text;
//! a fixed box without it keeps its selection. Gives whether the text is shown now.
bool SetComboText(QComboBox* box, const QString& text);

//! The text a box shows: its edit text when editable, else the selected item's.
QString ComboText(const QComboBox* box);

//! A dialog filter from a "Text (*.txt)|*.txt" pair: the part before the bar.
QString DialogFilter(const std::string& filter);

//! A new widget under parent that holds one Designer form.
template <class TForm>
QWidget* NewFormWidget(QWidget* parent) {
    auto* widget = new QWidget(parent);
    TForm form;
    form.setupUi(widget);
    return widget;
}

//! Deletes the named controls below parent: the parts of a form a page does without.
void DeleteControls(QWidget* parent, std::initializer_list<const char*> names);

} // namespace tabulex::ui
